/*
 * Registers the shredder's component types by name, two of them with a named operation: GetMoney
 * on the hole and CreateText on the canvas, the name scrShredderCanvas::DelayedStart also passes
 * to Invoke.
 */
#include "game/shredder/shredder.h"

#include "game/shredder/scrHole.h"
#include "game/shredder/scrMoney.h"
#include "game/shredder/scrMoneyPoolSystem.h"
#include "game/shredder/scrScrapBarCreator.h"
#include "game/shredder/scrShredderCanvas.h"

namespace mp {

void RegisterShredderTypes() {
  Types().Add<scrMoney>("scrMoney");
  Types().Add<scrMoneyPoolSystem>("scrMoneyPoolSystem");
  Types().Add<scrHole>("scrHole").Operation("GetMoney", &scrHole::GetMoney);
  Types()
      .Add<scrShredderCanvas>("scrShredderCanvas")
      .Operation("CreateText", &scrShredderCanvas::CreateText);
  Types().Add<scrScrapBarCreator>("scrScrapBarCreator");
}

}  // namespace mp
