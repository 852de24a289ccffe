// AudioSystem: the World's audio engine, a System owned by the World (installed by Audio()
// on first use; the Engine should install it at start-up with the assets folder). It owns
// the backend (silent unless the host asks for the device), the clip cache (clips loaded
// once from assets/sounds/, by name) and the list of live sources. Time: voices advance by
// the frame's game time (Time::deltaTime) at the end of each frame (phase 8), so a sound
// started during frame N has played one frame time when frame N+1 begins; the device's
// voices play in real time. The listener is the main camera (none: sounds are centred).
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/World.h"

namespace mp {

class AudioSource;

class AudioSystem final : public System {
 public:
  explicit AudioSystem(World& world, std::filesystem::path assetsDir = {});
  ~AudioSystem() override;

  // The assets/ folder; clips load from its sounds/ folder.
  void SetAssetsDir(std::filesystem::path dir) { assetsDir_ = std::move(dir); }
  // Replaces the backend (every voice stops).
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  // Plays on the sound device (OpenAL Soft; `device` names one, empty for the system's
  // default) or silently. When no device opens, the silent backend, with one log line.
  void UseBackend(AudioOutput output, const std::string& device = "");
  AudioBackend& backend() const { return *backend_; }

  // The clip of that name: cached, else read from assets/sounds/<name> (".wav" added when
  // the name has no extension). nullptr, with one log line per name, when the name leaves
  // sounds/ or the file is missing or bad.
  std::shared_ptr<const AudioClip> Clip(std::string_view name);
  // Reads a short clip into the cache now (a source's clip, at load), so that its first play
  // reads no file in the middle of play. Clips over kPrefetchBytes (music) are left for their
  // first play.
  void Prefetch(std::string_view name);
  static constexpr uintmax_t kPrefetchBytes = 256 * 1024;
  // Puts a clip in the cache under its name (made by tools or tests).
  void AddClip(AudioClip clip);

  // Sound files that arrive after start (the web build fetches them after the first frame).
  // While they are awaited, a clip whose file is missing is refused without a log line and
  // without caching the failure, and a looping source refused for it waits; SoundsArrived()
  // ends the wait and plays each waiting source that was not stopped meanwhile.
  void AwaitSounds() { awaitingSounds_ = true; }
  void SoundsArrived();
  bool awaitingSounds() const { return awaitingSounds_; }
  size_t waitingCount() const { return waitingLoops_.size(); }  // sources listed to play then

  // Records for tests and dumps, across every source.
  struct Event {
    std::string what;    // "play", "stop", "pause", "oneshot"
    std::string object;  // the source's object path
    std::string clip;
    bool operator==(const Event&) const = default;
  };
  // The latest events (at most kKeptEvents) and a count of each kind since the start. The
  // events are kept as texts in one buffer (a play allocates nothing once it has room) and made
  // into Events as they are first read.
  static constexpr size_t kKeptEvents = 4096;
  const std::vector<Event>& events() const;
  int Count(std::string_view what) const;

  // Where `t` is in the listener's axes (metres from the main camera), as of the end of the
  // last frame; 0 (centred) when there is no camera or the backend does not place sounds.
  vec3 FromListener(const Transform& t) const;

  void OnEndOfFrame() override;
  void OnSceneUnload() override { releaseIdle_ = true; }

 private:
  friend class AudioSource;
  void Track(AudioSource& source);
  void Sounding(AudioSource& source);
  void Record(std::string_view what, const AudioSource& source, std::string_view clip);

  World& world_;
  std::filesystem::path assetsDir_;
  std::unique_ptr<AudioBackend> backend_;
  std::map<std::string, std::shared_ptr<const AudioClip>, std::less<>> clips_;  // null: failed
  std::vector<Ref<AudioSource>> sources_;
  // The sources with voices, synced each frame; a source leaves once it falls silent. The
  // silent rest (most of them, most of the time) cost a frame nothing.
  std::vector<Ref<AudioSource>> sounding_;
  size_t prunedAt_ = 0;  // sources_'s size when its dead entries were last dropped
  // The kept events' texts (what, the object's path, the clip), one after another in
  // eventText_; each event's three texts end at the offsets in eventEnds_.
  struct EventEnds {
    size_t what, object, clip;
  };
  std::string eventText_;
  std::vector<EventEnds> eventEnds_;
  mutable std::vector<Event> events_;  // events(), made from the texts so far
  std::map<std::string, int, std::less<>> counts_;
  bool hasListener_ = false;
  vec3 listenerPosition_{0};
  quat listenerRotationInverse_{1, 0, 0, 0};
  bool releaseIdle_ = false;  // a scene was unloaded: free the old scene's clips' buffers
  bool awaitingSounds_ = false;
  std::vector<Ref<AudioSource>> waitingLoops_;  // refused for a clip not yet arrived
};

// The World's AudioSystem, installed on first use.
AudioSystem& Audio(World& world);
AudioSystem& Audio();  // the current World's

}  // namespace mp
