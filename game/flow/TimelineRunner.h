// TimelineRunner: plays a level's timeline, the game manager's InvokeList, against its game
// time. One scan per frame in list order: a due entry is marked fired before its action runs;
// a pending StopSystem, and a WaitFor until it is over, hold back every entry after it; an
// action whose subject, animator or target is missing logs one line naming the entry and is
// skipped. Made for one scan by the manager's frame step; the list, the game time and the
// stop switch stay the manager's fields (level files and probes name them).
#pragma once

#include <cstddef>

#include "engine/fx/Animator.h"
#include "game/flow/InvokeStruct.h"

namespace mp {

class scrGameManager;

class TimelineRunner {
 public:
  explicit TimelineRunner(scrGameManager& gm) : gm_(gm) {}

  // Fires every entry that is due this frame.
  void Scan();

 private:
  void RunAction(InvokeStruct& entry, size_t index);
  bool NeedSubject(const InvokeStruct& entry, size_t index);
  Animator* NeedAnimator(const InvokeStruct& entry, size_t index);
  void Skip(const InvokeStruct& entry, size_t index, const char* why);

  scrGameManager& gm_;
};

}  // namespace mp
