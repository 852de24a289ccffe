/*
 * Supplies the name tables for the enums of timeline entries and end events, and declares a
 * timeline entry's fields to the field visitor. A name's place in its table is the numeric value
 * of its enumerator, so the two orders must match. The unnamed enum parameter only selects the
 * overload by type; its value is not read. The tables are static, so the returned spans stay valid
 * after the call.
 */
#include "game/flow/EventStruct.h"
#include "game/flow/InvokeStruct.h"

namespace mp {

std::span<const char* const> EnumNames(InvokeTypeEnum) {
  static constexpr const char* names[] = {"Enable",
                                          "Disable",
                                          "SetAnimationBool",
                                          "SetAnimationInt",
                                          "SetAnimationFloat",
                                          "SetAnimationTrigger",
                                          "ChangeText",
                                          "Teleport",
                                          "MoveToTarget",
                                          "ChangeRotation",
                                          "MoveWithWaypoints",
                                          "Timer",
                                          "Slider",
                                          "Win",
                                          "Lose",
                                          "ScaleTo",
                                          "StopSystem",
                                          "WaitFor"};
  // Compares the table with the last enumerator: WaitFor is 17, so 18 names are needed. It catches
  // a missing or extra name but not two names in the wrong order, and an enumerator added after
  // WaitFor has to replace it here.
  static_assert(std::size(names) == size_t(InvokeTypeEnum::WaitFor) + 1,
                "one name for each InvokeTypeEnum");
  return names;
}

std::span<const char* const> EnumNames(WaitConditionEnum) {
  static constexpr const char* names[] = {"StickRight", "StickLeft", "StickUp", "StickDown",
                                          "Caught",     "Scored",    "Playing"};
  // Playing must stay the last enumerator for this to hold: its value 6 asks for seven names.
  static_assert(std::size(names) == size_t(WaitConditionEnum::Playing) + 1,
                "one name for each WaitConditionEnum");
  return names;
}

std::span<const char* const> EnumNames(TriggerCondition) {
  // These names begin in lower case, as the enumerators do, unlike those of the other tables here.
  static constexpr const char* names[] = {"onWin", "onLose", "onEnd"};
  static_assert(std::size(names) == size_t(TriggerCondition::onEnd) + 1,
                "one name for each TriggerCondition");
  return names;
}

std::span<const char* const> EnumNames(TriggerEvent) {
  static constexpr const char* names[] = {"Enable", "Disable"};
  // Disable is 1, so exactly two names pass.
  static_assert(std::size(names) == size_t(TriggerEvent::Disable) + 1,
                "one name for each TriggerEvent");
  return names;
}

// Each string is the name under which the visitor knows the field, so changing one cuts the field
// off from data written under the old name. A field added to InvokeStruct needs a line here, or
// the visitor will not see it.
void InvokeStruct::VisitFields(FieldVisitor& v) {
  v("description", description);
  v("invokeType", invokeType);
  v("subject", subject);
  v("invokeTimer", invokeTimer);
  v("actionSpeed", actionSpeed);
  v("destroyOnFinish", destroyOnFinish);
  v("target", target);
  v("dontLook", dontLook);
  v("vec3Val", vec3Val);
  v("animParameterName", animParameterName);
  v("animBoolValue", animBoolValue);
  v("animIntAndFloatValue", animIntAndFloatValue);
  v("isIncrease", isIncrease);
  v("startingValue", startingValue);
  v("limit", limit);
  v("sliderTargetValue", sliderTargetValue);
  v("newTextValue", newTextValue);
  v("waypoints", waypoints);
  v("moveStyle", moveStyle);
  v("waitCondition", waitCondition);
  v("waitTimeOut", waitTimeOut);
  // Visiting this flag lets an entry start out as already fired, in which case the timeline scan
  // passes over it.
  v("isTriggered", isTriggered);
}

}  // namespace mp
