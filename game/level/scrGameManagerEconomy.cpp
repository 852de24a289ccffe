// The game manager's points, money and gas: scores with their progress tween and win check,
// money credits and spending (stored under "Money" after every change), the money label,
// coins, gas burning with the low-gas warning and loss, and the refill to continue.
#include <algorithm>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/Engine.h"
#include "engine/store/Store.h"
#include "engine/tween/tween.h"
#include "game/common/MoneyText.h"
#include "game/common/Numbers.h"
#include "game/crane/scrMagnet.h"
#include "game/crane/scrMagnetController.h"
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
  if (IsFiniteCredit(currentPoint, _point, "points")) currentPoint += _point;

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

  float credit =
      _money * 0.5f * gainingMoneyMultiplier * moneyMultiplier * float(gainingMoneyMultiplierBonus);
  if (IsFiniteCredit(currentMoney, credit, "money") &&
      IsFiniteCredit(gainedMoney, credit, "money")) {
    currentMoney += credit;
    gainedMoney += credit;
    Settings().SetFloat("Money", currentMoney);
  }
  DisplayMoney();
  if (!moneyExchange) CreateMoney();
}

bool scrGameManager::IsFiniteCredit(float total, float amount, const char* what) {
  if (std::isfinite(amount) && std::isfinite(total + amount)) return true;
  world().log.Write(fmt::format(
      "economy: refusing a {} credit of {} to {}: the result is not finite", what, amount, total));
  return false;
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
  float stored = Settings().GetFloat("Money", 0);
  if (stored > 1000)
    hud->moneyDisplayer->SetText(MoneyText(stored));
  else
    hud->moneyDisplayer->SetText("$" + std::to_string(TruncateToInt(currentMoney)));
}

bool scrGameManager::IsHaveMoney(float _val) const {
  return _val <= currentMoney;
}

void scrGameManager::SpendMoney(float _cost) {
  currentMoney -= std::fabs(_cost);
  if (!(currentMoney > 0)) currentMoney = 0;
  Settings().SetFloat("Money", currentMoney);
  DisplayMoney();
}

// ------------------------------------------------------------------ gas

void scrGameManager::SpendGas() {
  currentGas -= gasSpendingSpeed * world().time.deltaTime;
  scrCanvasManager* hud = Hud();
  if (currentGas <= 0) {
    currentGas = 0;
    Lose();
  } else if (currentGas <= 1.5f) {
    if (hud) hud->EnableLowGasWarning();
  }
  if (hud && hud->gasBar) hud->gasBar->SetValue(currentGas);
}

void scrGameManager::SpendGasOnMagnet(float /*_gasCost*/) {
  // Gas is burnt by time alone (SpendGas); an item's gas cost changes nothing.
}

void scrGameManager::FillTank() {
  currentGas = maxFuelLevel;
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
  // Channels outside 0..1 are held to a byte rather than wrapping.
  auto byte = [](float channel) { return std::clamp(TruncateToInt(channel * 255), 0, 255); };
  return fmt::format("<color=#{:02X}{:02X}{:02X}>{}</color>", byte(_color.r), byte(_color.g),
                     byte(_color.b), _val);
}

}  // namespace mp
