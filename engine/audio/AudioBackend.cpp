/*
 * Keeps time for voices without making a sound: each voice is a clip, its settings and a position
 * that Advance moves on. Ended and stopped voices are erased from the map, so a missing id is how
 * State and Position recognise them.
 */
#include "engine/audio/AudioBackend.h"

#include <algorithm>
#include <cmath>

namespace mp {
namespace {

// Frame times add up in float steps; a clip counts as ended this close to its end.
constexpr double kEndEpsilon = 1e-6;

VoiceSettings Sanitised(VoiceSettings s) {
  s.volume = std::clamp(s.volume, 0.0f, 1.0f);
  if (!(s.pitch >= 0)) s.pitch = 0;  // also NaN
  return s;
}

}  // namespace

VoiceId SilentAudioBackend::Start(std::shared_ptr<const AudioClip> clip,
                                  const VoiceSettings& settings) {
  // No voice is ever stored without a clip, so Advance can read the clip's length unchecked.
  if (!clip) return 0;
  VoiceId id = next_++;
  voices_[id] = Voice{std::move(clip), Sanitised(settings), 0, false};
  return id;
}

void SilentAudioBackend::SetPaused(VoiceId voice, bool paused) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.paused = paused;
}

void SilentAudioBackend::Update(VoiceId voice, const VoiceSettings& settings) {
  if (auto it = voices_.find(voice); it != voices_.end()) it->second.settings = Sanitised(settings);
}

VoiceState SilentAudioBackend::State(VoiceId voice) const {
  auto it = voices_.find(voice);
  if (it == voices_.end()) return VoiceState::Stopped;
  return it->second.paused ? VoiceState::Paused : VoiceState::Playing;
}

double SilentAudioBackend::Position(VoiceId voice) const {
  auto it = voices_.find(voice);
  return it == voices_.end() ? 0.0 : it->second.position;
}

void SilentAudioBackend::Advance(double seconds) {
  if (!(seconds > 0)) return;
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    if (!v.paused) v.position += seconds * v.settings.pitch;
    double length = v.clip->length();
    bool ended = v.position + kEndEpsilon >= length;
    // A looping clip of zero length ends like any other, which also keeps fmod from a zero
    // divisor.
    if (ended && v.settings.loop && length > 0) {
      // The overshoot is kept: in a 2 second clip, 2.3 wraps to 0.3.
      v.position = std::fmod(v.position, length);
      // The remainder can itself lie within the epsilon of the end, as 1.9999999 does of 2, and
      // then counts as the start.
      if (v.position + kEndEpsilon >= length) v.position = 0;
      ended = false;
    }
    it = ended ? voices_.erase(it) : std::next(it);
  }
}

}  // namespace mp
