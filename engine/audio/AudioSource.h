// AudioSource: a component that plays clips, named under assets/sounds/ and resolved
// through the AudioSystem's clip cache. One main voice (Play/Stop/Pause, loop, time) plus
// any number of one-shots (PlayOneShot) that play over it. Owned by its GameObject; a
// source on an object that is hidden, disabled or destroyed stops all its voices.
// isPlaying() is true while the main voice or a one-shot plays (not while paused).
#pragma once

#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/core/Component.h"

namespace mp {

class AudioSystem;

class AudioSource final : public Component {
 public:
  std::string clip;  // "shredder" or "music/theme.wav" under assets/sounds/
  bool loop = false;
  float volume = 1;          // 0..1
  float pitch = 1;           // playback rate
  bool playOnAwake = false;  // plays when created (first shown)
  bool mute = false;

  void VisitFields(FieldVisitor& v) override;

  // Plays `clip` from its start (restarting it if it plays). Refused on an inactive source.
  void Play();
  void Stop();  // the main voice and every one-shot
  void Pause();
  void UnPause();
  bool isPlaying() const;
  bool isPaused() const;
  // Plays a clip once over whatever plays, at volume x volumeScale.
  void PlayOneShot(std::string_view clipName, float volumeScale = 1);
  // Seconds into the main clip (kept while paused); 0 when it is not playing.
  double time() const;

  // Records for tests and dumps: calls asked of this source.
  struct OneShot {
    std::string clip;
    float volumeScale;
  };
  int playCount = 0;     // Play calls that started the clip
  int refusedPlays = 0;  // Play or PlayOneShot calls on an inactive source or a missing clip
  int stopCount = 0;     // Stop calls
  int pauseCount = 0;
  std::vector<OneShot> oneShots;

  void OnCreate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;
  VoiceSettings settings(float volumeScale = 1) const;
  // Pushes the current fields to the voices and forgets voices that ended.
  void Sync();
  void StopVoices();
  AudioSystem& system() const;

  bool silent() const { return !voice_ && oneShotVoices_.empty(); }

  VoiceId voice_ = 0;
  std::vector<std::pair<VoiceId, float>> oneShotVoices_;  // voice, volume scale
  bool sounding_ = false;      // in the system's list of sources with voices
  bool waitsForClip_ = false;  // a looping Play refused while sounds are awaited
};

}  // namespace mp
