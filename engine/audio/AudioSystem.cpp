/*
 * Serves clips by name, tracks which sources have voices, and logs what they were asked to play.
 * Sources call in through Clip, Track, Sounding and Record; once a frame OnEndOfFrame places the
 * listener, syncs the sounding sources and advances the backend. Clips stay cached by name,
 * failures included, until a switch to a backend that needs samples empties the cache.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/core/AssetFiles.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"

namespace mp {
namespace {

// Appends the object's path in the hierarchy, its root's name first, "/" between names.
void AppendPath(std::string& out, const GameObject& object) {
  // Recursing before the own name is added puts the root first: "gun" under "player" under "level"
  // gives "level/player/gun".
  if (const Transform* parent = object.transform().parent()) {
    AppendPath(out, parent->gameObject());
    out += '/';
  }
  out += object.name;
}

// Room the event texts start with: a level's plays fit without growing.
constexpr size_t kReservedEventText = 16 * 1024;
// Together with the text reserve this allows 32 characters an event on average (16384 / 512).
constexpr size_t kReservedEvents = 512;

}  // namespace

AudioSystem::AudioSystem(World& world, std::filesystem::path assetsDir)
    : world_(world),
      assetsDir_(std::move(assetsDir)),
      backend_(std::make_unique<SilentAudioBackend>()) {
  eventText_.reserve(kReservedEventText);
  eventEnds_.reserve(kReservedEvents);
  // The known kinds are entered now, so that Record finds them and adds no map node during play.
  for (const char* what : {"play", "stop", "pause", "oneshot"}) counts_.emplace(what, 0);
}

AudioSystem::~AudioSystem() = default;

// A null backend means the silent one, so backend_ is never null. Sources that lose their voices
// here stay in sounding_ until the next end of frame finds them silent. Emptying the cache also
// drops remembered failures and clips put in by AddClip.
void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) backend = std::make_unique<SilentAudioBackend>();
  // Voice ids belong to a backend: sources forget theirs.
  for (auto& ref : sources_)
    if (AudioSource* s = ref.get()) {
      s->voice_ = 0;
      s->oneShotVoices_.clear();
    }
  // Clips read for a backend that only keeps time have no samples for one that plays.
  if (backend->needsSamples() && !backend_->needsSamples()) clips_.clear();
  backend_ = std::move(backend);
}

void AudioSystem::UseBackend(AudioOutput output, const std::string& deviceName) {
  if (output == AudioOutput::Silent) {
    SetBackend(nullptr);
    return;
  }
  std::string error;
  if (auto device = OpenAlBackend::Open(deviceName, error)) {
    // The name is read before the move below empties `device`.
    world_.log.Write("audio: playing on " + device->deviceName());
    SetBackend(std::move(device));
  } else {
    world_.log.Write("audio: " + error + "; sounds are silent");
    SetBackend(nullptr);
  }
}

vec3 AudioSystem::FromListener(const Transform& t) const {
  if (!hasListener_) return vec3(0);
  // The offset is taken in world axes, then turned into the listener's: with an unturned camera at
  // x = 10, a source at x = 13 is at x = 3.
  return listenerRotationInverse_ * (t.position() - listenerPosition_);
}

std::shared_ptr<const AudioClip> AudioSystem::Clip(std::string_view name) {
  if (name.empty()) return nullptr;
  // A hit may be a null pointer, the mark of an earlier failure, and is returned without another
  // look at the disk.
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  std::shared_ptr<const AudioClip> clip;
  std::string error;
  std::filesystem::path file =
      FindAssetFile(assetsDir_ / "sounds", name, ".wav", "assets/sounds", error);
  if (!IsSafeAssetName(name)) {
    world_.log.Write("audio: clip name \"" + std::string(name) +
                     "\" is not a file name inside assets/sounds");
  } else if (file.empty() && !error.starts_with("no ")) {
    world_.log.Write("audio: clip " + std::string(name) + ": refused, " + error);
  } else if (file.empty() && awaitingSounds_) {
    // Returning here skips the emplace below; a cached null would keep the clip refused after its
    // file arrives.
    return nullptr;  // not arrived yet: asked again once it has
  } else {
    if (file.empty()) {  // missing: the loader says so in its own words
      file = assetsDir_ / "sounds" / std::string(name);
      if (!file.has_extension()) file += ".wav";
    }
    // A backend that needs no samples gets a clip with its length and format only.
    if (auto loaded = LoadWavFile(file, std::string(name), error, backend_->needsSamples()))
      clip = std::make_shared<const AudioClip>(std::move(*loaded));
    else
      world_.log.Write("audio: clip " + std::string(name) + ": " + error);
  }
  clips_.emplace(std::string(name), clip);  // a failure is cached too: one line per name
  return clip;
}

void AudioSystem::Prefetch(std::string_view name) {
  if (name.empty() || clips_.contains(name) || !IsSafeAssetName(name)) return;
  std::string error;
  std::filesystem::path file =
      FindAssetFile(assetsDir_ / "sounds", name, ".wav", "assets/sounds", error);
  std::error_code ec;
  // Missing or refused names are left to the first play, which says so in the log.
  if (file.empty()) return;
  // The error_code form does not throw if the file goes away after the lookup. The limit applies
  // to the file's size on disk, and a file of exactly kPrefetchBytes is still read.
  uintmax_t bytes = std::filesystem::file_size(file, ec);
  if (!ec && bytes <= kPrefetchBytes) Clip(name);
}

void AudioSystem::SoundsArrived() {
  // Cleared before the plays, so a clip that is still missing is now logged and cached as a
  // failure, and its source is not listed to wait again.
  awaitingSounds_ = false;
  std::vector<Ref<AudioSource>> waiting = std::move(waitingLoops_);
  waitingLoops_.clear();
  for (const Ref<AudioSource>& ref : waiting) {
    AudioSource* s = ref.get();
    if (s && s->waitsForClip_ && !s->isPlaying()) s->Play();
  }
}

void AudioSystem::AddClip(AudioClip clip) {
  std::string name = clip.name;
  // Replaces an entry of the same name, a cached failure included; whoever shares the old clip
  // keeps it alive.
  clips_[name] = std::make_shared<const AudioClip>(std::move(clip));
}

int AudioSystem::Count(std::string_view what) const {
  auto it = counts_.find(what);
  return it == counts_.end() ? 0 : it->second;
}

void AudioSystem::Track(AudioSource& source) {
  // Dead entries are dropped as the list doubles, not every frame.
  if (sources_.size() >= 2 * prunedAt_ + 16) {
    std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
    prunedAt_ = sources_.size();
  }
  sources_.emplace_back(&source);
}

void AudioSystem::Sounding(AudioSource& source) {
  // The flag keeps a source from being listed, and so synced, twice.
  if (source.sounding_) return;
  source.sounding_ = true;
  sounding_.emplace_back(&source);
}

void AudioSystem::Record(std::string_view what, const AudioSource& source, std::string_view clip) {
  if (auto it = counts_.find(what); it != counts_.end())
    ++it->second;
  else
    counts_.emplace(std::string(what), 1);
  if (eventEnds_.size() >= kKeptEvents) {  // the older half goes, its storage kept
    // The last dropped event's clip end is where the kept text begins, so it is both the length to
    // erase and the amount to take off each remaining offset.
    const size_t dropped = kKeptEvents / 2, chars = eventEnds_[dropped - 1].clip;
    eventText_.erase(0, chars);
    eventEnds_.erase(eventEnds_.begin(), eventEnds_.begin() + long(dropped));
    for (EventEnds& e : eventEnds_) e = {e.what - chars, e.object - chars, e.clip - chars};
    // Its indexes no longer match eventEnds_; events() builds it again from the kept texts.
    events_.clear();
  }
  // As the first event, "play", "gun", "shot" is stored as "playgunshot" with ends 4, 7 and 11;
  // the next event's text begins at 11.
  EventEnds e;
  eventText_ += what;
  e.what = eventText_.size();
  AppendPath(eventText_, source.gameObject());
  e.object = eventText_.size();
  eventText_ += clip;
  e.clip = eventText_.size();
  eventEnds_.push_back(e);
}

const std::vector<AudioSystem::Event>& AudioSystem::events() const {
  std::string_view text = eventText_;
  // Only events recorded since the last call are converted. The returned list is the member
  // itself, so later records and calls can change it.
  while (events_.size() < eventEnds_.size()) {
    const size_t i = events_.size();
    const size_t begin = i == 0 ? 0 : eventEnds_[i - 1].clip;
    const EventEnds& e = eventEnds_[i];
    events_.push_back({std::string(text.substr(begin, e.what - begin)),
                       std::string(text.substr(e.what, e.object - e.what)),
                       std::string(text.substr(e.object, e.clip - e.object))});
  }
  return events_;
}

void AudioSystem::OnEndOfFrame() {
  hasListener_ = false;
  // The listener is set before the sources are synced, because Sync reads it through FromListener.
  // Without a spatial backend no camera is looked up and positions stay 0.
  const Camera* camera = backend_->spatial() ? Camera::Main(world_) : nullptr;
  if (camera) {
    hasListener_ = true;
    listenerPosition_ = camera->transform().position();
    listenerRotationInverse_ = glm::inverse(camera->transform().rotation());
  }
  std::erase_if(sounding_, [](const Ref<AudioSource>& r) {
    AudioSource* s = r.get();
    if (!s) return true;
    s->Sync();
    if (!s->silent()) return false;
    // Lets the next Sounding call list the source again.
    s->sounding_ = false;
    return true;
  });
  backend_->Advance(world_.time.deltaTime);
  // Left until after Advance, in which the OpenAL backend frees the sources of ended voices, so
  // their buffers can count as idle.
  if (releaseIdle_) {
    releaseIdle_ = false;
    backend_->ReleaseIdle();
  }
}

AudioSystem& Audio(World& world) {
  if (auto* s = world.GetSystem<AudioSystem>()) return *s;
  return world.AddSystem(std::make_unique<AudioSystem>(world));
}

AudioSystem& Audio() {
  return Audio(World::Current());
}

}  // namespace mp
