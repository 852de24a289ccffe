/*
 * Owns the game objects and runs their lives: creation, activation, the frame's phases,
 * destruction and scene changes. Components register as they are added, and UpdateActivity turns
 * changes of state into hooks and reports them to the systems. RunStarts then admits active
 * behaviours to the phase lists that Frame walks. Hooks may create or destroy things at nearly any
 * point, so walks go by index, removed behaviours leave null holes, and compaction waits until no
 * walk is running. Object destruction and scene loads asked for during a frame are carried out at
 * its end.
 */
#include "engine/core/World.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/FieldCopy.h"
#include "engine/core/Types.h"

namespace mp {
namespace {
World* g_current = nullptr;
// Slack in seconds for comparing summed times, so that rounding doesn't push a step or call into
// the next frame.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

World::World() {
  g_current = this;
}

// Objects go before the systems, because RemoveComponent reports every removed component to them.
World::~World() {
  while (!roots_.empty()) DestroyNow(roots_.back()->gameObject());
  while (!objects_.empty()) DestroyNow(*objects_.back());  // prototypes
  removedComponents_.clear();
  systems_.clear();
  systemsBySlot_.clear();
  // A world created later may have taken over as current; then it stays so.
  if (g_current == this) g_current = nullptr;
}

World& World::Current() {
  // Needs a living world: check HasCurrent() first where there may be none.
  return *g_current;
}
bool World::HasCurrent() {
  return g_current != nullptr;
}

// ---------------------------------------------------------------- objects

GameObject& World::NewObject(std::string name) {
  auto go = std::unique_ptr<GameObject>(new GameObject(*this));
  go->name = std::move(name);
  // slot_ is the object's index in objects_, which lets DestroyNow find and remove it without a
  // search.
  go->slot_ = objects_.size();
  ++changes_;
  objects_.push_back(std::move(go));
  return *objects_.back();
}

GameObject& World::CreateObject(std::string name, Transform* parent) {
  GameObject& go = NewObject(std::move(name));
  go.transform_->Attach(parent, -1);
  if (!building_) UpdateActivity(go);
  return go;
}

// A prototype is not attached, so it is not among roots_: searches by name or tag and scene
// unloading, which start from the roots, do not meet it.
GameObject& World::CreatePrototype(std::string name) {
  GameObject& go = NewObject(std::move(name));
  go.isPrototype_ = true;
  go.dontDestroyOnLoad = true;
  return go;
}

void World::RegisterComponent(Component& c) {
  if (auto* b = dynamic_cast<Behaviour*>(&c)) {
    // Numbers rise in order of registration, and JoinPhases sorts by them.
    b->order_ = nextOrder_++;
    behaviours_.push_back(b);
    startsDue_ = true;
  }
  if (!building_) UpdateActivity(c.gameObject());
}

// Runs creation hooks that are due and OnEnable/OnDisable for the subtree of `root`.
void World::UpdateActivity(GameObject& root) {
  // While a build is open nothing runs; the end of the outermost build makes up for it.
  if (building_ || root.destroyed_) return;
  bool active = root.activeInHierarchy();
  // Index loops: hooks may add components or children.
  for (size_t i = 0; i < root.components_.size(); ++i) {
    Component* c = root.components_[i].get();
    if (c->destroyed_) continue;
    // OnCreate waits for the first time the object is active, and runs once. A component that
    // never gets there receives no OnDestroy either.
    if (active && !c->created_) {
      c->created_ = true;
      c->OnCreate();
      if (root.destroyed_ || c->destroyed_) continue;
    }
    // Worked out again after OnCreate, which may have switched the component or its object off.
    bool now = c->created_ && c->enabled_ && root.activeInHierarchy();
    // wasActive_ is the state last reported, so repeated calls with no change run no hooks.
    if (now != c->wasActive_) {
      c->wasActive_ = now;
      // A newly active behaviour may still need its OnStart, and RunStarts returns at once unless
      // this is set.
      startsDue_ |= now;
      ++changes_;
      ForEachSystem([&](System& s) { s.OnActivityChanged(*c, now); });
      c->OnActivityChanged(now);
    }
  }
  auto& kids = root.transform_->children_;
  for (size_t i = 0; i < kids.size(); ++i) UpdateActivity(kids[i]->gameObject());
}

void World::EndBuild() {
  if (building_ > 0) --building_;
  // Builds nest, and only the outermost end runs the hooks, so that they find the whole scene in
  // place.
  if (building_) return;
  for (size_t i = 0; i < roots_.size(); ++i) UpdateActivity(roots_[i]->gameObject());
}

void World::Destroy(GameObject& object) {
  if (object.destroyed_) return;
  // Only marked and queued here: the object stays allocated until FlushDestroyed, so a hook may
  // destroy its own object and carry on.
  object.destroyed_ = true;
  pendingDestroy_.push_back(&object);
}

void World::RemoveComponent(Component& c) {
  // Something still active is switched off before OnDestroy, so the off and destroy hooks come in
  // that order.
  if (c.wasActive_) {
    c.wasActive_ = false;
    ++changes_;
    ForEachSystem([&](System& s) { s.OnActivityChanged(c, false); });
    if (c.created_) c.OnActivityChanged(false);
  }
  if (c.created_) c.OnDestroy();
  ForEachSystem([&](System& s) { s.OnComponentRemoved(c); });
  if (Behaviour* b = c.asBehaviour()) {
    auto it = std::find(behaviours_.begin(), behaviours_.end(), b);
    // A hole instead of an erase: a walk may be in progress, and erasing would shift the entries
    // under its index.
    if (it != behaviours_.end()) *it = nullptr;
    behavioursHaveHoles_ = true;
    for (auto& list : phases_) {
      auto at = std::find(list.begin(), list.end(), b);
      if (at != list.end()) *at = nullptr;
    }
    phasesNeedPruning_ = true;
  }
  // Released last, so handles to the component still resolve during the hooks above.
  c.ReleaseHandle();
}

void World::Destroy(Component& component) {
  // A Transform can't be removed alone; it goes with its object.
  if (component.destroyed_ || dynamic_cast<Transform*>(&component)) return;
  component.destroyed_ = true;
  RemoveComponent(component);
  GameObject& go = component.gameObject();
  auto it = std::find_if(go.components_.begin(), go.components_.end(),
                         [&](auto& p) { return p.get() == &component; });
  if (it != go.components_.end()) {
    // The component may be the one whose hook is running, so its memory is kept until Frame clears
    // this list.
    removedComponents_.push_back(std::move(*it));
    go.components_.erase(it);
  }
}

void World::DestroyNow(GameObject& object) {
  object.destroyed_ = true;
  ++changes_;
  // Each call detaches the child it destroys, which is what ends this loop. Children are therefore
  // gone before their parent's components are removed.
  while (!object.transform_->children_.empty())
    DestroyNow(object.transform_->children_.back()->gameObject());
  for (auto& c : object.components_) {
    if (c->destroyed_) continue;
    c->destroyed_ = true;
    RemoveComponent(*c);
  }
  // A prototype without a parent is in no sibling list, so there is nothing to detach it from.
  if (!object.isPrototype_ || object.transform_->parent_) object.transform_->Detach();
  size_t slot = object.slot_;
  if (slot < objects_.size() && objects_[slot].get() == &object) {
    // The last object fills the gap: removing slot 1 of 4 moves the object in slot 3 to slot 1 and
    // updates its slot_. The pop then frees the object, so the reference must not be used
    // afterwards.
    std::swap(objects_[slot], objects_.back());
    objects_[slot]->slot_ = slot;
    objects_.pop_back();
  }
}

void World::FlushDestroyed() {
  // Hooks run by one batch may queue more objects, so batches are taken until none is left.
  while (!pendingDestroy_.empty()) {
    auto batch = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (GameObject* g : batch) {
      // Skip objects already gone with a destroyed parent.
      bool alive = g->slot_ < objects_.size() && objects_[g->slot_].get() == g;
      if (alive) DestroyNow(*g);
    }
  }
  if (behavioursHaveHoles_ && !walking_) {
    std::erase(behaviours_, nullptr);
    behavioursHaveHoles_ = false;
  }
  PrunePhases();
}

// Drops the holes and the behaviours found idle from the phase lists; order is kept.
void World::PrunePhases() {
  if (!phasesNeedPruning_ || walking_) return;
  phasesNeedPruning_ = false;
  for (int p = 0; p < kPhaseCount; ++p) {
    // One bit per phase: phase 2 is tested with mask 4.
    const uint8_t idle = uint8_t(1u << p);
    std::erase_if(phases_[p], [idle](Behaviour* b) { return !b || (b->idlePhases_ & idle); });
  }
}

GameObject& World::CopyTree(const GameObject& src, std::unordered_map<Handle, Handle>& map,
                            std::vector<std::pair<Component*, Component*>>& pairs) {
  GameObject& dst = NewObject(src.name);
  // isPrototype_ and dontDestroyOnLoad are not copied, so a copy of a prototype does not inherit
  // its exemption from scene unloading.
  dst.tag = src.tag;
  dst.layer = src.layer;
  dst.activeSelf_ = src.activeSelf_;
  Transform& t = *dst.transform_;
  t.localPosition_ = src.transform_->localPosition_;
  t.localRotation_ = src.transform_->localRotation_;
  t.localScale_ = src.transform_->localScale_;
  // Old handles map to new ones, for CopyFields to use once the tree is complete.
  map[src.handle()] = dst.handle();
  map[src.transform_->handle()] = t.handle();
  // Index 0 is the Transform, which the new object already has.
  for (size_t i = 1; i < src.components_.size(); ++i) {
    Component& c = *src.components_[i];
    if (c.destroyed_) continue;
    const TypeInfo* info = Types().Find(typeid(c));
    if (!info || !info->createComponent) {
      log.Write("Instantiate: component type " + DemangledName(typeid(c)) + " is not registered");
      continue;
    }
    Component& copy = dst.Add(info->createComponent());
    copy.enabled_ = c.enabled_;
    map[c.handle()] = copy.handle();
    pairs.emplace_back(&c, &copy);
  }
  for (Transform* child : src.transform_->children_) {
    GameObject& kid = CopyTree(child->gameObject(), map, pairs);
    kid.transform_->Attach(&t, -1);
  }
  return dst;
}

GameObject& World::Instantiate(const GameObject& source, Transform* parent) {
  std::unordered_map<Handle, Handle> map;
  std::vector<std::pair<Component*, Component*>> pairs;
  BeginBuild();
  GameObject& copy = CopyTree(source, map, pairs);
  copy.transform_->Attach(parent, -1);
  copy.transform_->dirty_ = false;
  copy.transform_->MarkDirty();
  // Fields are copied after the whole tree exists, because a field may refer to an object or
  // component copied later. The open build holds back hooks until the values are in.
  for (auto& [from, to] : pairs) CopyFields(*from, *to, map);
  // EndBuild would visit every root; here only the copy can have hooks due.
  --building_;
  if (!building_) UpdateActivity(copy);
  return copy;
}

GameObject& World::Instantiate(const GameObject& source, vec3 position, quat rotation,
                               Transform* parent) {
  std::unordered_map<Handle, Handle> map;
  std::vector<std::pair<Component*, Component*>> pairs;
  BeginBuild();
  GameObject& copy = CopyTree(source, map, pairs);
  copy.transform_->Attach(parent, -1);
  copy.transform_->dirty_ = false;
  copy.transform_->MarkDirty();
  // Placed before the hooks run, so OnCreate already sees the final position. Both values are in
  // world space, even with a parent.
  copy.transform_->SetPositionAndRotation(position, rotation);
  for (auto& [from, to] : pairs) CopyFields(*from, *to, map);
  --building_;
  if (!building_) UpdateActivity(copy);
  return copy;
}

GameObject* World::FindPath(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (Transform* r : roots_) {
    if (r->gameObject().name != first) continue;
    if (slash == std::string_view::npos) return &r->gameObject();
    // When this root lacks the rest of the path, the next root with the same name is tried.
    if (Transform* t = r->Find(path.substr(slash + 1))) return &t->gameObject();
  }
  return nullptr;
}

namespace {
GameObject* FindByName(Transform& t, std::string_view name) {
  GameObject& g = t.gameObject();
  // An inactive object hides its whole subtree, so testing activeSelf() on the way down is enough.
  if (!g.activeSelf()) return nullptr;
  if (g.name == name) return &g;
  for (Transform* c : t.children())
    if (GameObject* found = FindByName(*c, name)) return found;
  return nullptr;
}
void CollectTag(Transform& t, std::string_view tag, std::vector<GameObject*>& out) {
  GameObject& g = t.gameObject();
  if (!g.activeSelf()) return;
  if (g.tag == tag) out.push_back(&g);
  for (Transform* c : t.children()) CollectTag(*c, tag, out);
}
}  // namespace

GameObject* World::Find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    GameObject* g = FindPath(nameOrPath);
    // Only the first match counts: if it is inactive, the result is nullptr.
    return g && g->activeInHierarchy() ? g : nullptr;
  }
  for (Transform* r : roots_)
    if (GameObject* g = FindByName(*r, nameOrPath)) return g;
  return nullptr;
}

GameObject* World::FindWithTag(std::string_view tag) const {
  auto all = FindAllWithTag(tag);
  return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> World::FindAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  FindAllWithTag(tag, out);
  return out;
}

void World::FindAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  out.clear();
  for (Transform* r : roots_) CollectTag(*r, tag, out);
}

void World::TrackCamera(Camera& camera, bool live) {
  // Removing it first prevents duplicates, and a camera tracked again moves to the end.
  std::erase(cameras_, &camera);
  if (live) cameras_.push_back(&camera);
}

// ---------------------------------------------------------------- scenes

void World::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    log.Write("scene: no scene with build index " + std::to_string(buildIndex));
    return;
  }
  // Only noted here, as the caller may belong to the scene to be unloaded. A later request in the
  // same frame replaces this one.
  pendingLoad_ = buildIndex;
}

void World::LoadScene(std::string_view name) {
  for (int i = 0; i < sceneCount(); ++i)
    if (build_[i].name == name) return LoadScene(i);
  log.Write("scene: no scene named " + std::string(name));
}

void World::UnloadScene() {
  ForEachSystem([&](System& s) { s.OnSceneUnload(); });
  for (size_t i = roots_.size(); i-- > 0;) {
    // Hooks may have removed further roots, so the index is checked again.
    if (i >= roots_.size()) continue;
    GameObject& g = roots_[i]->gameObject();
    if (!g.dontDestroyOnLoad) DestroyNow(g);
  }
  pendingDestroy_.clear();
  FlushDestroyed();
}

bool World::LoadSceneNow(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) return false;
  UnloadScene();
  activeIndex_ = buildIndex;
  activeName_ = build_[buildIndex].name;
  fixedAccumulator_ = 0;
  fixedStepsDropped_ = false;
  if (!sceneBuilder) return false;
  BeginBuild();
  bool ok = sceneBuilder(*this, build_[buildIndex]);
  // Hooks run even when the builder reports failure, for whatever it had built by then.
  EndBuild();
  return ok;
}

void World::DoPendingLoad() {
  if (!pendingLoad_) return;
  int index = *pendingLoad_;
  // Cleared before loading, so a request made by a hook of the new scene is kept for the next
  // frame.
  pendingLoad_.reset();
  LoadSceneNow(index);
}

// ---------------------------------------------------------------- calls by name

void World::ScheduleCall(Behaviour& target, std::string_view operation, float delay) {
  // Due in game time, so calls wait while timeScale is 0. The number from callSeq_ keeps calls due
  // at the same moment in the order they were scheduled.
  calls_.push_back({target.handle(), std::string(operation), time.time + delay, callSeq_++});
}

void World::CancelCalls(const Behaviour& target, std::string_view operation) {
  std::erase_if(calls_, [&](const Call& c) {
    // An empty operation matches every call of the target.
    return c.target == target.handle() && (operation.empty() || c.operation == operation);
  });
}

bool World::HasCall(const Behaviour& target, std::string_view operation) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
    return c.target == target.handle() && (operation.empty() || c.operation == operation);
  });
}

bool World::CallOperation(Component& target, std::string_view operation) {
  const TypeInfo* info = target.typeInfo();
  return info && info->Call(operation, target);
}

void World::RunScheduledCalls() {
  std::vector<Call> due;
  // Due calls are taken out before any runs, because operations may schedule or cancel others. One
  // scheduled from here with no delay runs next frame.
  std::erase_if(calls_, [&](const Call& c) {
    if (c.due > time.time + kTimeEpsilon) return false;
    due.push_back(c);
    return true;
  });
  std::sort(due.begin(), due.end(), [](const Call& a, const Call& b) {
    return a.due != b.due ? a.due < b.due : a.seq < b.seq;
  });
  for (const Call& c : due) {
    auto* b = dynamic_cast<Behaviour*>(Handles().Get(c.target));
    // A call whose object is inactive now is dropped, not postponed; a disabled component on an
    // active object still gets it.
    if (!b || !b->gameObject().activeInHierarchy()) continue;
    if (!CallOperation(*b, c.operation))
      log.Write("Invoke: " + std::string(b->typeName()) + " has no operation " + c.operation);
  }
}

// ---------------------------------------------------------------- frame

template <class F>
void World::ForEachBehaviour(F&& f) {
  ++walking_;
  // The count is fixed at the start, so behaviours added by a hook are left out of this walk.
  size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (!b || !b->started_) continue;
    // wasActive_ follows every switch of the component and its objects (UpdateActivity);
    // an object being destroyed may have missed one, so it is asked in full.
    bool active = b->owner_ && !b->owner_->destroyed_ ? b->wasActive_ && !b->destroyed_
                                                      : b->isActiveAndEnabled();
    if (active) f(*b);
  }
  --walking_;
}

// As ForEachBehaviour, over the phase's own list. A behaviour whose hook turned out to be
// the empty one is skipped from then on and leaves the list when no walk is running.
template <class F>
void World::WalkPhase(Phase phase, F&& f) {
  std::vector<Behaviour*>& list = phases_[phase];
  const uint8_t idle = uint8_t(1u << phase);
  ++walking_;
  size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = list[i];
    if (!b || !b->started_ || (b->idlePhases_ & idle)) continue;
    bool active = b->owner_ && !b->owner_->destroyed_ ? b->wasActive_ && !b->destroyed_
                                                      : b->isActiveAndEnabled();
    if (!active) continue;
    f(*b);
    // b stays allocated until the frame's end, even if the hook destroyed it.
    if (b->idlePhases_ & idle) phasesNeedPruning_ = true;
  }
  --walking_;
  PrunePhases();
}

void World::RunStarts() {
  if (!startsDue_) return;
  // Cleared before the loop, so anything a hook adds or activates can set it again.
  startsDue_ = false;
  ++walking_;
  // The size is read each time round, so behaviours added by an OnStart can start in this same
  // pass.
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (!b || b->started_ || !b->created_ || !b->isActiveAndEnabled()) continue;
    b->started_ = true;
    JoinPhases(*b);
    b->OnStart();
  }
  --walking_;
}

// The phase lists hold started behaviours only, so that objects that never run (templates,
// pooled objects not yet taken) cost the walks nothing: one joins them here, at its place in
// creation order. No phase is walked while the starts run.
void World::JoinPhases(Behaviour& b) {
  for (auto& list : phases_) {
    // Searched from the back, stepping over holes: with orders 3, 5, 9 an order of 7 passes 9,
    // stops at 5 and goes in at index 2.
    size_t at = list.size();
    while (at > 0 && (!list[at - 1] || list[at - 1]->order_ > b.order_)) --at;
    list.insert(list.begin() + long(at), &b);
  }
}

void World::RunFixedSteps() {
  float step = time.fixedDeltaTime;
  // A step of zero or less would never use up the accumulator.
  if (step <= 0) return;
  fixedAccumulator_ += time.deltaTime;
  time.inFixedStep = true;
  int steps = 0;
  // With a step of 0.02, a frame of 0.05 runs two steps and carries 0.01 over to the next frame.
  while (fixedAccumulator_ + kTimeEpsilon >= step) {
    if (steps == kMaxFixedStepsPerFrame) {
      if (!fixedStepsDropped_)
        log.Write(
            fmt::format("physics: {:.3f} s of fixed steps dropped in one frame: at most {} "
                        "steps of {} s run a frame",
                        fixedAccumulator_, kMaxFixedStepsPerFrame, step));
      fixedStepsDropped_ = true;
      // The backlog is dropped, since carrying it over would make the following frames slower
      // still.
      fixedAccumulator_ = 0;
      break;
    }
    ++steps;
    fixedAccumulator_ -= step;
    WalkPhase(kFixedPhase, [](Behaviour& b) { b.OnFixedUpdate(); });
    ForEachSystem([&](System& s) { s.OnPhysicsStep(step); });
  }
  // The slack can let a step run slightly early and leave a tiny negative rest.
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
  time.inFixedStep = false;
}

void World::Frame(float dt) {
  time.unscaledDeltaTime = dt;
  // The cap comes before the scale: a dt of 0.5 with a cap of 1/3 and a scale of 0.5 gives about
  // 0.167. A negative dt counts as 0.
  time.deltaTime = std::min(std::max(dt, 0.0f), time.maximumDeltaTime) * time.timeScale;
  time.time += time.deltaTime;
  ++time.frameCount;

  // Starts come first, so a behaviour gets OnStart before its first fixed step or update.
  RunStarts();
  RunFixedSteps();
  WalkPhase(kUpdatePhase, [](Behaviour& b) { b.OnUpdate(); });
  RunScheduledCalls();
  ForEachSystem([&](System& s) { s.OnScheduledPhase(); });
  ForEachSystem([&](System& s) { s.OnTweenPhase(time.deltaTime); });
  WalkPhase(kLatePhase, [](Behaviour& b) { b.OnLateUpdate(); });
  if (renderStage) renderStage();
  ForEachSystem([&](System& s) { s.OnEndOfFrame(); });
  FlushDestroyed();
  // No phase walk is running by now, so components parked by Destroy can be freed.
  removedComponents_.clear();
  // Loading comes last, so no phase of this frame runs on a half-changed scene; the new behaviours
  // start next frame.
  DoPendingLoad();
}

void World::Quit() {
  // Reaches only behaviours that have started and are active.
  ForEachBehaviour([](Behaviour& b) { b.OnQuit(); });
}

}  // namespace mp
