/*
 * Plays and stops the sources that the game manager holds, reading and writing its sound and music
 * flags. The engine sound runs in steps: start cuts in at once, work is asked for repeatedly until
 * the start clip has ended, and stop cuts off whichever is playing.
 */
#include "game/ui/LevelAudio.h"

#include "game/flow/scrGameManager.h"

namespace mp {

void LevelAudio::SetupBackgroundMusic(const std::string* clip) {
  // While the first source lives, a later level's clip is ignored.
  if (scrGameManager::backgroundSpeaker) return;  // one music source per process
  GameObject& speaker = gm_.world().CreateObject("backgroundSpeaker");
  // Keeps the object through scene loads, so the static pointer set below stays usable in the next
  // level.
  speaker.dontDestroyOnLoad = true;
  AudioSource& source = speaker.AddComponent<AudioSource>();
  if (clip) source.clip = *clip;
  source.loop = true;
  source.volume = kMusicVolume;
  source.Play();
  scrGameManager::backgroundSpeaker = &source;
}

void LevelAudio::ToggleMusic(bool on) {
  gm_.isMusicOn = on;
  // Muted, never stopped: turning it back on resumes where the music has got to.
  if (scrGameManager::backgroundSpeaker)
    scrGameManager::backgroundSpeaker->volume = on ? kMusicVolume : 0;
  // The click follows the sound-effect switch, so it is heard even when music goes off.
  PlayUISound();
}

void LevelAudio::ToggleSoundEffects(bool on) {
  // Set first, because PlayUISound reads this flag.
  gm_.isSoundOn = on;
  if (on) {
    PlayUISound();
    return;
  }
  for (const Ref<AudioSource>& source :
       {gm_.engineSpeaker, gm_.shredderSpeaker, gm_.magnetHoldSpeaker})
    if (source) source->Stop();
}

void LevelAudio::PlayUISound() {
  if (!gm_.isSoundOn || !gm_.uiSoundEffect) return;
  // Gives a pitch between 0.8 and 1.4.
  gm_.uiSoundEffect->pitch = 1 + gm_.world().random.Range(-0.2f, 0.4f);
  gm_.uiSoundEffect->Play();
}

void LevelAudio::PlayShredderSfx() {
  if (gm_.isSoundOn && gm_.shredderSpeaker) gm_.shredderSpeaker->Play();
}

void LevelAudio::PlayMagnetHoldSfx() {
  AudioSource* hold = gm_.magnetHoldSpeaker.get();
  if (hold && !hold->isPlaying() && gm_.isSoundOn) hold->Play();
}

void LevelAudio::PlayEngineStart(const EngineSpeakerStruct* clips) {
  AudioSource* engine = gm_.engineSpeaker.get();
  if (!engine) return;
  // A looping source would never finish, and PlayEngineWork waits for that.
  engine->loop = false;
  engine->Stop();
  if (clips) engine->clip = clips->engineStartSfx;
  engine->Play();
}

void LevelAudio::PlayEngineWork(const EngineSpeakerStruct* clips) {
  // The loop waits for whatever plays (the start clip) to end, then keeps itself going.
  AudioSource* engine = gm_.engineSpeaker.get();
  if (!engine || engine->isPlaying()) return;
  engine->loop = true;
  if (clips) engine->clip = clips->engineWorkSfx;
  engine->Play();
}

void LevelAudio::PlayEngineStop(const EngineSpeakerStruct* clips) {
  AudioSource* engine = gm_.engineSpeaker.get();
  if (!engine) return;
  engine->Stop();
  engine->loop = false;
  if (clips) engine->clip = clips->engineStopSfx;
  engine->Play();
}

}  // namespace mp
