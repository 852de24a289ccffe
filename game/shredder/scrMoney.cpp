#include "game/shredder/scrMoney.h"

#include "game/shredder/scrHole.h"

namespace mp {

void scrMoney::Setup(float _timer) {
  cooldown = _timer;
  isGivedMoney = true;
}

void scrMoney::OnUpdate() {
  if (cooldown > 0) {
    cooldown -= world().time.deltaTime;
    return;
  }
  // One count per arming: a coin re-armed in flight still reports once.
  if (isGivedMoney) {
    isGivedMoney = false;
    if (scrHole::currentHole) scrHole::currentHole->GetMoney();
  }
  gameObject().SetActive(false);
}

}  // namespace mp
