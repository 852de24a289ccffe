// The level's end events: EventStruct is one entry of the game manager's EventList, a set of
// objects shown or hidden when the level is won, lost, or either. TriggerCondition is also
// the type of the game manager's currentCondition (onEnd while the level is played).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/core/core.h"

namespace mp {

enum class TriggerCondition { onWin = 0, onLose = 1, onEnd = 2 };
std::span<const char* const> EnumNames(TriggerCondition);

enum class TriggerEvent { Enable = 0, Disable = 1 };
std::span<const char* const> EnumNames(TriggerEvent);

struct EventStruct {
  std::string description;  // the author's label; never read by the game
  std::vector<Ref<GameObject>> subjects;
  TriggerCondition triggerCondition = TriggerCondition::onWin;
  TriggerEvent triggerEvent = TriggerEvent::Enable;

  void VisitFields(FieldVisitor& v) {
    v("description", description);
    v("subjects", subjects);
    v("triggerCondition", triggerCondition);
    v("triggerEvent", triggerEvent);
  }
};

}  // namespace mp
