#include "engine/tween/TweenStorage.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace mp {

namespace {

// Frame times are summed in floats: thirty steps of 1/60 s must count as 0.5 s.
constexpr float kEpsilon = 1e-5f;

float Mix(float a, float b, float e) {
  return a * (1 - e) + b * e;
}  // exact at 0 and 1
vec3 Mix(vec3 a, vec3 b, float e) {
  return a * (1 - e) + b * e;
}

}  // namespace

// --- Tween: forwards to the manager, which ignores dead handles.

Tween& Tween::SetEase(EaseType ease) {
  if (auto* h = manager_ ? manager_->s_->Find(handle_) : nullptr) h->ease = ease;
  return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
  if (auto* h = manager_ ? manager_->s_->Find(handle_) : nullptr) {
    h->loops = count < 0 ? -1 : std::max(count, 1);
    if (type == LoopType::Yoyo)
      h->flags |= TweenManager::Storage::kYoyo;
    else
      h->flags &= uint8_t(~TweenManager::Storage::kYoyo);
  }
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (auto* h = manager_ ? manager_->s_->Find(handle_) : nullptr)
    h->delay = std::max(seconds, 0.0f);
  return *this;
}

Tween& Tween::SetTarget(TweenTarget target) {
  if (auto* h = manager_ ? manager_->s_->Find(handle_) : nullptr)
    TweenManager::Storage::SetTargetOf(*h, manager_->s_->ColdOf(h->id), target);
  return *this;
}

Tween& Tween::OnUpdate(std::function<void()> callback) {
  if (auto* h = manager_ ? manager_->s_->Find(handle_) : nullptr) {
    if (callback)
      h->flags |= TweenManager::Storage::kHasUpdate;
    else
      h->flags &= uint8_t(~TweenManager::Storage::kHasUpdate);
    manager_->s_->ColdOf(h->id).onUpdate = std::move(callback);
  }
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (auto* h = manager_ ? manager_->s_->Find(handle_) : nullptr) {
    if (callback)
      h->flags |= TweenManager::Storage::kHasComplete;
    else
      h->flags &= uint8_t(~TweenManager::Storage::kHasComplete);
    manager_->s_->ColdOf(h->id).onComplete = std::move(callback);
  }
  return *this;
}

bool Tween::IsActive() const {
  return manager_ && manager_->IsActive(handle_);
}

void Tween::Kill(bool complete) {
  if (manager_) manager_->Kill(handle_, complete);
}

// --- TweenManager

TweenManager::Storage::Storage(TweenManager* owner, LogSink log)
    : log_(std::move(log)), owner(owner) {
  SetCapacity(capacity_);
  deferred_.reserve(kDeferredTurns);
}

void TweenManager::Storage::SetCapacity(int tweens) {
  capacity_ = std::max(tweens, 1);
  if (!updating_) run_.reserve(size_t(capacity_));  // run_ must not move under Update's walk
  slots_.reserve(size_t(capacity_));
  free_.reserve(size_t(capacity_));
}

void TweenManager::Storage::CheckCapacity() {
  if (alive_ <= capacity_) return;
  if (!warned_) {
    warned_ = true;
    std::string line =
        "tween: capacity of " + std::to_string(capacity_) + " tweens exceeded; growing";
    if (log_)
      log_(line);
    else
      LogLine(line);
  }
  SetCapacity(std::max(capacity_ * 2, alive_));
}

float TweenManager::Storage::RandomIn(float lo, float hi) {
  if (random_) return random_(lo, hi);
  // Our own mapping rather than a std distribution, so a seed gives the same shakes with
  // every standard library.
  double u = double(rng_()) / double(std::mt19937::max());
  return float(lo + (hi - lo) * u);
}

TweenManager::Storage::Hot* TweenManager::Storage::Find(TweenHandle handle) {
  if (!IsActive(handle)) return nullptr;
  return &At(handle.index);
}

bool TweenManager::Storage::IsActive(TweenHandle handle) const {
  return handle && handle.index < slots_.size() &&
         slots_[handle.index].generation == handle.generation;
}

Tween TweenManager::Storage::Make(Kind kind, float duration, TweenTarget target) {
  ++made_;
  uint32_t id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
  } else {
    id = uint32_t(slots_.size());
    slots_.push_back({});
    if (id % kColdChunk == 0) cold_.push_back(std::make_unique<Cold[]>(kColdChunk));
  }
  Hot h;
  h.id = id;
  h.kind = kind;
  h.duration = std::max(duration, 0.0f);
  SetTargetOf(h, ColdOf(id), target);
  // During an update new tweens wait in pending_, so they start with the next one and
  // run_ never grows under the loop that walks it.
  if (updating_) {
    slots_[id].pos = uint32_t(pending_.size()) | kPending;
    pending_.push_back(h);
  } else {
    slots_[id].pos = uint32_t(run_.size());
    run_.push_back(h);
  }
  ++alive_;
  CheckCapacity();
  return Tween(owner, {id, slots_[id].generation});
}

Tween TweenManager::Storage::To(float* value, float to, float duration) {
  Tween t = Make(Kind::FloatPointer, duration, TweenTarget(value));
  Hot& h = At(t.handle_.index);
  h.out = value;
  h.to = to;
  return t;
}

Tween TweenManager::Storage::To(std::function<float()> get, std::function<void(float)> set,
                                float to, float duration) {
  Tween t = Make(Kind::FloatAccess, duration, {});
  At(t.handle_.index).to = to;
  Cold& c = ColdOf(t.handle_.index);
  c.getFloat = std::move(get);
  c.setFloat = std::move(set);
  return t;
}

Tween TweenManager::Storage::To(std::function<vec3()> get, std::function<void(vec3)> set, vec3 to,
                                float duration) {
  Tween t = Make(Kind::Vec3Access, duration, {});
  Cold& c = ColdOf(t.handle_.index);
  c.getVec3 = std::move(get);
  c.setVec3 = std::move(set);
  c.to3 = to;
  return t;
}

void TweenManager::Storage::SetTargetOf(Hot& h, Cold& c, TweenTarget target) {
  h.targetKey = target.key();
  c.target = target;
  if (target.isObject())
    h.flags |= kObjectTarget;
  else
    h.flags &= uint8_t(~kObjectTarget);
}

bool TweenManager::Storage::TargetGone(const Hot& h) const {
  // An object target's key is its handle (see TweenTarget): read here, Cold stays untouched.
  return (h.flags & kObjectTarget) && !Handles().Get(Handle::FromKey(h.targetKey));
}

void TweenManager::Storage::MarkDead(Hot& h) {
  h.flags |= kDead;
  uint32_t& g = slots_[h.id].generation;
  g = g + 1 == 0 ? 1 : g + 1;
  --alive_;
}

void TweenManager::Storage::Release(uint32_t id) {
  // Back to a fresh Cold field by field, in place (every field of Cold is here; a whole new
  // Cold moved in costs twice as much): the callbacks' captures are let go of now, not when
  // the id is reused.
  Cold& c = ColdOf(id);
  c.target = {};
  c.onUpdate = nullptr;
  c.onComplete = nullptr;
  c.getFloat = nullptr;
  c.setFloat = nullptr;
  c.getVec3 = nullptr;
  c.setVec3 = nullptr;
  c.transform = {};
  c.from3 = c.to3 = vec3(0);
  c.fromRotation = c.toRotation = quat(1, 0, 0, 0);
  c.shake = Shake{};
  free_.push_back(id);
}

// Callbacks are swapped out while they run: one may replace itself, kill its own tween or
// make new tweens, and none of that may pull the function from under its own feet.
void TweenManager::Storage::CallUpdate(uint32_t id) {
  std::function<void()> fn;
  fn.swap(ColdOf(id).onUpdate);
  if (fn) fn();
  Cold& c = ColdOf(id);
  if (!c.onUpdate) c.onUpdate.swap(fn);
}

void TweenManager::Storage::CallComplete(uint32_t id) {
  std::function<void()> fn;
  fn.swap(ColdOf(id).onComplete);
  if (fn) fn();
}

bool TweenManager::Storage::Start(Hot& h) {
  h.flags |= kStarted;
  switch (h.kind) {
    case Kind::FloatPointer:
      h.from = *h.out;
      return true;
    case Kind::FloatAccess: {
      Cold& c = ColdOf(h.id);
      h.from = c.getFloat ? c.getFloat() : 0.0f;
      return true;
    }
    case Kind::Vec3Access: {
      Cold& c = ColdOf(h.id);
      c.from3 = c.getVec3 ? c.getVec3() : vec3(0);
      return true;
    }
    default:
      return StartTransform(h, ColdOf(h.id));
  }
}

// t: linear progress through the loop in [0, 1]; p: the same with yoyo's direction applied.
// The user's setter runs last, so nothing here reads h after user code has run.
bool TweenManager::Storage::Apply(Hot& h, float t, float p) {
  switch (h.kind) {
    case Kind::FloatPointer:
      *h.out = Mix(h.from, h.to, Ease(h.ease, p));
      return true;
    case Kind::FloatAccess: {
      Cold& c = ColdOf(h.id);
      if (c.setFloat) c.setFloat(Mix(h.from, h.to, Ease(h.ease, p)));
      return true;
    }
    case Kind::Vec3Access: {
      Cold& c = ColdOf(h.id);
      if (c.setVec3) c.setVec3(Mix(c.from3, c.to3, Ease(h.ease, p)));
      return true;
    }
    default:
      return ApplyTransform(h, ColdOf(h.id), t, Ease(h.ease, p));
  }
}

void TweenManager::Storage::Step(Hot& h, float dt) {
  // h lives in run_, which does not move during an update (see Make), so it stays valid
  // across the callbacks below.
  if (TargetGone(h)) return MarkDead(h);
  if (h.delay > 0) {
    h.delay -= dt;
    if (h.delay > kEpsilon) return;
    dt = std::max(-h.delay, 0.0f);  // the rest of this frame goes to the tween
    h.delay = 0;
  }
  if (!(h.flags & kStarted)) {
    WriteDeferredTurns();  // the start reads what the tweens before it wrote
    bool ok = Start(h);
    if (h.flags & kDead) return;  // a getter killed it
    if (!ok) return MarkDead(h);
  }
  h.elapsed += dt;
  bool loopEnd = h.elapsed + kEpsilon >= h.duration;
  float t = loopEnd ? 1.0f : h.elapsed / h.duration;
  float p = (h.flags & kBackward) ? 1 - t : t;
  if (h.kind == Kind::FloatPointer) {
    *h.out = Mix(h.from, h.to, Ease(h.ease, p));
  } else if (h.kind == Kind::ShakeRotation && !loopEnd) {
    if (!DeferShakeTurn(h, t)) return MarkDead(h);  // its transform is gone
  } else {
    WriteDeferredTurns();
    bool ok = Apply(h, t, p);
    if (h.flags & kDead) return;  // a setter killed it
    if (!ok) return MarkDead(h);  // its transform is gone
  }
  if (h.flags & kHasUpdate) WriteDeferredTurns();  // user code may read any transform
  if (!loopEnd) {
    if (h.flags & kHasUpdate) CallUpdate(h.id);
    return;
  }
  if (h.loops != 1) {
    if (h.loops > 1) --h.loops;
    h.elapsed = std::max(h.elapsed - h.duration, 0.0f);
    if (h.flags & kYoyo) h.flags ^= kBackward;
    if (h.kind >= Kind::ShakePosition) RestartShake(ColdOf(h.id).shake);
    if (h.flags & kHasUpdate) CallUpdate(h.id);
    return;
  }
  uint8_t flags = h.flags;
  uint32_t id = h.id;
  MarkDead(h);
  if (flags & kHasComplete) WriteDeferredTurns();
  if (flags & kHasUpdate) CallUpdate(id);
  if (flags & kHasComplete) CallComplete(id);
}

// The common case, kept small enough to inline: a started float tween through a pointer,
// with no update callback and no delay, that does not reach the end of its loop.
inline bool TweenManager::Storage::StepPlainFloat(Hot& h, float dt) {
  if ((h.flags & (kDead | kStarted | kHasUpdate | kObjectTarget)) != kStarted ||
      h.kind != Kind::FloatPointer || h.delay > 0)
    return false;
  float elapsed = h.elapsed + dt;
  if (elapsed + kEpsilon >= h.duration) return false;
  h.elapsed = elapsed;
  float t = elapsed / h.duration;
  *h.out = Mix(h.from, h.to, Ease(h.ease, (h.flags & kBackward) ? 1 - t : t));
  return true;
}

inline bool TweenManager::Storage::StepShakeTurn(Hot& h, float dt) {
  if ((h.flags & (kDead | kStarted | kHasUpdate)) != kStarted || h.kind != Kind::ShakeRotation ||
      h.delay > 0)
    return false;
  float elapsed = h.elapsed + dt;
  if (elapsed + kEpsilon >= h.duration) return false;
  Cold& c = ColdOf(h.id);
  Object* shaken = Handles().Get(c.transform);
  // As Step: a target gone or a transform gone ends the tween without callbacks.
  bool targetGone =
      (h.flags & kObjectTarget) &&
      (c.target.handle() == c.transform ? !shaken : !Handles().Get(c.target.handle()));
  if (targetGone || !shaken) {
    MarkDead(h);
    return true;
  }
  h.elapsed = elapsed;
  DeferTurn(c, elapsed / h.duration);
  return true;
}

void TweenManager::Storage::Update(float dt) {
  if (updating_) return;  // called from a callback: the frame's update is already running
  updating_ = true;
  if (!(dt > 0)) dt = 0;  // negative or NaN frame times hold the tweens still
  // Walk, step and compact in one pass. Entries left behind by the compaction are marked
  // dead, so a Kill by target from a callback never meets a tween twice.
  size_t n = run_.size();
  size_t w = 0;
  for (size_t i = 0; i < n; ++i) {
    Hot& h = run_[i];
    if (!StepPlainFloat(h, dt) && !StepShakeTurn(h, dt) && !(h.flags & kDead)) Step(h, dt);
    if (h.flags & kDead) {
      Release(h.id);
      continue;
    }
    if (w != i) {
      run_[w] = h;
      slots_[h.id].pos = uint32_t(w);
      h.flags |= kDead;
    }
    ++w;
  }
  WriteDeferredTurns();
  run_.resize(w);
  for (const Hot& h : pending_) {
    if (h.flags & kDead) {
      Release(h.id);
      continue;
    }
    slots_[h.id].pos = uint32_t(run_.size());
    run_.push_back(h);
  }
  pending_.clear();
  updating_ = false;
}

// Completes a live tween at once: the final value of its last loop, then its callbacks.
void TweenManager::Storage::Finish(uint32_t id) {
  Hot* h = &At(id);
  if (h->loops < 0 || TargetGone(*h)) return MarkDead(*h);  // nothing to complete
  if (!(h->flags & kStarted)) {
    bool ok = Start(*h);
    h = &At(id);  // a getter may have made tweens and moved the storage
    if (h->flags & kDead) return;
    if (!ok) return MarkDead(*h);
  }
  bool backward = h->flags & kBackward;
  if ((h->flags & kYoyo) && (h->loops - 1) % 2 == 1) backward = !backward;
  uint8_t flags = h->flags;
  MarkDead(*h);
  if (!Apply(*h, 1.0f, backward ? 0.0f : 1.0f)) return;  // its transform is gone
  if (flags & kHasUpdate) CallUpdate(id);
  if (flags & kHasComplete) CallComplete(id);
}

void TweenManager::Storage::KillOne(Hot& h, bool complete) {
  if (complete)
    Finish(h.id);
  else
    MarkDead(h);
}

void TweenManager::Storage::Kill(TweenHandle handle, bool complete) {
  if (Hot* h = Find(handle)) KillOne(*h, complete);
}

// Both lists are walked by index and sized once: completion callbacks may add tweens
// (which survive) and kill others (which are skipped).
int TweenManager::Storage::Kill(TweenTarget target, bool complete) {
  if (target.empty()) return 0;
  int killed = 0;
  auto sweep = [&](std::vector<Hot>& list) {
    for (size_t i = 0, n = list.size(); i < n; ++i) {
      Hot& h = list[i];
      if ((h.flags & kDead) || h.targetKey != target.key() || !(ColdOf(h.id).target == target))
        continue;
      ++killed;
      KillOne(h, complete);
    }
  };
  sweep(run_);
  sweep(pending_);
  return killed;
}

void TweenManager::Storage::KillAll(bool complete) {
  auto sweep = [&](std::vector<Hot>& list) {
    for (size_t i = 0, n = list.size(); i < n; ++i)
      if (!(list[i].flags & kDead)) KillOne(list[i], complete);
  };
  sweep(run_);
  sweep(pending_);
}

int TweenManager::Storage::ActiveCount(TweenTarget target) const {
  if (target.empty()) return 0;
  int count = 0;
  for (const auto* list : {&run_, &pending_})
    for (const Hot& h : *list)
      if (!(h.flags & kDead) && h.targetKey == target.key() && ColdOf(h.id).target == target)
        ++count;
  return count;
}

// --- TweenManager: the face; the work is the storage's.

TweenManager::TweenManager(LogSink log) : s_(std::make_unique<Storage>(this, std::move(log))) {}
TweenManager::~TweenManager() = default;

void TweenManager::SetLogSink(LogSink log) {
  s_->log_ = std::move(log);
}
void TweenManager::SetRandom(RandomRange random) {
  s_->random_ = std::move(random);
}
void TweenManager::Seed(uint32_t seed) {
  s_->rng_.seed(seed);
}
void TweenManager::SetCapacity(int tweens) {
  s_->SetCapacity(tweens);
}
int TweenManager::capacity() const {
  return s_->capacity_;
}
uint64_t TweenManager::madeCount() const {
  return s_->made_;
}
void TweenManager::Update(float dt) {
  s_->Update(dt);
}

Tween TweenManager::To(float* value, float to, float duration) {
  return s_->To(value, to, duration);
}
Tween TweenManager::To(std::function<float()> get, std::function<void(float)> set, float to,
                       float duration) {
  return s_->To(std::move(get), std::move(set), to, duration);
}
Tween TweenManager::To(std::function<vec3()> get, std::function<void(vec3)> set, vec3 to,
                       float duration) {
  return s_->To(std::move(get), std::move(set), to, duration);
}
Tween TweenManager::Move(Transform& t, vec3 to, float duration) {
  return s_->Move(t, to, duration);
}
Tween TweenManager::LocalMove(Transform& t, vec3 to, float duration) {
  return s_->LocalMove(t, to, duration);
}
Tween TweenManager::MoveY(Transform& t, float y, float duration) {
  return s_->MoveY(t, y, duration);
}
Tween TweenManager::Scale(Transform& t, vec3 to, float duration) {
  return s_->Scale(t, to, duration);
}
Tween TweenManager::Rotate(Transform& t, vec3 euler, float duration) {
  return s_->Rotate(t, euler, duration);
}
Tween TweenManager::LocalRotate(Transform& t, vec3 euler, float duration) {
  return s_->LocalRotate(t, euler, duration);
}
Tween TweenManager::ShakePosition(Transform& t, float duration, vec3 strength, int vibrato,
                                  float randomness, bool snapping, bool fadeOut) {
  return s_->ShakePosition(t, duration, strength, vibrato, randomness, snapping, fadeOut);
}
Tween TweenManager::ShakeRotation(Transform& t, float duration, vec3 strength, int vibrato,
                                  float randomness, bool snapping, bool fadeOut) {
  return s_->ShakeRotation(t, duration, strength, vibrato, randomness, snapping, fadeOut);
}

bool TweenManager::IsActive(TweenHandle handle) const {
  return s_->IsActive(handle);
}
void TweenManager::Kill(TweenHandle handle, bool complete) {
  s_->Kill(handle, complete);
}
int TweenManager::Kill(TweenTarget target, bool complete) {
  return s_->Kill(target, complete);
}
void TweenManager::KillAll(bool complete) {
  s_->KillAll(complete);
}
int TweenManager::ActiveCount() const {
  return s_->alive_;
}
int TweenManager::ActiveCount(TweenTarget target) const {
  return s_->ActiveCount(target);
}

}  // namespace mp
