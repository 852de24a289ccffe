// scrPlayer: a level's character that reacts to the end of the level; it publishes itself
// as the static `manager`. Stand-in: the hooks the level end calls; the props work fills in
// the animations.
#pragma once

#include "engine/core/core.h"

namespace mp {

class scrPlayer : public Behaviour {
 public:
  inline static Ref<scrPlayer> manager;  // the latest created

  void OnCreate() override { manager = this; }
  // Stand-ins, filled in by the props work.
  void Win() {}
  void Lose() {}
};

}  // namespace mp
