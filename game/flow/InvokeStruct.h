// The level's timeline: InvokeStruct is one entry the level author sets in the game manager's
// InvokeList, due at a moment of game time; InvokeTypeEnum is its action. The list lives in
// the game manager and starts afresh with every load of the level.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/core/core.h"
#include "engine/tween/Ease.h"

namespace mp {

enum class InvokeTypeEnum {
  Enable = 0,
  Disable = 1,
  SetAnimationBool = 2,
  SetAnimationInt = 3,
  SetAnimationFloat = 4,
  SetAnimationTrigger = 5,
  ChangeText = 6,
  Teleport = 7,
  MoveToTarget = 8,
  ChangeRotation = 9,
  MoveWithWaypoints = 10,
  Timer = 11,
  Slider = 12,
  Win = 13,
  Lose = 14,
  ScaleTo = 15,
  StopSystem = 16,
  WaitFor = 17,
};
std::span<const char* const> EnumNames(InvokeTypeEnum);

// What a WaitFor entry waits for: the stick pushed the named way (half way or more), the
// magnet holding something, any points scored, or play begun (the stick shown).
enum class WaitConditionEnum {
  StickRight = 0,
  StickLeft = 1,
  StickUp = 2,
  StickDown = 3,
  Caught = 4,
  Scored = 5,
  Playing = 6,
};
std::span<const char* const> EnumNames(WaitConditionEnum);

struct InvokeStruct {
  std::string description;  // the author's label; never read by the game
  InvokeTypeEnum invokeType = InvokeTypeEnum::Enable;
  Ref<GameObject> subject;  // the object acted on (all but Win, Lose, StopSystem, WaitFor)
  float invokeTimer = 0;    // game time in seconds at which the entry is due
  float actionSpeed = 0;    // seconds of typing, moving, each waypoint leg, scaling; Slider: speed
  bool destroyOnFinish = false;  // Timer, Slider: destroy the subject when done
  Ref<Transform> target;         // MoveToTarget: where the subject goes
  bool dontLook = false;         // MoveToTarget: keep the subject's facing
  vec3 vec3Val{0};  // Teleport: world position; ChangeRotation: Euler degrees; ScaleTo: scale
  std::string animParameterName;
  bool animBoolValue = false;
  float animIntAndFloatValue = 0;          // SetAnimationInt truncates it toward zero
  bool isIncrease = false;                 // Timer: count up
  int startingValue = 0;                   // Timer
  int limit = 0;                           // Timer
  float sliderTargetValue = 0;             // Slider, in the slider's own units
  std::string newTextValue;                // ChangeText
  std::vector<vec3> waypoints;             // MoveWithWaypoints: world positions
  EaseType moveStyle = EaseType::OutQuad;  // MoveWithWaypoints: easing of each leg
  // WaitFor: once due, it holds back every entry after it until its condition holds or
  // waitTimeOut seconds have passed (0: no time-out); the entries after it then run late by
  // the time it waited.
  WaitConditionEnum waitCondition = WaitConditionEnum::StickRight;
  float waitTimeOut = 0;
  bool isTriggered = false;  // the entry has fired (an entry stored with it set never fires)

  void VisitFields(FieldVisitor& v);
};

}  // namespace mp
