// OpenAlBackend: voices played on a sound device through OpenAL Soft. Owns the device, its
// context, one AL source per voice and one AL buffer per clip in use; the AudioSystem owns
// the backend, and everything is released when it goes (and idle buffers on ReleaseIdle).
// Plays in real time: a voice ends when the device has played it, whatever the game's time.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace mp {

class OpenAlBackend final : public AudioBackend {
 public:
  // Opens the named device (empty: the system's default). nullptr, with the reason in
  // `error`, when no device or context can be had.
  static std::unique_ptr<OpenAlBackend> Open(const std::string& device, std::string& error);
  ~OpenAlBackend() override;
  OpenAlBackend(const OpenAlBackend&) = delete;
  OpenAlBackend& operator=(const OpenAlBackend&) = delete;

  std::string_view name() const override { return "openal"; }
  // The device's own name ("OpenAL Soft", "Wave File Writer", ...).
  const std::string& deviceName() const;

  VoiceId Start(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) override;
  void Stop(VoiceId voice) override;
  void SetPaused(VoiceId voice, bool paused) override;
  void Update(VoiceId voice, const VoiceSettings& settings) override;
  VoiceState State(VoiceId voice) const override;
  double Position(VoiceId voice) const override;
  // Frees the sources of voices that have ended; the device keeps its own time.
  void Advance(double seconds) override;
  size_t voiceCount() const override;
  bool spatial() const override { return true; }
  void ReleaseIdle() override;

  // AL buffers held (one per clip that a voice plays or played since the last ReleaseIdle).
  size_t bufferCount() const;

 private:
  struct Impl;
  explicit OpenAlBackend(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace mp
