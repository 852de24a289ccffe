// TaskCompletion: a one-shot completion carrying a bool, completed by an outside service's
// hook and awaited by a timed sequence. Shared (std::shared_ptr) between the game manager
// that made it and the sequence waiting on it; the first result wins.
#pragma once

namespace mp {

class TaskCompletion {
 public:
  // Completes with `result`; false (and nothing changes) when it was already completed.
  bool TrySetResult(bool result) {
    if (completed_) return false;
    completed_ = true;
    result_ = result;
    return true;
  }
  bool isCompleted() const { return completed_; }
  bool result() const { return result_; }

 private:
  bool completed_ = false;
  bool result_ = false;
};

}  // namespace mp
