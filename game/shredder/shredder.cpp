#include "game/shredder/shredder.h"

#include "game/shredder/scrMoney.h"
#include "game/shredder/scrMoneyPoolSystem.h"

namespace mp {

void RegisterShredderTypes() {
  Types().Add<scrMoney>("scrMoney");
  Types().Add<scrMoneyPoolSystem>("scrMoneyPoolSystem");
}

}  // namespace mp
