#include "game/Register.h"

namespace mp::game {

void RegisterGameTypes() {}

}  // namespace mp::game
