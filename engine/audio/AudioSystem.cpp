#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlBackend.h"
#include "engine/core/AssetFiles.h"
#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"

namespace mp {
namespace {

std::string PathOf(const GameObject& object) {
  std::string path = object.name;
  for (const Transform* t = object.transform().parent(); t; t = t->parent())
    path = t->gameObject().name + "/" + path;
  return path;
}

}  // namespace

AudioSystem::AudioSystem(World& world, std::filesystem::path assetsDir)
    : world_(world),
      assetsDir_(std::move(assetsDir)),
      backend_(std::make_unique<SilentAudioBackend>()) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) backend = std::make_unique<SilentAudioBackend>();
  // Voice ids belong to a backend: sources forget theirs.
  for (auto& ref : sources_)
    if (AudioSource* s = ref.get()) {
      s->voice_ = 0;
      s->oneShotVoices_.clear();
    }
  // Clips read for a backend that only keeps time have no samples for one that plays.
  if (backend->needsSamples() && !backend_->needsSamples()) clips_.clear();
  backend_ = std::move(backend);
}

void AudioSystem::UseBackend(AudioOutput output, const std::string& deviceName) {
  if (output == AudioOutput::Silent) {
    SetBackend(nullptr);
    return;
  }
  std::string error;
  if (auto device = OpenAlBackend::Open(deviceName, error)) {
    world_.log.Write("audio: playing on " + device->deviceName());
    SetBackend(std::move(device));
  } else {
    world_.log.Write("audio: " + error + "; sounds are silent");
    SetBackend(nullptr);
  }
}

vec3 AudioSystem::FromListener(const Transform& t) const {
  if (!hasListener_) return vec3(0);
  return listenerRotationInverse_ * (t.position() - listenerPosition_);
}

std::shared_ptr<const AudioClip> AudioSystem::Clip(std::string_view name) {
  if (name.empty()) return nullptr;
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  std::shared_ptr<const AudioClip> clip;
  std::string error;
  std::filesystem::path file =
      FindAssetFile(assetsDir_ / "sounds", name, ".wav", "assets/sounds", error);
  if (!IsSafeAssetName(name)) {
    world_.log.Write("audio: clip name \"" + std::string(name) +
                     "\" is not a file name inside assets/sounds");
  } else if (file.empty() && !error.starts_with("no ")) {
    world_.log.Write("audio: clip " + std::string(name) + ": refused, " + error);
  } else {
    if (file.empty()) {  // missing: the loader says so in its own words
      file = assetsDir_ / "sounds" / std::string(name);
      if (!file.has_extension()) file += ".wav";
    }
    if (auto loaded = LoadWavFile(file, std::string(name), error, backend_->needsSamples()))
      clip = std::make_shared<const AudioClip>(std::move(*loaded));
    else
      world_.log.Write("audio: clip " + std::string(name) + ": " + error);
  }
  clips_.emplace(std::string(name), clip);  // a failure is cached too: one line per name
  return clip;
}

void AudioSystem::Prefetch(std::string_view name) {
  if (name.empty() || clips_.contains(name) || !IsSafeAssetName(name)) return;
  std::string error;
  std::filesystem::path file =
      FindAssetFile(assetsDir_ / "sounds", name, ".wav", "assets/sounds", error);
  std::error_code ec;
  // Missing or refused names are left to the first play, which says so in the log.
  if (file.empty()) return;
  uintmax_t bytes = std::filesystem::file_size(file, ec);
  if (!ec && bytes <= kPrefetchBytes) Clip(name);
}

void AudioSystem::AddClip(AudioClip clip) {
  std::string name = clip.name;
  clips_[name] = std::make_shared<const AudioClip>(std::move(clip));
}

int AudioSystem::Count(std::string_view what) const {
  auto it = counts_.find(what);
  return it == counts_.end() ? 0 : it->second;
}

void AudioSystem::Track(AudioSource& source) {
  // Dead entries are dropped as the list doubles, not every frame.
  if (sources_.size() >= 2 * prunedAt_ + 16) {
    std::erase_if(sources_, [](const Ref<AudioSource>& r) { return !r; });
    prunedAt_ = sources_.size();
  }
  sources_.emplace_back(&source);
}

void AudioSystem::Sounding(AudioSource& source) {
  if (source.sounding_) return;
  source.sounding_ = true;
  sounding_.emplace_back(&source);
}

void AudioSystem::Record(std::string what, const AudioSource& source, std::string clip) {
  ++counts_[what];
  if (events_.size() >= kKeptEvents)
    events_.erase(events_.begin(), events_.begin() + kKeptEvents / 2);
  events_.push_back({std::move(what), PathOf(source.gameObject()), std::move(clip)});
}

void AudioSystem::OnEndOfFrame() {
  hasListener_ = false;
  const Camera* camera = backend_->spatial() ? Camera::Main(world_) : nullptr;
  if (camera) {
    hasListener_ = true;
    listenerPosition_ = camera->transform().position();
    listenerRotationInverse_ = glm::inverse(camera->transform().rotation());
  }
  std::erase_if(sounding_, [](const Ref<AudioSource>& r) {
    AudioSource* s = r.get();
    if (!s) return true;
    s->Sync();
    if (!s->silent()) return false;
    s->sounding_ = false;
    return true;
  });
  backend_->Advance(world_.time.deltaTime);
  if (releaseIdle_) {
    releaseIdle_ = false;
    backend_->ReleaseIdle();
  }
}

AudioSystem& Audio(World& world) {
  if (auto* s = world.GetSystem<AudioSystem>()) return *s;
  return world.AddSystem(std::make_unique<AudioSystem>(world));
}

AudioSystem& Audio() {
  return Audio(World::Current());
}

}  // namespace mp
