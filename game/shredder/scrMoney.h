// scrMoney: one coin of the coin pool. Stand-in: the type the prefab database's coin template
// names; the shredder work fills in its lifetime and motion.
#pragma once

#include "engine/core/core.h"

namespace mp {

class scrMoney : public Behaviour {};

}  // namespace mp
