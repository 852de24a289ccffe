#include "game/props/props.h"

#include "game/props/scrPlayer.h"

namespace mp {

void RegisterPropsTypes() {
  Types().Add<scrPlayer>("scrPlayer");
}

}  // namespace mp
