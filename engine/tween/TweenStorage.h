// The tween engine's storage, behind TweenManager (TweenManager.h is the face callers use):
// the per-frame fields of every live tween packed in update order (Hot), the rest by id in
// chunks that never move (Cold), and the slots that map a handle to both. Owned by its
// TweenManager; included by the tween engine's own sources only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/tween/TweenManager.h"

namespace mp {

struct TweenManager::Storage {
  using LogSink = TweenManager::LogSink;
  using RandomRange = TweenManager::RandomRange;

  Storage(TweenManager* owner, LogSink log);

  // TweenManager's operations, as documented there.
  void SetCapacity(int tweens);
  void Update(float dt);
  Tween To(float* value, float to, float duration);
  Tween To(std::function<float()> get, std::function<void(float)> set, float to, float duration);
  Tween To(std::function<vec3()> get, std::function<void(vec3)> set, vec3 to, float duration);
  Tween Move(Transform& transform, vec3 to, float duration);
  Tween LocalMove(Transform& transform, vec3 to, float duration);
  Tween MoveY(Transform& transform, float y, float duration);
  Tween Scale(Transform& transform, vec3 to, float duration);
  Tween Rotate(Transform& transform, vec3 eulerDegrees, float duration);
  Tween LocalRotate(Transform& transform, vec3 eulerDegrees, float duration);
  Tween ShakePosition(Transform& transform, float duration, vec3 strength, int vibrato,
                      float randomness, bool snapping, bool fadeOut);
  Tween ShakeRotation(Transform& transform, float duration, vec3 strength, int vibrato,
                      float randomness, bool snapping, bool fadeOut);
  bool IsActive(TweenHandle handle) const;
  void Kill(TweenHandle handle, bool complete);
  int Kill(TweenTarget target, bool complete);
  void KillAll(bool complete);
  int ActiveCount(TweenTarget target) const;

  enum class Kind : uint8_t {
    FloatPointer,
    FloatAccess,
    Vec3Access,
    Move,
    LocalMove,
    MoveY,
    Scale,
    Rotate,
    LocalRotate,
    ShakePosition,
    ShakeRotation,
  };
  enum Flag : uint8_t {
    kDead = 1,
    kStarted = 2,
    kHasUpdate = 4,
    kHasComplete = 8,
    kYoyo = 16,
    kBackward = 32,      // the current loop runs from the end value back to the start
    kObjectTarget = 64,  // dies with its target object
  };

  // What every frame touches, kept small and contiguous, in update order.
  struct Hot {
    float elapsed = 0;  // seconds into the current loop
    float duration = 0;
    float delay = 0;  // seconds still to wait
    float from = 0;   // float tweens and MoveY
    float to = 0;
    uint32_t id = 0;
    float* out = nullptr;  // FloatPointer only
    uint64_t targetKey = 0;
    int32_t loops = 1;  // loops left, this one included; -1 endless
    EaseType ease = EaseType::OutQuad;
    Kind kind = Kind::FloatPointer;
    uint8_t flags = 0;
  };

  // A shake is a run of straight legs between random offsets, one leg per 1/vibrato s.
  // The random numbers of a corner are drawn when the shake reaches its leg (the draws come
  // from a source others share, so their moment counts); the corner itself is worked out from
  // them only when the offset is needed, which for a rotation shake written over by a later
  // one of the same transform is never.
  struct ShakeDraw {
    float z = 0, a = 0;  // a random unit direction's height and angle
    float angle = 0;     // degrees of turn from the last direction; not drawn for the first
  };
  static constexpr int kShakeDraws = 16;  // corners kept unworked; more are worked out at once
  struct Shake {
    vec3 strength{0};
    float randomness = 90;
    int legs = 1;
    int leg = -1;           // the leg worked out; -1 before the first
    int drawnLeg = -1;      // the leg reached, its corner drawn; leg <= drawnLeg
    int drawCount = 0;      // corners drawn and not yet worked out, in draws
    bool drawnAny = false;  // a direction drawn since the (re)start
    vec3 legFrom{0}, legTo{0};
    vec3 lastDirection{0};
    bool snapping = false;
    bool fadeOut = true;
    ShakeDraw draws[kShakeDraws];
  };

  // Everything else, by tween id, in chunks that never move: callbacks may make tweens
  // while a reference to their own Cold is held. Release resets each field (add new ones
  // there too).
  struct Cold {
    TweenTarget target;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<vec3()> getVec3;
    std::function<void(vec3)> setVec3;
    Handle transform;
    vec3 from3{0}, to3{0};
    quat fromRotation{1, 0, 0, 0}, toRotation{1, 0, 0, 0};
    Shake shake;
  };

  struct Slot {
    uint32_t generation = 1;
    uint32_t pos = 0;  // index in run_, or in pending_ with kPending set
  };
  static constexpr uint32_t kPending = 0x80000000u;

  Tween Make(Kind kind, float duration, TweenTarget target);
  Tween MakeTransformTween(Kind kind, Transform& transform, float duration);
  Tween MakeShake(Kind kind, Transform& transform, float duration, vec3 strength, int vibrato,
                  float randomness, bool snapping, bool fadeOut);
  Hot* Find(TweenHandle handle);
  Cold& ColdOf(uint32_t id) { return cold_[id / kColdChunk][id % kColdChunk]; }
  const Cold& ColdOf(uint32_t id) const { return cold_[id / kColdChunk][id % kColdChunk]; }
  Hot& At(uint32_t id) {
    uint32_t p = slots_[id].pos;
    return (p & kPending) ? pending_[p & ~kPending] : run_[p];
  }

  // A rotation shake's turn for this frame, not yet written: a later shake of the same
  // transform in the same walk writes over it (the shredder starts one a frame), so only the
  // last one is worked out and written. Written before any user code, start or other transform
  // tween runs, and at the end of the walk, so nobody sees the difference.
  struct DeferredTurn {
    Handle transform;
    Cold* shake = nullptr;  // its tween's; alive until the walk ends
    float t = 0;            // the shake's progress this frame
  };
  bool DeferShakeTurn(Hot& h, float t);
  void DeferTurn(Cold& c, float t);  // c's transform is alive
  // The common case of the shredder's shakes, kept small: a started rotation shake with no
  // update callback and no delay, that does not reach the end of its loop. False: not that case.
  bool StepShakeTurn(Hot& h, float dt);
  void WriteDeferredTurns();

  static bool StepPlainFloat(Hot& h, float dt);
  void Step(Hot& h, float dt);
  bool TargetGone(const Hot& h) const;
  static void SetTargetOf(Hot& h, Cold& c, TweenTarget target);
  bool Start(Hot& h);
  bool Apply(Hot& h, float t, float p);
  void Finish(uint32_t id);
  void KillOne(Hot& h, bool complete);
  void MarkDead(Hot& h);
  void Release(uint32_t id);
  void CallUpdate(uint32_t id);
  void CallComplete(uint32_t id);
  void CheckCapacity();
  float RandomIn(float lo, float hi);

  // Transform tweens, in TransformTweens.cpp.
  static bool IsTransformKind(Kind kind) { return kind >= Kind::Move; }
  bool StartTransform(Hot& h, Cold& c);
  bool ApplyTransform(Hot& h, Cold& c, float t, float e);
  static void RestartShake(Shake& s);
  vec3 ShakeOffset(Shake& s, float t);
  void DrawShakeLegs(Shake& s, float t);               // reaches t's leg, drawing its corners
  static void WorkOutShakeLegs(Shake& s);              // works out the corners drawn
  static vec3 ShakeOffsetAt(const Shake& s, float t);  // the legs worked out up to t's
  static vec3 ShakeDirection(Shake& s, const ShakeDraw& d);

  std::vector<Hot> run_;
  std::vector<Hot> pending_;            // made inside callbacks; join run_ after the update
  std::vector<DeferredTurn> deferred_;  // at most kDeferredTurns
  static constexpr size_t kDeferredTurns = 8;
  std::vector<Slot> slots_;
  static constexpr uint32_t kColdChunk = 256;
  std::vector<std::unique_ptr<Cold[]>> cold_;
  std::vector<uint32_t> free_;
  int alive_ = 0;
  uint64_t made_ = 0;
  int capacity_ = 256;
  bool warned_ = false;
  bool updating_ = false;
  LogSink log_;
  RandomRange random_;
  std::mt19937 rng_{12345};
  TweenManager* owner;  // for the Tween values handed out
};

}  // namespace mp
