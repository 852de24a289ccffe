// AudioBackend: where sources' voices play. The AudioSystem owns one; OpenAL Soft
// (OpenAlBackend.h) when the host asks for the sound device and one opens, else
// SilentAudioBackend, which plays nothing but keeps time exactly: a voice ends when its clip
// would have (length / pitch), unless it loops.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"
#include "engine/core/RecyclingAllocator.h"

namespace mp {

// Names one playing sound; 0 is none. Ids are not reused.
using VoiceId = uint32_t;

struct VoiceSettings {
  float volume = 1;  // 0..1
  float pitch = 1;   // playback rate; 2 plays twice as fast and ends in half the time
  bool loop = false;
  bool mute = false;  // plays on (keeps time) without sound
  // Where the sound is, in metres from the listener in the listener's own axes (X right,
  // Y up, Z forward). Pans a mono clip; the level does not fall with distance.
  vec3 position{0};
  bool operator==(const VoiceSettings&) const = default;
};

// Where the AudioSystem plays: nowhere (keeping time), or the sound device when one opens.
enum class AudioOutput { Silent, Device };

enum class VoiceState { Stopped, Playing, Paused };

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string_view name() const = 0;
  // Starts `clip` from its start; the voice keeps the clip alive.
  virtual VoiceId Start(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void SetPaused(VoiceId voice, bool paused) = 0;
  virtual void Update(VoiceId voice, const VoiceSettings& settings) = 0;
  // Stopped for an unknown voice or one that has ended.
  virtual VoiceState State(VoiceId voice) const = 0;
  // Seconds into the clip; 0 for a stopped voice.
  virtual double Position(VoiceId voice) const = 0;
  // Moves every voice on by `seconds` of playing time.
  virtual void Advance(double seconds) = 0;
  virtual size_t voiceCount() const = 0;
  // True when voices' positions matter (the AudioSystem then tracks the listener).
  virtual bool spatial() const { return false; }
  // False when the backend only keeps time: clips are then read for their length and their
  // samples are not decoded.
  virtual bool needsSamples() const { return true; }
  // Frees what the backend keeps for clips that no voice plays (after a scene change).
  virtual void ReleaseIdle() {}
};

class SilentAudioBackend final : public AudioBackend {
 public:
  std::string_view name() const override { return "silent"; }
  VoiceId Start(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) override;
  void Stop(VoiceId voice) override { voices_.erase(voice); }
  void SetPaused(VoiceId voice, bool paused) override;
  void Update(VoiceId voice, const VoiceSettings& settings) override;
  VoiceState State(VoiceId voice) const override;
  double Position(VoiceId voice) const override;
  void Advance(double seconds) override;
  size_t voiceCount() const override { return voices_.size(); }
  bool needsSamples() const override { return false; }

 private:
  struct Voice {
    std::shared_ptr<const AudioClip> clip;
    VoiceSettings settings;
    double position = 0;
    bool paused = false;
  };
  // Voices start and stop all the time: their nodes are recycled.
  std::unordered_map<VoiceId, Voice, std::hash<VoiceId>, std::equal_to<>,
                     RecyclingAllocator<std::pair<const VoiceId, Voice>>>
      voices_;
  VoiceId next_ = 1;
};

}  // namespace mp
