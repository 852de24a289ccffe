// scrMoneyPoolSystem: the level's pool of coins, made by the game manager's deferred start.
// Stand-in: only the set-up call; the shredder work fills in the pool itself.
#pragma once

#include "engine/core/core.h"
#include "game/shredder/scrMoney.h"

namespace mp {

class scrMoneyPoolSystem : public Behaviour {
 public:
  // Stand-in, filled in by the shredder work: fills the pool with `_count` copies.
  void Setup(Ref<scrMoney> /*_coinTemplate*/, int /*_count*/) {}
};

}  // namespace mp
