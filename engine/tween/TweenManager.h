// TweenManager: the tween engine's public face. It owns every tween and advances them all
// once per frame (the World's tween phase); callers keep TweenHandles, which read as dead
// once a tween completes or is killed. Transform tweens name their transform by handle and
// die quietly with it. Eases live in Ease.h.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Ease.h"

namespace mp {

class Transform;
class TweenManager;

// What a tween drives, for killing and counting by target: an engine object (named by its
// handle, so it is the same key whether given as object, pointer or handle) or any other
// address (a plain float). An empty target matches nothing. A tween whose target is an
// engine object dies quietly, without callbacks, once that object is destroyed.
class TweenTarget {
 public:
  TweenTarget() = default;
  TweenTarget(std::nullptr_t) {}
  TweenTarget(Handle handle) : key_(handle.Key()), kind_(handle ? Kind::Object : Kind::None) {}
  TweenTarget(const Object& object) : TweenTarget(object.handle()) {}
  TweenTarget(const Object* object) : TweenTarget(object ? object->handle() : Handle{}) {}
  // Any address that is not an engine object; the type must be complete so that an object
  // passed by pointer can never fall in here by mistake.
  template <class T>
  requires(!std::is_base_of_v<Object, std::remove_cv_t<T>>) TweenTarget(const T* address)
      : key_(reinterpret_cast<uintptr_t>(address)), kind_(address ? Kind::Address : Kind::None) {}

  uint64_t key() const { return key_; }
  bool empty() const { return kind_ == Kind::None; }
  bool isObject() const { return kind_ == Kind::Object; }
  // The object's handle, for an object target.
  Handle handle() const { return isObject() ? Handle::FromKey(key_) : Handle{}; }
  bool operator==(const TweenTarget&) const = default;

 private:
  enum class Kind : uint8_t { None, Object, Address };
  uint64_t key_ = 0;
  Kind kind_ = Kind::None;
};

// Names one tween; reads as dead (TweenManager::IsActive false) once it ends. Zero is null.
struct TweenHandle {
  uint32_t index = 0;
  uint32_t generation = 0;

  explicit operator bool() const { return generation != 0; }
  bool operator==(const TweenHandle&) const = default;
};

enum class LoopType : uint8_t {
  Restart,  // every loop runs from the start value to the end value
  Yoyo,     // the second, fourth, ... loops run back from the end value to the start
};

// A tween as just made, for setting it up in a chain:
//   tweens.Move(t, to, 0.5f).SetEase(EaseType::OutBack).OnComplete([&] { ... });
// A light value (manager + handle): keep it or its handle; calls on a dead tween do nothing.
class Tween {
 public:
  Tween() = default;

  Tween& SetEase(EaseType ease);
  // count loops in all (1 = play once); -1 loops endlessly (never completes on its own).
  Tween& SetLoops(int count, LoopType type = LoopType::Restart);
  // Seconds of frame time to wait before the first update.
  Tween& SetDelay(float seconds);
  // Replaces the target the tween is killed and counted by; with an engine object as the
  // target, the tween also dies with it (give a slider's value tween its slider).
  Tween& SetTarget(TweenTarget target);
  // Runs after every update of the value, the completing one included.
  Tween& OnUpdate(std::function<void()> callback);
  // Runs once, after the last loop's final update (or when killed with complete = true).
  Tween& OnComplete(std::function<void()> callback);

  TweenHandle handle() const { return handle_; }
  operator TweenHandle() const { return handle_; }
  bool IsActive() const;
  void Kill(bool complete = false);

 private:
  friend class TweenManager;
  Tween(TweenManager* manager, TweenHandle handle) : manager_(manager), handle_(handle) {}
  TweenManager* manager_ = nullptr;
  TweenHandle handle_;
};

// Durations and delays are seconds of frame time (the World's scaled deltaTime).
class TweenManager {
 public:
  using LogSink = std::function<void(const std::string&)>;
  // A float in [lo, hi]; lets the World's Random drive the shakes.
  using RandomRange = std::function<float(float lo, float hi)>;

  // Without a sink, warnings go to the current World's log (or stderr).
  explicit TweenManager(LogSink log = {});
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  void SetLogSink(LogSink log);
  void SetRandom(RandomRange random);
  // Seeds the manager's own generator (used when no RandomRange is set).
  void Seed(uint32_t seed);

  // Reserves room for this many live tweens; beyond it the manager grows and warns once.
  void SetCapacity(int tweens);
  int capacity() const;

  // Advances every tween by dt seconds and runs their callbacks. Tweens made inside those
  // callbacks start with the next call.
  void Update(float dt);

  // --- value tweens; the start value is read on the first update, `to` is fixed now.
  // Drives *value (which must outlive the tween or be killed first); target: the address.
  Tween To(float* value, float to, float duration);
  // Through a getter and a setter; no target unless one is set.
  Tween To(std::function<float()> get, std::function<void(float)> set, float to, float duration);
  Tween To(std::function<vec3()> get, std::function<void(vec3)> set, vec3 to, float duration);

  // --- transform tweens; target: the transform. Positions in world units, angles in degrees.
  Tween Move(Transform& transform, vec3 to, float duration);       // world position
  Tween LocalMove(Transform& transform, vec3 to, float duration);  // local position
  Tween MoveY(Transform& transform, float y, float duration);      // world height only
  Tween Scale(Transform& transform, vec3 to, float duration);      // local scale
  // To the rotation of these Euler angles, along the shortest way.
  Tween Rotate(Transform& transform, vec3 eulerDegrees, float duration);       // world
  Tween LocalRotate(Transform& transform, vec3 eulerDegrees, float duration);  // local
  // Shakes of the local position (strength in units per axis) and the local rotation
  // (strength in degrees per axis). vibrato: shakes per second; randomness: the most, in
  // degrees, each new direction strays from the opposite of the last; snapping rounds
  // positions to whole units; fadeOut brings the strength down to 0 by the end. A shake
  // ends exactly where it started. Shakes run on plain time: SetEase does not bend them.
  Tween ShakePosition(Transform& transform, float duration, vec3 strength, int vibrato = 10,
                      float randomness = 90, bool snapping = false, bool fadeOut = true);
  Tween ShakeRotation(Transform& transform, float duration, vec3 strength, int vibrato = 10,
                      float randomness = 90, bool snapping = false, bool fadeOut = true);

  // --- state and killing. Completing jumps to the final value, runs the update callback,
  // then the completion callback; endless tweens are only killed. Safe inside callbacks.
  bool IsActive(TweenHandle handle) const;
  void Kill(TweenHandle handle, bool complete = false);
  // Kills every tween of the target; returns how many.
  int Kill(TweenTarget target, bool complete = false);
  void KillAll(bool complete = false);
  int ActiveCount() const;
  int ActiveCount(TweenTarget target) const;
  // Tweens made since the manager was, for benchmarks telling a steady frame from an eventful one.
  uint64_t madeCount() const;

 private:
  friend class Tween;
  // The tweens themselves, laid out for the per-frame walk (TweenStorage.h, the tween
  // engine's own); the manager owns it.
  struct Storage;
  std::unique_ptr<Storage> s_;
};

}  // namespace mp
