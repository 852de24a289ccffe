// World: the engine's running game. Owns every game object (the scene's and the ones that
// survive loads), the frame loop and its phases (see Component.h), scenes in build order,
// time, input, the log, the random generator, calls scheduled by name, and the engine
// systems (tweens, sequences, physics, audio, ...). One World is current per process.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"

namespace mp {

class World;
class Camera;

// An engine system: called by the World at fixed points of the frame. Owned by the World.
class System {
 public:
  virtual ~System() = default;
  virtual void OnPhysicsStep(float /*dt*/) {}     // phase 3, after the behaviours' hooks
  virtual void OnScheduledPhase() {}              // phase 5
  virtual void OnTweenPhase(float /*dt*/) {}      // phase 6
  virtual void OnEndOfFrame() {}                  // phase 8
  virtual void OnComponentRemoved(Component&) {}  // a component is going away
  virtual void OnActivityChanged(Component&, bool /*active*/) {}
  virtual void OnSceneUnload() {}  // before the old scene is destroyed
};

struct SceneInfo {
  std::string name;  // "level03"
  std::string path;  // under assets/, "levels/level03.json"
};

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The live world; exactly one exists at a time.
  static World& Current();
  static bool HasCurrent();

  // The per-frame phases whose behaviours are walked from lists of their own.
  enum Phase { kFixedPhase, kUpdatePhase, kLatePhase, kPhaseCount };

  Time time;
  Input input;
  Log log;
  Random random;

  // Physics steps run in one frame at most: a third of a second of frame time at the shortest
  // step a scene may set (0.001 s). The time past that is dropped, so a step far too small
  // for the frame time slows the simulation down instead of never ending the frame.
  static constexpr int kMaxFixedStepsPerFrame = 400;

  // --- objects
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  // Destroys the object and its children at the end of the frame.
  void Destroy(GameObject& object);
  // Removes a single component at once (its handles read empty immediately).
  void Destroy(Component& component);
  // Deep copy of `source` with its components and field values; references inside the
  // copied tree point to the copies, references outside are kept.
  GameObject& Instantiate(const GameObject& source, Transform* parent = nullptr);
  GameObject& Instantiate(const GameObject& source, vec3 position, quat rotation,
                          Transform* parent = nullptr);
  // A template object held outside every scene (survives loads, never updated, never found).
  GameObject& CreatePrototype(std::string name);

  // By name (first active object with it) or by path from a root ("Crane/Main/Arm").
  GameObject* Find(std::string_view nameOrPath) const;
  // By path from a root, active or not.
  GameObject* FindPath(std::string_view path) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindAllWithTag(std::string_view tag) const;
  // The same into `out` (cleared first), for callers that keep its storage.
  void FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  // Objects made and destroyed, and components switched on or off, since the World was: for
  // benchmarks telling a steady frame from an eventful one.
  uint64_t changeCount() const { return changes_; }
  // Every created Camera of the world, in no order (Camera::Main asks several times a frame).
  const std::vector<Camera*>& cameras() const { return cameras_; }
  void TrackCamera(Camera& camera, bool live);
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    auto all = FindObjectsOfType<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  const std::vector<Transform*>& roots() const { return roots_; }
  size_t objectCount() const { return objects_.size(); }

  // --- scenes
  void SetBuildList(std::vector<SceneInfo> scenes) { build_ = std::move(scenes); }
  const std::vector<SceneInfo>& buildList() const { return build_; }
  int sceneCount() const { return int(build_.size()); }
  // Requests a load at the end of the frame.
  void LoadScene(int buildIndex);
  void LoadScene(std::string_view name);
  // Loads at once (host start-up and tests); false when the builder refused the scene.
  bool LoadSceneNow(int buildIndex);
  int activeSceneIndex() const { return activeIndex_; }
  const std::string& activeSceneName() const { return activeName_; }
  bool isLoadPending() const { return pendingLoad_.has_value(); }
  // Builds a scene's objects; set by the data layer. Returns false (and logs) on failure.
  std::function<bool(World&, const SceneInfo&)> sceneBuilder;
  // Creation hooks wait while a scene or a copy is being built.
  void BeginBuild() { ++building_; }
  void EndBuild();

  // --- frame
  // One frame of `dt` seconds through every phase.
  void Frame(float dt);
  // The host's drawing, called by Frame at the render stage (after OnLateUpdate, before the
  // end-of-frame sequences and destruction); empty draws nothing. Set by the FrameDriver.
  std::function<void()> renderStage;
  // Runs OnQuit on every behaviour.
  void Quit();

  // --- calls by name
  void ScheduleCall(Behaviour& target, std::string_view operation, float delay);
  void CancelCalls(const Behaviour& target, std::string_view operation);
  bool HasCall(const Behaviour& target, std::string_view operation) const;
  // Runs a registered operation of a component at once; false if it has none of that name.
  static bool CallOperation(Component& target, std::string_view operation);

  // --- systems
  // A system is found by the type it was added as; adding a second one of a type replaces
  // the first in the look-up (both keep running).
  template <class S>
  S& AddSystem(std::unique_ptr<S> system) {
    S& ref = *system;
    const size_t slot = SystemSlot<S>();
    if (systemsBySlot_.size() <= slot) systemsBySlot_.resize(slot + 1, nullptr);
    systemsBySlot_[slot] = system.get();
    systems_.push_back(std::move(system));
    return ref;
  }
  // Called many times a frame (Physics(), Audio(), ...): an index into a short table.
  template <class S>
  S* GetSystem() const {
    const size_t slot = SystemSlot<S>();
    return slot < systemsBySlot_.size() ? static_cast<S*>(systemsBySlot_[slot]) : nullptr;
  }
  const std::vector<std::unique_ptr<System>>& systems() const { return systems_; }

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;

  GameObject& NewObject(std::string name);
  void RegisterComponent(Component& c);
  void RunCreation(GameObject& root);
  void UpdateActivity(GameObject& root);
  void RemoveComponent(Component& c);
  void DestroyNow(GameObject& object);
  void FlushDestroyed();
  void DoPendingLoad();
  void UnloadScene();
  void RunStarts();
  void RunFixedSteps();
  void RunScheduledCalls();
  template <class F>
  void ForEachBehaviour(F&& f);
  template <class F>
  void WalkPhase(Phase phase, F&& f);
  void PrunePhases();
  void JoinPhases(Behaviour& b);
  // By index: a system may be added while they are walked.
  template <class F>
  void ForEachSystem(F&& f) {
    for (size_t i = 0; i < systems_.size(); ++i) f(*systems_[i]);
  }
  std::vector<Transform*>& SiblingsOf(Transform* parent) {
    return parent ? parent->children_ : roots_;
  }
  GameObject& CopyTree(const GameObject& source, std::unordered_map<Handle, Handle>& map,
                       std::vector<std::pair<Component*, Component*>>& pairs);

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Transform*> roots_;
  std::vector<Behaviour*> behaviours_;  // creation order; nulls removed after walks
  // Per phase: the started behaviours of behaviours_ less those whose type leaves that hook
  // empty, in the same order.
  std::vector<Behaviour*> phases_[kPhaseCount];
  bool phasesNeedPruning_ = false;  // holes, or behaviours found idle in a phase
  std::vector<Camera*> cameras_;
  uint64_t changes_ = 0;
  bool startsDue_ = false;  // a behaviour may have come or woken since RunStarts last looked
  size_t nextOrder_ = 0;
  int walking_ = 0;
  bool behavioursHaveHoles_ = false;
  std::vector<std::unique_ptr<Component>> removedComponents_;  // freed at frame end
  std::vector<GameObject*> pendingDestroy_;
  std::vector<GameObject*> pendingCreation_;
  int building_ = 0;
  double fixedAccumulator_ = 0;
  bool fixedStepsDropped_ = false;  // logged once a scene

  struct Call {
    Handle target;
    std::string operation;
    double due;
    uint64_t seq;
  };
  std::vector<Call> calls_;
  uint64_t callSeq_ = 0;

  std::vector<SceneInfo> build_;
  std::optional<int> pendingLoad_;
  int activeIndex_ = -1;
  std::string activeName_;

  std::vector<std::unique_ptr<System>> systems_;
  // The look-up table's place of each system type, handed out on first use (one per type
  // in the program, shared by every World).
  static size_t NextSystemSlot() {
    static std::atomic<size_t> next{0};
    return next++;
  }
  template <class S>
  static size_t SystemSlot() {
    static const size_t slot = NextSystemSlot();
    return slot;
  }
  std::vector<System*> systemsBySlot_;  // by SystemSlot<S>(); not owning
};

template <class T>
std::vector<T*> World::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (Transform* root : roots_)
    for (T* t : root->gameObject().GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

}  // namespace mp
