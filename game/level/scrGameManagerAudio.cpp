// The game manager's sound: the music source made once per process and kept across level
// loads, the interface click with its random pitch, the shredder and magnet-hold sounds, the
// engine's start / work / stop machine, and the music and sound-effect switches. The level's
// sources are made by level start-up; every sound here is silent while sound is off.
#include "engine/audio/AudioSource.h"
#include "game/flow/scrGameManager.h"
#include "game/level/soPrefabDatabase.h"

namespace mp {
namespace {

constexpr float kMusicVolume = 0.12f;

}  // namespace

void scrGameManager::SetupBackgroundMusic() {
  if (backgroundSpeaker) return;  // one music source per process
  GameObject& speaker = world().CreateObject("backgroundSpeaker");
  speaker.dontDestroyOnLoad = true;
  AudioSource& source = speaker.AddComponent<AudioSource>();
  if (prefabDatabase) source.clip = prefabDatabase->backgroundVoice;
  source.loop = true;
  source.volume = kMusicVolume;
  source.Play();
  backgroundSpeaker = &source;
}

void scrGameManager::ToggleMusic(bool _val) {
  isMusicOn = _val;
  // Muted, never stopped: turning it back on resumes where the music has got to.
  if (backgroundSpeaker) backgroundSpeaker->volume = _val ? kMusicVolume : 0;
  PlayUISound();
}

void scrGameManager::ToggleSoundEffects(bool _val) {
  isSoundOn = _val;
  if (_val) {
    PlayUISound();
    return;
  }
  for (const Ref<AudioSource>& source : {engineSpeaker, shredderSpeaker, magnetHoldSpeaker})
    if (source) source->Stop();
}

void scrGameManager::PlayUISound() {
  if (!isSoundOn || !uiSoundEffect) return;
  uiSoundEffect->pitch = 1 + world().random.Range(-0.2f, 0.4f);
  uiSoundEffect->Play();
}

void scrGameManager::PlayShredderSfx() {
  if (isSoundOn && shredderSpeaker) shredderSpeaker->Play();
}

void scrGameManager::PlayMagnetHoldSfx() {
  if (magnetHoldSpeaker && !magnetHoldSpeaker->isPlaying() && isSoundOn) magnetHoldSpeaker->Play();
}

void scrGameManager::HandleEngineSpeaker(int _val) {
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
  if (!engineSpeaker) return;
  engineSpeaker->loop = false;
  engineSpeaker->Stop();
  if (prefabDatabase) engineSpeaker->clip = prefabDatabase->engineSpeaker.engineStartSfx;
  engineSpeaker->Play();
}

void scrGameManager::PlayEngineWork() {
  // The loop waits for whatever plays (the start clip) to end, then keeps itself going.
  if (!engineSpeaker || engineSpeaker->isPlaying()) return;
  engineSpeaker->loop = true;
  if (prefabDatabase) engineSpeaker->clip = prefabDatabase->engineSpeaker.engineWorkSfx;
  engineSpeaker->Play();
}

void scrGameManager::PlayEngineStop() {
  if (!engineSpeaker) return;
  engineSpeaker->Stop();
  engineSpeaker->loop = false;
  if (prefabDatabase) engineSpeaker->clip = prefabDatabase->engineSpeaker.engineStopSfx;
  engineSpeaker->Play();
}

}  // namespace mp
