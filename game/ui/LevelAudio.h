// LevelAudio: a level's sound: the music source made once per process and kept across level
// loads, the interface click with its random pitch, the shredder and magnet-hold sounds, the
// crane engine's start / work / stop machine, and the music and sound-effect switches. It
// plays the sources the game manager holds (its fields and the static music source) and owns
// nothing; every sound is silent while sound is off. The clips come from the level's prefab
// database, handed in by the manager.
#pragma once

#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Fields.h"

namespace mp {

class scrGameManager;

// The crane engine's source template and the clips of its start / work / stop machine.
struct EngineSpeakerStruct {
  Ref<AudioSource> speaker;    // template of the engine's source
  std::string engineStartSfx;  // played once when the crane starts working
  std::string engineWorkSfx;   // looped while it works
  std::string engineStopSfx;   // played once when it stops

  void VisitFields(FieldVisitor& v) {
    v("speaker", speaker);
    v.FileField("engineStartSfx", engineStartSfx, AssetFolder::Sounds);
    v.FileField("engineWorkSfx", engineWorkSfx, AssetFolder::Sounds);
    v.FileField("engineStopSfx", engineStopSfx, AssetFolder::Sounds);
  }
};

class LevelAudio {
 public:
  static constexpr float kMusicVolume = 0.12f;

  explicit LevelAudio(scrGameManager& gm) : gm_(gm) {}

  // Makes the looping music source once per process, playing `clip` (may be empty).
  void SetupBackgroundMusic(const std::string* clip);
  void ToggleMusic(bool on);  // muted, never stopped
  void ToggleSoundEffects(bool on);
  void PlayUISound();
  void PlayShredderSfx();
  void PlayMagnetHoldSfx();
  // The engine machine; `clips` is null when the level has no prefab database.
  void PlayEngineStart(const EngineSpeakerStruct* clips);
  void PlayEngineWork(const EngineSpeakerStruct* clips);
  void PlayEngineStop(const EngineSpeakerStruct* clips);

 private:
  scrGameManager& gm_;
};

}  // namespace mp
