// Timed sequences: coroutines whose body can `co_await WaitSeconds(s)` (game time),
// `co_await NextFrame()` and `co_await EndOfFrame()`. A sequence runs synchronously up to
// its first wait when started; the Sequences system (owned by the World) resumes it in
// phase 5 (seconds, next frame) or phase 8 (end of frame), always on a later frame than the
// one its wait began in (end of frame: the same frame). A sequence belongs to a behaviour
// and ends with it (or when its object is hidden); one started on a hidden object does not
// run. Stopped from inside its own body (its handle stopped, its object hidden, its
// behaviour destroyed), it runs on to its next wait and ends there. Handles read as finished
// once it ends or is stopped. Coroutine frames come from pooled storage (BlockPool.h).
#pragma once

#include <exception>
#include <memory>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Portable.h"
#include "engine/core/World.h"

namespace mp {

class Sequence {
 public:
  struct promise_type;
  using handle_type = portable::coroutine_handle<promise_type>;

  enum class Wake { None, Seconds, NextFrame, EndOfFrame };

  struct promise_type {
    Wake wake = Wake::None;
    double due = 0;      // game time for Wake::Seconds
    int frameArmed = 0;  // the frame in which the wait began
    bool done = false;
    Sequence get_return_object() { return Sequence(handle_type::from_promise(*this)); }
    portable::suspend_always initial_suspend() noexcept { return {}; }
    portable::suspend_always final_suspend() noexcept {
      done = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
    // Frames come from the thread's pool of sequence frames (BlockPool.h).
    static void* operator new(std::size_t bytes) {
      return BlockPool::Take(ThreadPool<Sequence>(), bytes);
    }
    static void operator delete(void* frame, std::size_t bytes) noexcept {
      BlockPool::Give(ThreadPool<Sequence>(), frame, bytes);
    }
  };

  Sequence(Sequence&& other) noexcept : h_(other.h_) { other.h_ = {}; }
  Sequence& operator=(Sequence&& other) noexcept;
  Sequence(const Sequence&) = delete;
  ~Sequence();

  handle_type release() {
    auto h = h_;
    h_ = {};
    return h;
  }

 private:
  explicit Sequence(handle_type h) : h_(h) {}
  handle_type h_;
};

// Awaitables. Outside a sequence they mean nothing.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::handle_type h) const;
  void await_resume() const noexcept {}
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::handle_type h) const;
  void await_resume() const noexcept {}
};
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::handle_type h) const;
  void await_resume() const noexcept {}
};

// Names a running sequence; reads as not running once it ends or is stopped.
struct SequenceHandle {
  uint32_t id = 0;
  bool operator==(const SequenceHandle&) const = default;
  explicit operator bool() const { return id != 0; }
};

class Sequences final : public System {
 public:
  explicit Sequences(World& world);
  ~Sequences() override;

  // Starts `body` for `owner` and runs it up to its first wait.
  SequenceHandle Start(Component& owner, Sequence body);
  void Stop(SequenceHandle h);
  void StopAll(const Component& owner);
  bool IsRunning(SequenceHandle h) const;
  size_t runningCount() const;

  void OnScheduledPhase() override;
  void OnEndOfFrame() override;
  void OnComponentRemoved(Component& c) override { StopAll(c); }
  // Hiding an object ends its sequences, as it does in common engines.
  void OnActivityChanged(Component& c, bool active) override;

 private:
  struct Running {
    uint32_t id;
    Handle owner;
    Sequence::handle_type h;  // null once destroyed; the entry goes at the next sweep
    bool executing = false;   // its body is on the stack now: destroyed when it suspends
    bool stopped = false;
  };
  static constexpr size_t kNone = size_t(-1);
  size_t Find(uint32_t id) const;  // the place of a sequence not stopped, or kNone
  void StopEntry(size_t i);
  // Runs one sequence up to its next wait; destroys it there if it ended or was stopped.
  void Step(size_t i);
  // Drops stopped entries, when no body is running (entries keep their places until then).
  void Sweep();
  void Resume(bool endOfFrame);
  World& world_;
  std::vector<Running> running_;
  int depth_ = 0;  // bodies and resume passes on the stack
  uint32_t nextId_ = 1;
};

// The current world's sequences.
Sequences& SequenceSystem();

// Starts a sequence owned by `owner` (the usual call from a behaviour).
inline SequenceHandle StartSequence(Component& owner, Sequence body) {
  return SequenceSystem().Start(owner, std::move(body));
}
inline void StopSequence(SequenceHandle& h) {
  SequenceSystem().Stop(h);
  h = {};
}

}  // namespace mp
