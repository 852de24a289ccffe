/*
 * Turns play, stop and pause calls on a source into backend voices and keeps those voices matched
 * to its fields. Play and PlayOneShot take a clip from the AudioSystem, start a voice and enter
 * the source in the system's sounding list. From then on the system calls Sync at the end of each
 * frame, until no voice is left. A voice id of 0 means no voice.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace mp {

void AudioSource::VisitFields(FieldVisitor& v) {
  v.FileField("clip", clip, AssetFolder::Sounds);
  v("loop", loop);
  v("volume", volume);
  v("pitch", pitch);
  v("playOnAwake", playOnAwake);
  v("mute", mute);
}

AudioSystem& AudioSource::system() const {
  return Audio(gameObject().world());
}

VoiceSettings AudioSource::settings(float volumeScale) const {
  VoiceSettings s;
  // The scale has no upper limit: volume 0.5 with scale 3 gives 1.5.
  s.volume = std::clamp(volume, 0.0f, 1.0f) * std::max(volumeScale, 0.0f);
  s.pitch = pitch;
  s.loop = loop;
  s.mute = mute;
  s.position = system().FromListener(transform());
  return s;
}

void AudioSource::OnCreate() {
  system().Track(*this);
  system().Prefetch(clip);
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  StopVoices();
}
void AudioSource::OnDestroy() {
  StopVoices();
}

void AudioSource::Play() {
  std::shared_ptr<const AudioClip> c;
  if (isActiveAndEnabled()) c = system().Clip(clip);
  // Cleared on every call, so the wait reflects the latest Play; it is set again below if this one
  // is refused too.
  waitsForClip_ = false;
  if (!c) {
    ++refusedPlays;
    if (loop && isActiveAndEnabled() && system().awaitingSounds()) {
      waitsForClip_ = true;
      // Listed once, however many frames ask again (the engine's loop asks every frame).
      std::vector<Ref<AudioSource>>& waiting = system().waitingLoops_;
      if (std::none_of(waiting.begin(), waiting.end(),
                       [this](const Ref<AudioSource>& r) { return r.get() == this; }))
        waiting.emplace_back(this);
    }
    return;
  }
  AudioBackend& backend = system().backend();
  // Just the main voice restarts; one-shots already sounding play on.
  if (voice_) backend.Stop(voice_);
  voice_ = backend.Start(std::move(c), settings());
  if (voice_) system().Sounding(*this);
  ++playCount;
  system().Record("play", *this, clip);
}

void AudioSource::Stop() {
  ++stopCount;
  // The source may stay in waitingLoops_; the cleared flag is what makes SoundsArrived pass over
  // it.
  waitsForClip_ = false;
  StopVoices();
  system().Record("stop", *this, clip);
}

void AudioSource::StopVoices() {
  // Leaves before system(), which would install an AudioSystem in a World that has none.
  if (!voice_ && oneShotVoices_.empty()) return;
  AudioBackend& backend = system().backend();
  if (voice_) backend.Stop(voice_);
  for (auto& [v, scale] : oneShotVoices_) backend.Stop(v);
  voice_ = 0;
  oneShotVoices_.clear();
}

void AudioSource::Pause() {
  ++pauseCount;
  // One-shots are not paused, and the call is counted and recorded even with no main voice.
  if (voice_) system().backend().SetPaused(voice_, true);
  system().Record("pause", *this, clip);
}

void AudioSource::UnPause() {
  if (voice_) system().backend().SetPaused(voice_, false);
}

bool AudioSource::isPlaying() const {
  if (!voice_ && oneShotVoices_.empty()) return false;
  const AudioBackend& backend = system().backend();
  if (backend.State(voice_) == VoiceState::Playing) return true;
  return std::any_of(oneShotVoices_.begin(), oneShotVoices_.end(),
                     [&](auto& v) { return backend.State(v.first) == VoiceState::Playing; });
}

bool AudioSource::isPaused() const {
  return voice_ && system().backend().State(voice_) == VoiceState::Paused;
}

double AudioSource::time() const {
  return voice_ ? system().backend().Position(voice_) : 0.0;
}

void AudioSource::PlayOneShot(std::string_view clipName, float volumeScale) {
  std::shared_ptr<const AudioClip> c;
  if (isActiveAndEnabled()) c = system().Clip(clipName);
  // Listed before the clip is checked, so refused requests appear here but not among the system's
  // events.
  oneShots.push_back({std::string(clipName), volumeScale});
  if (!c) {
    ++refusedPlays;
    return;
  }
  VoiceSettings s = settings(volumeScale);
  // settings() copies the source's loop flag, which would make a one-shot repeat.
  s.loop = false;
  VoiceId v = system().backend().Start(std::move(c), s);
  if (v) {
    // The scale is kept so that Sync can work out the volume afresh when the source's own volume
    // changes.
    oneShotVoices_.emplace_back(v, volumeScale);
    system().Sounding(*this);
  }
  system().Record("oneshot", *this, clipName);
}

void AudioSource::Sync() {
  if (silent()) return;  // nothing to hand the backend
  AudioBackend& backend = system().backend();
  // Ended voices are forgotten before the updates; a paused voice is not Stopped and keeps its id.
  if (voice_ && backend.State(voice_) == VoiceState::Stopped) voice_ = 0;
  if (voice_) backend.Update(voice_, settings());
  std::erase_if(oneShotVoices_,
                [&](auto& v) { return backend.State(v.first) == VoiceState::Stopped; });
  for (auto& [v, scale] : oneShotVoices_) {
    VoiceSettings s = settings(scale);
    s.loop = false;
    backend.Update(v, s);
  }
}

}  // namespace mp
