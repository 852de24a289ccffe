/*
 * Converts clips to 16-bit AL buffers and plays each voice on a source of its own. Start uploads
 * the clip or reuses its buffer, sets up a source and hands out an id; the other calls look that
 * id up, and once it is gone they do nothing or report a stopped voice. Sources are freed by Stop
 * and by Advance, which sweeps ended voices. Buffers stay cached with a count of the voices on
 * them until ReleaseIdle finds that count at zero. AL calls act on the current context, so
 * MakeCurrent has to come before them.
 */
#include "engine/audio/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace mp {
namespace {

// 16-bit samples, AL format and rate of a clip: mono and stereo as they are, more channels
// mixed down to mono, a clip without sample data (a timed stub) as silence of its length.
struct Pcm {
  std::vector<int16_t> samples;
  ALenum format = AL_FORMAT_MONO16;
  int rate = 44100;
};

constexpr int kSilenceRate = 1000;  // silence needs no detail: a long stub stays small

// Both signs scale by 32767, so -1.0 becomes -32767 and 0.5 becomes 16384. NaN has to go first:
// clamp would pass it on, and lround has no defined result for it.
int16_t ToPcm16(float v) {
  if (!(v == v)) return 0;  // NaN
  return int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
}

Pcm Convert(const AudioClip& clip) {
  Pcm pcm;
  pcm.rate = clip.sampleRate;
  size_t channels = size_t(std::max(clip.channels, 1));
  // Without samples the length comes from clip.frames. Otherwise the division drops an incomplete
  // last frame: 7 stereo samples make 3 frames.
  size_t frames = clip.samples.empty() ? clip.frames : clip.samples.size() / channels;
  bool silent = clip.samples.empty() || frames == 0;
  frames = std::max<size_t>(frames, 1);  // AL wants data; one silent frame ends at once
  if (silent) {
    // A 2 s stub at 44100 Hz has 88200 frames and becomes 2000 zero samples at 1000 Hz. A rate
    // already below 1000 is kept.
    pcm.rate = std::min(clip.sampleRate, kSilenceRate);
    double seconds = double(frames) / clip.sampleRate;
    pcm.samples.assign(std::max<size_t>(size_t(std::lround(seconds * pcm.rate)), 1), 0);
  } else if (channels <= 2) {
    pcm.format = channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    pcm.samples.resize(frames * channels);
    for (size_t i = 0; i < pcm.samples.size(); ++i) pcm.samples[i] = ToPcm16(clip.samples[i]);
  } else {
    pcm.samples.resize(frames);
    for (size_t f = 0; f < frames; ++f) {
      float sum = 0;
      for (size_t c = 0; c < channels; ++c) sum += clip.samples[f * channels + c];
      // The average keeps the mix in range: six channels at 1.0 give 1.0, where a plain sum of 6.0
      // would be clipped.
      pcm.samples[f] = ToPcm16(sum / float(channels));
    }
  }
  return pcm;
}

float Gain(const VoiceSettings& s) {
  // Written as a negated comparison so that a NaN volume, which fails every comparison, ends up
  // silent as well.
  if (s.mute || !(s.volume > 0)) return 0;
  return std::min(s.volume, 1.0f);
}

float Pitch(const VoiceSettings& s) {
  // Negative, NaN and infinite pitches become 0; NaN already fails the first comparison.
  return s.pitch >= 0 && std::isfinite(s.pitch) ? s.pitch : 0.0f;
}

void Apply(ALuint source, const VoiceSettings& s) {
  alSourcef(source, AL_GAIN, Gain(s));
  alSourcef(source, AL_PITCH, Pitch(s));
  alSourcei(source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
  // The engine's axes are left-handed (Z forward); OpenAL's listener looks down -Z.
  vec3 p = s.position;
  // One bad coordinate drops the whole position. The source is relative to the listener, so zero
  // puts the sound right at the listener.
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) p = vec3(0);
  alSource3f(source, AL_POSITION, p.x, p.y, -p.z);
}

}  // namespace

struct OpenAlBackend::Impl {
  struct Buffer {
    ALuint id = 0;
    std::shared_ptr<const AudioClip> clip;  // keeps the key's address from being reused
    // Number of Voice entries playing from this buffer. AL refuses to delete a buffer that is
    // attached to a source, so it may go only at 0.
    int voices = 0;
  };
  struct Voice {
    ALuint source = 0;
    // Key into `buffers`, not an owner: the Buffer entry keeps the clip alive while this voice is
    // counted there.
    const AudioClip* clip = nullptr;
    // What was last sent to AL; Update compares against it and skips the AL calls when nothing
    // changed.
    VoiceSettings settings;
  };

  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::string deviceName;
  std::unordered_map<const AudioClip*, Buffer> buffers;
  std::unordered_map<VoiceId, Voice> voices;
  // Ids start at 1 because Start returns 0 for a sound that did not start.
  VoiceId next = 1;

  // Another backend (tests) may have made its own context current meanwhile.
  void MakeCurrent() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }

  ALint SourceState(ALuint source) const {
    // A failed query leaves this value as it is, so a source AL does not know counts as ended.
    ALint state = AL_STOPPED;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
  }

  // The AL buffer of `clip`, uploaded on first use; 0 when AL refuses it.
  Buffer* BufferOf(const std::shared_ptr<const AudioClip>& clip) {
    if (auto it = buffers.find(clip.get()); it != buffers.end()) return &it->second;
    // Convert divides by the rate, so zero and negative rates are turned away before it runs.
    if (clip->sampleRate <= 0) return nullptr;
    Pcm pcm = Convert(*clip);
    // AL keeps an error until it is read. Clearing it here stops an older failure from being taken
    // for one of this upload.
    alGetError();
    ALuint id = 0;
    alGenBuffers(1, &id);
    if (alGetError() != AL_NO_ERROR) return nullptr;
    alBufferData(id, pcm.format, pcm.samples.data(), ALsizei(pcm.samples.size() * 2), pcm.rate);
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &id);
      return nullptr;
    }
    // Element addresses in an unordered_map survive later insertions, so Start can hold this
    // pointer until it has counted its voice.
    return &(buffers[clip.get()] = Buffer{id, clip, 0});
  }

  // Deletes the source before lowering the count, so a buffer with a count of zero has no source
  // attached. The iterator is invalid afterwards; a caller that is walking the map must take the
  // next one first.
  void Release(std::unordered_map<VoiceId, Voice>::iterator it) {
    alSourceStop(it->second.source);
    alDeleteSources(1, &it->second.source);
    if (auto b = buffers.find(it->second.clip); b != buffers.end()) --b->second.voices;
    voices.erase(it);
  }

  void ReleaseIdleBuffers() {
    for (auto it = buffers.begin(); it != buffers.end();) {
      if (it->second.voices > 0) {
        ++it;
        continue;
      }
      alDeleteBuffers(1, &it->second.id);
      it = buffers.erase(it);
    }
  }

  ~Impl() {
    if (!context) return;
    // The order matters: sources go before the buffers they use, the context stops being current
    // before it is destroyed, and the device closes last.
    MakeCurrent();
    while (!voices.empty()) Release(voices.begin());
    ReleaseIdleBuffers();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    if (device) alcCloseDevice(device);
  }
};

std::unique_ptr<OpenAlBackend> OpenAlBackend::Open(const std::string& device, std::string& error) {
  auto impl = std::make_unique<Impl>();
  impl->device = alcOpenDevice(device.empty() ? nullptr : device.c_str());
  if (!impl->device) {
    error = device.empty() ? "no default sound device opens"
                           : "the sound device \"" + device + "\" does not open";
    return nullptr;
  }
  impl->context = alcCreateContext(impl->device, nullptr);
  if (!impl->context || !alcMakeContextCurrent(impl->context)) {
    error = "the sound device opens but gives no context";
    if (impl->context) alcDestroyContext(impl->context);
    // Both handles are cleared because ~Impl runs on return and would otherwise destroy the
    // context and close the device a second time.
    impl->context = nullptr;
    alcCloseDevice(impl->device);
    impl->device = nullptr;
    return nullptr;
  }
  const ALCchar* name = alcGetString(impl->device, ALC_DEVICE_SPECIFIER);
  impl->deviceName = name ? name : "";
  alDistanceModel(AL_NONE);  // sources pan with their place; distance does not dim them
  alListener3f(AL_POSITION, 0, 0, 0);
  error.clear();
  return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(impl)));
}

OpenAlBackend::OpenAlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OpenAlBackend::~OpenAlBackend() = default;

const std::string& OpenAlBackend::deviceName() const {
  return impl_->deviceName;
}

VoiceId OpenAlBackend::Start(std::shared_ptr<const AudioClip> clip, const VoiceSettings& settings) {
  if (!clip) return 0;
  impl_->MakeCurrent();
  Impl::Buffer* buffer = impl_->BufferOf(clip);
  if (!buffer) return 0;
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return 0;  // out of sources: the sound is dropped
  // Positions are offsets from the listener, which Open leaves at the origin, so moving the
  // listener needs no AL call here.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcei(source, AL_BUFFER, ALint(buffer->id));
  Apply(source, settings);
  alSourcePlay(source);
  ++buffer->voices;
  VoiceId id = impl_->next++;
  impl_->voices[id] = Impl::Voice{source, clip.get(), settings};
  return id;
}

void OpenAlBackend::Stop(VoiceId voice) {
  auto it = impl_->voices.find(voice);
  if (it == impl_->voices.end()) return;
  impl_->MakeCurrent();
  impl_->Release(it);
}

void OpenAlBackend::SetPaused(VoiceId voice, bool paused) {
  auto it = impl_->voices.find(voice);
  if (it == impl_->voices.end()) return;
  impl_->MakeCurrent();
  ALuint source = it->second.source;
  // alSourcePlay on a playing or stopped source starts it again from the beginning, so the state
  // decides whether either call is made.
  ALint state = impl_->SourceState(source);
  if (paused && state == AL_PLAYING) alSourcePause(source);
  if (!paused && state == AL_PAUSED) alSourcePlay(source);  // resumes; an ended one stays so
}

void OpenAlBackend::Update(VoiceId voice, const VoiceSettings& settings) {
  auto it = impl_->voices.find(voice);
  if (it == impl_->voices.end() || it->second.settings == settings) return;
  impl_->MakeCurrent();
  Apply(it->second.source, settings);
  it->second.settings = settings;
}

VoiceState OpenAlBackend::State(VoiceId voice) const {
  auto it = impl_->voices.find(voice);
  if (it == impl_->voices.end()) return VoiceState::Stopped;
  impl_->MakeCurrent();
  switch (impl_->SourceState(it->second.source)) {
    case AL_PLAYING:
    // A source that has not begun yet counts as playing, so a fresh voice is not reported as
    // ended.
    case AL_INITIAL:
      return VoiceState::Playing;
    case AL_PAUSED:
      return VoiceState::Paused;
    default:
      return VoiceState::Stopped;
  }
}

double OpenAlBackend::Position(VoiceId voice) const {
  // State also makes the context current and shows that the id is in the map, so `at` below cannot
  // throw.
  if (State(voice) == VoiceState::Stopped) return 0.0;
  ALfloat seconds = 0;
  alGetSourcef(impl_->voices.at(voice).source, AL_SEC_OFFSET, &seconds);
  return seconds;
}

void OpenAlBackend::Advance(double) {
  impl_->MakeCurrent();
  for (auto it = impl_->voices.begin(); it != impl_->voices.end();) {
    // Taken before Release erases the current entry; erasing from an unordered_map leaves the
    // other iterators valid. Paused voices are not AL_STOPPED and stay.
    auto next = std::next(it);
    if (impl_->SourceState(it->second.source) == AL_STOPPED) impl_->Release(it);
    it = next;
  }
}

size_t OpenAlBackend::voiceCount() const {
  return impl_->voices.size();
}

void OpenAlBackend::ReleaseIdle() {
  impl_->MakeCurrent();
  impl_->ReleaseIdleBuffers();
}

size_t OpenAlBackend::bufferCount() const {
  return impl_->buffers.size();
}

}  // namespace mp
