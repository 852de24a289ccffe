// The timeline scan and its actions; see TimelineRunner.h.
#include "game/flow/TimelineRunner.h"

#include <cmath>
#include <string>

#include "engine/tween/tween.h"
#include "game/common/Numbers.h"
#include "game/flow/scrGameManager.h"
#include "game/flow/scrMoveWithWaypoints.h"
#include "game/flow/scrSlider.h"
#include "game/flow/scrTimer.h"

namespace mp {

// One pass in list order. A pending StopSystem, and a WaitFor until it is over, hold back
// every entry after it.
void TimelineRunner::Scan() {
  // Goes by index because a finished wait must reach the entries after it and the log lines name
  // an entry by its position.
  for (size_t i = 0; i < gm_.InvokeList.size(); ++i) {
    InvokeStruct& entry = gm_.InvokeList[i];
    if (entry.isTriggered) continue;
    bool isStop = entry.invokeType == InvokeTypeEnum::StopSystem;
    bool isWait = entry.invokeType == InvokeTypeEnum::WaitFor;
    if (entry.invokeTimer > gm_.currentGameTime) {
      // A stop or wait that is not yet due ends the pass, while any other entry that is not due is
      // merely passed over. Between two such gates the entries therefore need not be sorted by
      // time.
      if (isStop || isWait) return;
      continue;
    }
    if (isWait) {
      // The wait stays unmarked until it is over, so the next scan comes back to it and asks
      // again.
      if (!gm_.IsWaitOver(entry)) return;
      entry.isTriggered = true;
      // Time lost to the wait, counted from when it was due: a wait due at 10 that ends at 13
      // gives 3, and a later entry set for 12 moves to 15. This keeps the spacing the author laid
      // out.
      float late = gm_.currentGameTime - entry.invokeTimer;
      for (size_t j = i + 1; j < gm_.InvokeList.size(); ++j)
        if (!gm_.InvokeList[j].isTriggered) gm_.InvokeList[j].invokeTimer += late;
      // The pass goes on with the shifted times, so later entries are judged by them at once.
      continue;
    }
    // Marked before the action runs, so an entry skipped for a missing subject is logged once and
    // not tried again at each scan.
    entry.isTriggered = true;
    if (isStop) {
      // The scan does not read this flag itself. The stop entry is now marked and would be passed
      // over by another scan, so it is the flag that tells the manager's code the timeline is
      // halted.
      gm_.isInvokeSystemStopped = true;
      return;
    }
    RunAction(entry, i);  // no action changes the list, so `entry` stays valid
  }
}

void TimelineRunner::Skip(const InvokeStruct& entry, size_t index, const char* why) {
  // The type indexes the name table directly, so it must be a valid enumerator; RunAction rejects
  // other values before anything here can be called.
  std::string type = EnumNames(entry.invokeType)[size_t(entry.invokeType)];
  LogLine("InvokeList[" + std::to_string(index) + "] \"" + entry.description + "\" " + type + ": " +
          why + "; skipped");
}

bool TimelineRunner::NeedSubject(const InvokeStruct& entry, size_t index) {
  if (entry.subject) return true;
  Skip(entry, index, "no subject");
  return false;
}

Animator* TimelineRunner::NeedAnimator(const InvokeStruct& entry, size_t index) {
  // A missing subject is logged by this call and a missing Animator below, so each failure gives
  // one line with its own reason and the caller only has to test for null.
  if (!NeedSubject(entry, index)) return nullptr;
  Animator* anim = entry.subject->GetComponent<Animator>();
  if (!anim) Skip(entry, index, "subject has no Animator");
  return anim;
}

void TimelineRunner::RunAction(InvokeStruct& e, size_t index) {
  using T = InvokeTypeEnum;
  int type = int(e.invokeType);
  // Has to come before the switches, since the skip messages look up the type's name by its value.
  if (type < 0 || type > int(T::WaitFor)) {
    LogLine("InvokeList[" + std::to_string(index) + "]: unknown action " + std::to_string(type) +
            "; skipped");
    return;
  }
  // The first switch finishes the actions that need no subject or need an Animator on it; the rest
  // fall out through default to the shared subject check.
  switch (e.invokeType) {
    case T::Win:
      gm_.Win();
      return;
    case T::Lose:
      gm_.Lose();
      return;
    case T::WaitFor:  // run by the scan itself
    case T::StopSystem:
      return;  // handled by the scan
    case T::SetAnimationBool:
      if (Animator* a = NeedAnimator(e, index))
        gm_.AnimationSetBool(a, e.animParameterName, e.animBoolValue);
      return;
    case T::SetAnimationInt:
      if (Animator* a = NeedAnimator(e, index))
        gm_.AnimationSetInt(a, e.animParameterName, TruncateToInt(e.animIntAndFloatValue));
      return;
    case T::SetAnimationFloat:
      if (Animator* a = NeedAnimator(e, index))
        gm_.AnimationSetFloat(a, e.animParameterName, e.animIntAndFloatValue);
      return;
    case T::SetAnimationTrigger:
      if (Animator* a = NeedAnimator(e, index)) gm_.AnimationTrigger(a, e.animParameterName);
      return;
    default:
      break;
  }
  if (!NeedSubject(e, index)) return;
  GameObject* subject = e.subject.get();
  switch (e.invokeType) {
    case T::Enable:
      gm_.EnableDisableObject(subject, true);
      break;
    case T::Disable:
      gm_.EnableDisableObject(subject, false);
      break;
    case T::ChangeText:
      gm_.ChangeString(subject->GetComponent<Text>(), e.newTextValue, e.actionSpeed);
      break;
    case T::Teleport:
      gm_.MoveToPosition(subject, e.vec3Val);
      break;
    case T::MoveToTarget: {
      if (!e.target) {
        Skip(e, index, "no target");
        break;
      }
      Transform& t = subject->transform();
      // The target's position is read once, when the entry fires, so the subject does not follow a
      // target that moves afterwards.
      vec3 to = e.target->position();
      if (!e.dontLook) {
        // Using the subject's own height makes the direction level, so the subject turns about the
        // vertical axis only: a target straight along +x gives atan2(1, 0) = 90 degrees, one along
        // +z gives 0.
        vec3 look = vec3(to.x, t.position().y, to.z) - t.position();
        // Facing a point straight above or below (or at) the subject keeps its facing.
        if (look.x != 0 || look.z != 0)
          t.SetRotation(EulerToQuat({0, glm::degrees(std::atan2(look.x, look.z)), 0}));
      }
      Tweens().Move(t, to, e.actionSpeed).SetEase(EaseType::Linear);
      break;
    }
    case T::ChangeRotation:
      gm_.ChangeRotation(subject, EulerToQuat(e.vec3Val));
      break;
    case T::MoveWithWaypoints: {
      // An earlier mover is told to remove itself first, so that two of them do not drive the same
      // subject.
      if (auto* old = subject->GetComponent<scrMoveWithWaypoints>()) old->RemoveThis();
      auto& mover = subject->AddComponent<scrMoveWithWaypoints>();
      mover.Setup(e.waypoints, e.actionSpeed, e.moveStyle);
      break;
    }
    case T::Timer: {
      auto* timer = subject->GetComponent<scrTimer>();
      // A timer already on the subject is set up again with the new values instead of being joined
      // by a second one.
      if (!timer) timer = &subject->AddComponent<scrTimer>();
      timer->Setup(e.isIncrease, float(e.limit), float(e.startingValue), e.destroyOnFinish);
      break;
    }
    case T::Slider: {
      // A slider already there is given its new target through Refresh; Setup is kept for one that
      // has just been added.
      if (auto* slider = subject->GetComponent<scrSlider>()) {
        slider->Refresh(e.sliderTargetValue, e.actionSpeed, e.destroyOnFinish);
      } else {
        subject->AddComponent<scrSlider>().Setup(e.sliderTargetValue, e.actionSpeed,
                                                 e.destroyOnFinish);
      }
      break;
    }
    case T::ScaleTo:
      Tweens().Scale(subject->transform(), e.vec3Val, e.actionSpeed);
      break;
    // Not reached: the range check and the first switch have dealt with every type that has no
    // case here.
    default:
      break;
  }
}

}  // namespace mp
