// Engine: the whole engine layer for one process: the World with every engine system
// installed (sequences, tweens, physics, audio, effects), the settings store, and the
// registry of engine component types. The host (app/) makes one and drives World::Frame.
#pragma once

#include <memory>
#include <string>

#include "engine/core/World.h"

namespace mp {

class Store;

struct EngineOptions {
  std::string assetsDir;              // the assets/ folder
  std::string storePath = ":memory:";  // the settings store file
  uint32_t seed = 12345;              // the random generator's seed
};

class Engine {
 public:
  explicit Engine(EngineOptions options);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  World& world() { return *world_; }
  Store& store() { return *store_; }
  const EngineOptions& options() const { return options_; }
  // False when the store could not be opened (a fresh in-memory one is used then).
  bool storeIsPersistent() const { return storePersistent_; }

  static Engine& Current();

 private:
  EngineOptions options_;
  std::unique_ptr<World> world_;
  std::unique_ptr<Store> store_;
  bool storePersistent_ = false;
};

// Registers every engine component type (colliders, bodies, interface, audio, effects).
void RegisterEngineTypes();

// The current engine's settings store.
Store& Settings();

}  // namespace mp
