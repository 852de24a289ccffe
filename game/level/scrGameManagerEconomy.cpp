// The game manager's points, money and gas as the level shows them: scores with their
// progress tween and win check, the money label, coins, the low-gas warning and loss, and the
// refill to continue. The arithmetic and the store writes are the economy ledger's.
#include <string>

#include "engine/Engine.h"
#include "engine/store/Store.h"
#include "engine/tween/tween.h"
#include "game/crane/scrMagnet.h"
#include "game/crane/scrMagnetController.h"
#include "game/economy/EconomyLedger.h"
#include "game/flow/scrGameManager.h"
#include "game/shredder/scrMoneyPoolSystem.h"
#include "game/shredder/scrShredderCanvas.h"
#include "game/ui/scrCanvasManager.h"

namespace mp {
namespace {

scrCanvasManager* Hud() {
  return scrCanvasManager::manager.get();
}

}  // namespace

// ------------------------------------------------------------------ scores

void scrGameManager::GetPoint(float _point, float _money) {
  Score(_point, _money);
}

void scrGameManager::GetPointFromDemolish(float _point, float _money) {
  Score(_point, _money);
}

void scrGameManager::Score(float _point, float _money) {
  if (isGameOver) return;
  EconomyLedger ledger(*this);
  ledger.AddPoints(_point);

  // Each score slides the bar toward its own target; earlier tweens keep running. The win
  // check reads the points when this tween ends and nothing else (Win ignores repeats).
  Ref<scrGameManager> self = this;
  Ref<Slider> bar = Hud() ? Hud()->progressBar : Ref<Slider>();
  Tween tween = Tweens().To([bar] { return bar ? bar->value : 0.0f; },
                            [bar](float v) {
                              if (bar) bar->SetValue(v);
                            },
                            currentPoint, 0.5f);
  if (bar)
    tween.SetTarget(*bar);
  else
    tween.SetTarget(*this);
  tween.OnComplete([self] {
    if (self && self->currentPoint >= self->pointRequiredForLevel) self->Win();
  });

  ledger.CreditScore(_money);
  DisplayMoney();
  if (!moneyExchange) CreateMoney();
}

bool scrGameManager::IsFiniteCredit(float total, float amount, const char* what) {
  return EconomyLedger(*this).IsFiniteCredit(total, amount, what);
}

void scrGameManager::CreateMoney() {
  if (!isGoldCoinSpawnOn) return;
  moneyTextSpawnRate += 1;
  if (moneyTextSpawnRate > 40 && isDebug) {
    if (scrShredderCanvas* canvas = scrShredderCanvas::manager.get())
      canvas->DelayedStart(float(world().random.Range(0, 2)));
    moneyTextSpawnRate = 0;
  }
  if (!moneyPool) return;
  scrMoney* coin = moneyPool->GetPooledObject().get();
  if (!coin) return;
  if (coinSpawnPoint) coin->transform().SetLocalPosition(coinSpawnPoint->position());
  coin->Setup(world().random.Range(3.0f, 6.0f));
  coin->gameObject().SetActive(true);
}

// ------------------------------------------------------------------ money

void scrGameManager::DisplayMoney() {
  scrCanvasManager* hud = Hud();
  if (!hud || !hud->moneyDisplayer) return;
  hud->moneyDisplayer->SetText(EconomyLedger(*this).MoneyLabel());
}

bool scrGameManager::IsHaveMoney(float _val) const {
  return _val <= currentMoney;
}

void scrGameManager::SpendMoney(float _cost) {
  EconomyLedger(*this).Spend(_cost);
  DisplayMoney();
}

// ------------------------------------------------------------------ gas

void scrGameManager::SpendGas() {
  EconomyLedger::GasLeft left = EconomyLedger(*this).BurnGas(world().time.deltaTime);
  scrCanvasManager* hud = Hud();
  if (left == EconomyLedger::GasLeft::Empty) {
    Lose();
  } else if (left == EconomyLedger::GasLeft::Low) {
    if (hud) hud->EnableLowGasWarning();
  }
  if (hud && hud->gasBar) hud->gasBar->SetValue(currentGas);
}

void scrGameManager::SpendGasOnMagnet(float /*_gasCost*/) {
  // Gas is burnt by time alone (SpendGas); an item's gas cost changes nothing.
}

void scrGameManager::FillTank() {
  EconomyLedger(*this).Refill();
  scrCanvasManager* hud = Hud();
  if (hud) {
    hud->DisableLowGasWarning();
    if (hud->gameOverPanel) hud->gameOverPanel->SetActive(false);
  }
  if (magnetController && magnetController->joystick)
    magnetController->joystick->gameObject().SetActive(true);
  isGameOver = false;
  if (magnetController) {
    magnetController->ContinueSetting();
    magnetController->SetEnabled(true);
  }
  if (magnet) magnet->SetEnabled(true);
  if (hud && hud->gasBar) hud->gasBar->SetValue(currentGas);
}

bool scrGameManager::IsFuelMax() const {
  return currentGas >= maxFuelLevel;
}

std::string scrGameManager::GetColouredString(const std::string& _val, vec4 _color) const {
  return EconomyLedger::ColouredString(_val, _color);
}

}  // namespace mp
