// The frame step (keys, shop refresh, video-mode buttons, game time, the ad timer) and the
// level timeline with its actions. An entry is marked fired before its action runs; an
// action whose subject, animator or target is missing logs one line naming the entry.
#include <cmath>
#include <string>

#include "engine/tween/tween.h"
#include "game/common/Numbers.h"
#include "game/crane/scrMagnet.h"
#include "game/crane/scrMagnetController.h"
#include "game/flow/scrGameManager.h"
#include "game/flow/scrMoveWithWaypoints.h"
#include "game/flow/scrSlider.h"
#include "game/flow/scrTimer.h"
#include "game/level/soPrefabDatabase.h"
#include "game/ui/scrCanvasManager.h"

namespace mp {

void scrGameManager::OnUpdate() {
  if (isLeavingForStoredLevel_) return;
  scrCanvasManager* hud = scrCanvasManager::manager.get();
  if (!hud) return;
  const Input& input = world().input;
  float dt = world().time.deltaTime;

  if (input.GetKeyDown(Key::E)) Restart();

  if (hud->OutGameUI && hud->OutGameUI->activeInHierarchy()) {
    if (handleUpgradeButtonDelay > 0) {
      handleUpgradeButtonDelay -= dt;
    } else {
      handleUpgradeButtonDelay = 0.3f;
      HandleUpgradeButtons();
    }
  }

  if (isVideoMode) {
    if (input.GetMouseButtonDown(0)) {
      if (prefabDatabase && prefabDatabase->videoUpgrade)
        prefabDatabase->videoUpgrade->Upgrade(true, false);
      else
        LogLine("scrGameManager: prefabDatabase.videoUpgrade is not set");
    }
    if (input.GetMouseButtonDown(1)) {
      if (magnetController && magnetController->joystick) {
        if (Transform* parent = magnetController->joystick->transform().parent())
          parent->gameObject().SetActive(true);
      }
      hud->isPlayButtonPressed = true;
      PlayButtonVideoMode();
      isVideoMode = false;
    }
  }

  currentGameTime += dt;
  adTimer += dt;

  if (isInvokeSystemStopped) return;
  if (input.GetKeyDown(Key::Space) && magnet) magnet->DropWithRigidbody(rigidbodyEndPower);
  ScanTimeline();
}

// One pass in list order. A pending StopSystem, and a WaitFor until it is over, hold back
// every entry after it.
void scrGameManager::ScanTimeline() {
  for (size_t i = 0; i < InvokeList.size(); ++i) {
    InvokeStruct& entry = InvokeList[i];
    if (entry.isTriggered) continue;
    bool isStop = entry.invokeType == InvokeTypeEnum::StopSystem;
    bool isWait = entry.invokeType == InvokeTypeEnum::WaitFor;
    if (entry.invokeTimer > currentGameTime) {
      if (isStop || isWait) return;
      continue;
    }
    if (isWait) {
      if (!IsWaitOver(entry)) return;
      entry.isTriggered = true;
      float late = currentGameTime - entry.invokeTimer;
      for (size_t j = i + 1; j < InvokeList.size(); ++j)
        if (!InvokeList[j].isTriggered) InvokeList[j].invokeTimer += late;
      continue;
    }
    entry.isTriggered = true;
    if (isStop) {
      isInvokeSystemStopped = true;
      return;
    }
    RunAction(entry, i);  // no action changes InvokeList, so `entry` stays valid
  }
}

bool scrGameManager::IsWaitOver(const InvokeStruct& entry) const {
  if (entry.waitTimeOut > 0 && currentGameTime - entry.invokeTimer >= entry.waitTimeOut)
    return true;
  using W = WaitConditionEnum;
  switch (entry.waitCondition) {
    case W::Caught:
      return magnet && !magnet->junks.empty();
    case W::Scored:
      return currentPoint > 0;
    default:
      break;
  }
  const Joystick* stick = magnetController ? magnetController->joystick.get() : nullptr;
  if (!stick) stick = world().FindObjectOfType<Joystick>();
  if (!stick) return false;
  constexpr float kPushed = 0.5f;
  switch (entry.waitCondition) {
    case W::Playing:
      return stick->gameObject().activeInHierarchy();
    case W::StickRight:
      return stick->Horizontal() >= kPushed;
    case W::StickLeft:
      return stick->Horizontal() <= -kPushed;
    case W::StickUp:
      return stick->Vertical() >= kPushed;
    case W::StickDown:
      return stick->Vertical() <= -kPushed;
    default:
      return false;
  }
}

void scrGameManager::Skip(const InvokeStruct& entry, size_t index, const char* why) {
  std::string type = EnumNames(entry.invokeType)[size_t(entry.invokeType)];
  LogLine("InvokeList[" + std::to_string(index) + "] \"" + entry.description + "\" " + type + ": " +
          why + "; skipped");
}

bool scrGameManager::NeedSubject(const InvokeStruct& entry, size_t index) {
  if (entry.subject) return true;
  Skip(entry, index, "no subject");
  return false;
}

Animator* scrGameManager::NeedAnimator(const InvokeStruct& entry, size_t index) {
  if (!NeedSubject(entry, index)) return nullptr;
  Animator* anim = entry.subject->GetComponent<Animator>();
  if (!anim) Skip(entry, index, "subject has no Animator");
  return anim;
}

void scrGameManager::RunAction(InvokeStruct& e, size_t index) {
  using T = InvokeTypeEnum;
  int type = int(e.invokeType);
  if (type < 0 || type > int(T::WaitFor)) {
    LogLine("InvokeList[" + std::to_string(index) + "]: unknown action " + std::to_string(type) +
            "; skipped");
    return;
  }
  switch (e.invokeType) {
    case T::Win:
      Win();
      return;
    case T::Lose:
      Lose();
      return;
    case T::WaitFor:  // run by the scan itself
    case T::StopSystem:
      return;  // handled by the scan
    case T::SetAnimationBool:
      if (Animator* a = NeedAnimator(e, index))
        AnimationSetBool(a, e.animParameterName, e.animBoolValue);
      return;
    case T::SetAnimationInt:
      if (Animator* a = NeedAnimator(e, index))
        AnimationSetInt(a, e.animParameterName, TruncateToInt(e.animIntAndFloatValue));
      return;
    case T::SetAnimationFloat:
      if (Animator* a = NeedAnimator(e, index))
        AnimationSetFloat(a, e.animParameterName, e.animIntAndFloatValue);
      return;
    case T::SetAnimationTrigger:
      if (Animator* a = NeedAnimator(e, index)) AnimationTrigger(a, e.animParameterName);
      return;
    default:
      break;
  }
  if (!NeedSubject(e, index)) return;
  GameObject* subject = e.subject.get();
  switch (e.invokeType) {
    case T::Enable:
      EnableDisableObject(subject, true);
      break;
    case T::Disable:
      EnableDisableObject(subject, false);
      break;
    case T::ChangeText:
      ChangeString(subject->GetComponent<Text>(), e.newTextValue, e.actionSpeed);
      break;
    case T::Teleport:
      MoveToPosition(subject, e.vec3Val);
      break;
    case T::MoveToTarget: {
      if (!e.target) {
        Skip(e, index, "no target");
        break;
      }
      Transform& t = subject->transform();
      vec3 to = e.target->position();
      if (!e.dontLook) {
        vec3 look = vec3(to.x, t.position().y, to.z) - t.position();
        // Facing a point straight above or below (or at) the subject keeps its facing.
        if (look.x != 0 || look.z != 0)
          t.SetRotation(EulerToQuat({0, glm::degrees(std::atan2(look.x, look.z)), 0}));
      }
      Tweens().Move(t, to, e.actionSpeed).SetEase(EaseType::Linear);
      break;
    }
    case T::ChangeRotation:
      ChangeRotation(subject, EulerToQuat(e.vec3Val));
      break;
    case T::MoveWithWaypoints: {
      if (auto* old = subject->GetComponent<scrMoveWithWaypoints>()) old->RemoveThis();
      auto& mover = subject->AddComponent<scrMoveWithWaypoints>();
      mover.Setup(e.waypoints, e.actionSpeed, e.moveStyle);
      break;
    }
    case T::Timer: {
      auto* timer = subject->GetComponent<scrTimer>();
      if (!timer) timer = &subject->AddComponent<scrTimer>();
      timer->Setup(e.isIncrease, float(e.limit), float(e.startingValue), e.destroyOnFinish);
      break;
    }
    case T::Slider: {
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
    default:
      break;
  }
}

// ------------------------------------------------------------------ action operations

void scrGameManager::EnableDisableObject(GameObject* _subject, bool _val) {
  if (_subject) _subject->SetActive(_val);
}

void scrGameManager::AnimationSetBool(Animator* _anim, const std::string& _valName, bool _val) {
  if (_anim) _anim->SetBool(_valName, _val);
}

void scrGameManager::AnimationSetInt(Animator* _anim, const std::string& _valName, int _val) {
  if (_anim) _anim->SetInteger(_valName, _val);
}

void scrGameManager::AnimationSetFloat(Animator* _anim, const std::string& _valName, float _val) {
  if (_anim) _anim->SetFloat(_valName, _val);
}

void scrGameManager::AnimationTrigger(Animator* _anim, const std::string& _valName) {
  if (_anim) _anim->SetTrigger(_valName);
}

void scrGameManager::MoveToPosition(GameObject* _subject, vec3 _destination) {
  if (_subject) _subject->transform().SetPosition(_destination);
}

void scrGameManager::ChangeRotation(GameObject* _subject, quat _rotation) {
  if (_subject) _subject->transform().SetRotation(_rotation);
}

void scrGameManager::ChangeString(Text* _text, const std::string& _val, float _actionSpeed) {
  if (!_text) return;
  StartSequence(*this, ChangeStringEnumarator(_text, _val, _actionSpeed));
}

namespace {
// Byte offsets where each character of a UTF-8 text ends, so a typed prefix never splits one.
std::vector<size_t> CharacterEnds(const std::string& text) {
  std::vector<size_t> ends;
  for (size_t i = 0; i < text.size(); ++i) {
    bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
    if (i > 0 && !continuation) ends.push_back(i);
  }
  if (!text.empty()) ends.push_back(text.size());
  return ends;
}
}  // namespace

// Typing: the label empties, then gains one character per step; the full text stands after
// length + 1 steps and the sequence ends one step later.
Sequence scrGameManager::ChangeStringEnumarator(Ref<Text> _text, std::string _val,
                                                float _actionSpeed) {
  std::vector<size_t> ends = CharacterEnds(_val);
  if (ends.empty()) {
    // An empty text only empties the label: a step of actionSpeed / 0 would never end.
    if (_text) _text->SetText("");
    co_return;
  }
  float step = _actionSpeed / float(ends.size());
  if (!std::isfinite(step) || step < 0) step = 0;
  for (size_t i = 0; i <= ends.size(); ++i) {
    if (!_text) co_return;
    _text->SetText(i == 0 ? std::string() : _val.substr(0, ends[i - 1]));
    co_await WaitSeconds{step};
  }
}

}  // namespace mp
