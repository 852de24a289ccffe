/*
 * Builds and owns the World and the settings store, and makes them reachable through
 * Engine::Current and Settings. The constructor registers component types, fills the World with
 * its systems, opens the store and only then publishes itself as current.
 */
#include "engine/Engine.h"

#include "engine/audio/AudioSystem.h"
#include "engine/audio/audio.h"
#include "engine/fx/FxSystem.h"
#include "engine/fx/fx.h"
#include "engine/physics/physics.h"
#include "engine/render/Camera.h"
#include "engine/sequence/Sequence.h"
#include "engine/store/Store.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ui.h"

namespace mp {
namespace {
// Does not own the engine; it points at the one constructed last.
Engine* g_engine = nullptr;
}

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  RegisterEngineTypes();
  world_ = std::make_unique<World>();
  world_->random.Seed(options_.seed);
  // Every system up front: none may be added while the World walks its systems.
  world_->AddSystem(std::make_unique<Sequences>(*world_));
  world_->AddSystem(std::make_unique<PhysicsWorld>(*world_));
  world_->AddSystem(std::make_unique<TweenSystem>(*world_));
  world_->AddSystem(std::make_unique<EventSystem>(*world_));
  world_->AddSystem(std::make_unique<AudioSystem>(*world_, options_.assetsDir));
  world_->AddSystem(std::make_unique<FxSystem>(*world_));
  // Writes through world_, so the World has to exist before the store is opened.
  auto log = [this](const std::string& line) { world_->log.Write(line); };
  store_ = Store::Open(options_.storePath, log);
  // Set before the fallback below, so it tells whether the requested path opened.
  storePersistent_ = store_ != nullptr;
  if (!store_) store_ = Store::Open(":memory:", log);
  g_engine = this;
}

Engine::~Engine() {
  // The World goes first, so Settings() still works while its objects are destroyed.
  world_.reset();
  store_.reset();
  if (g_engine == this) g_engine = nullptr;
}

// An Engine must be alive when this is called; there is no null check.
Engine& Engine::Current() { return *g_engine; }

Store& Settings() { return Engine::Current().store(); }

void RegisterEngineTypes() {
  RegisterPhysicsTypes();
  RegisterRenderTypes();
  RegisterUiTypes();
  RegisterAudioTypes();
  RegisterFxTypes();
}

}  // namespace mp
