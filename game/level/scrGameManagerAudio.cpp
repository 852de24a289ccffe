// The game manager's sound operations, forwarded to the level audio (game/ui/LevelAudio) with
// the clips of the level's prefab database. The level's sources are made by level start-up.
#include "game/flow/scrGameManager.h"
#include "game/level/soPrefabDatabase.h"
#include "game/ui/LevelAudio.h"

namespace mp {
namespace {

// Null stands for a missing prefab database. Otherwise the pointer leads into the shared asset
// itself, not a copy, so it must not outlive that asset.
const EngineSpeakerStruct* EngineClips(const scrGameManager& gm) {
  return gm.prefabDatabase ? &gm.prefabDatabase->engineSpeaker : nullptr;
}

}  // namespace

// Hands over the address of the clip name inside the database, or null when no database is set.
void scrGameManager::SetupBackgroundMusic() {
  LevelAudio(*this).SetupBackgroundMusic(prefabDatabase ? &prefabDatabase->backgroundVoice
                                                        : nullptr);
}

void scrGameManager::ToggleMusic(bool _val) {
  LevelAudio(*this).ToggleMusic(_val);
}

void scrGameManager::ToggleSoundEffects(bool _val) {
  LevelAudio(*this).ToggleSoundEffects(_val);
}

void scrGameManager::PlayUISound() {
  LevelAudio(*this).PlayUISound();
}

void scrGameManager::PlayShredderSfx() {
  LevelAudio(*this).PlayShredderSfx();
}

void scrGameManager::PlayMagnetHoldSfx() {
  LevelAudio(*this).PlayMagnetHoldSfx();
}

// Picks the engine sound by number: 0 start, 1 work, 2 stop; other values do nothing.
void scrGameManager::HandleEngineSpeaker(int _val) {
  // With sound off even a stop request (2) ends here. The PlayEngine methods below do not test
  // this flag, and the level end stops the engine speaker directly through StopEngineSound.
  if (!isSoundOn) return;
  switch (_val) {
    case 0:
      PlayEngineStart();
      break;
    case 1:
      PlayEngineWork();
      break;
    case 2:
      PlayEngineStop();
      break;
    default:
      break;
  }
}

void scrGameManager::PlayEngineStart() {
  LevelAudio(*this).PlayEngineStart(EngineClips(*this));
}

void scrGameManager::PlayEngineWork() {
  LevelAudio(*this).PlayEngineWork(EngineClips(*this));
}

void scrGameManager::PlayEngineStop() {
  LevelAudio(*this).PlayEngineStop(EngineClips(*this));
}

}  // namespace mp
