// The game manager's six upgrade effects: each changes its value and carries the change to
// what shows or uses it (gas bar, multiplier display, magnet and wave effect, crane reach,
// magnet power). A fresh purchase and a replayed stored level run the same steps.
#include <algorithm>

#include "engine/tween/tween.h"
#include "game/common/Numbers.h"
#include "game/crane/scrMagnet.h"
#include "game/crane/scrMagnetController.h"
#include "game/flow/scrGameManager.h"
#include "game/ui/scrCanvasManager.h"

namespace mp {

void scrGameManager::GetMoneyMultiplier(float _value) {
  moneyMultiplier += _value;
  // FirstFrameScene hides the device, so it first appears with a multiplier purchase.
  if (moneyMultiplierDevice) moneyMultiplierDevice->SetActive(true);
  if (moneyDisplayerDeviceText)
    moneyDisplayerDeviceText->SetText(PlainNumber(moneyMultiplier) + "X");
}

void scrGameManager::GetBonusGas(float _bonus) {
  if (!IsFiniteCredit(currentGas, _bonus, "gas")) return;
  // Gas beyond the tank is lost: 80 plus 50 in a tank of 100 gives 100. The inner max keeps the
  // upper bound from falling below 0, which std::clamp does not allow.
  currentGas = std::clamp(currentGas + _bonus, 0.0f, std::max(maxFuelLevel, 0.0f));
  scrCanvasManager* hud = scrCanvasManager::manager.get();
  if (!hud || !hud->gasBar) return;
  Ref<Slider> bar = hud->gasBar;
  Tweens()
      .To([bar] { return bar ? bar->value : 0.0f; },
          [bar](float v) {
            if (bar) bar->SetValue(v);
          },
          currentGas, 0.3f)
      .SetTarget(*bar);
}

void scrGameManager::GetGasTank(float _bonus) {
  if (!IsFiniteCredit(maxFuelLevel, _bonus, "gas tank")) return;
  // Only the tank grows: 80 of 100 becomes 80 of 120.
  maxFuelLevel += _bonus;
  scrCanvasManager* hud = scrCanvasManager::manager.get();
  if (hud && hud->gasBar) hud->gasBar->SetMaxValue(maxFuelLevel);
}

void scrGameManager::GetBonusSizeScale(float _newScale, float _rayScale) {
  // Purchases add up to a cap: 2.4 plus 0.3 stays at 2.5. The sizes below are computed from the
  // recorded starting scales, so repeated calls do not compound.
  magnetScale = std::clamp(magnetScale + _newScale, 0.0f, 2.5f);
  if (magnet)
    magnet->transform().SetLocalScale({magnetStartingScale.x * magnetScale, magnetStartingScale.y,
                                       magnetStartingScale.z * magnetScale});
  if (waveEffect) {
    waveEffect->SetLocalScale(waveEffectStartingScale * magnetScale);
    vec3 p = waveEffect->localPosition();
    // The rise is added per call, so replaying five levels lifts the effect by 0.2.
    waveEffect->SetLocalPosition({p.x, p.y + 0.04f, p.z});
  }
  if (magnetController) magnetController->GetPowerScale(_rayScale);
}

void scrGameManager::GetBonusLengthScale(float _newScale) {
  if (pufEffectLengthUpgrade) pufEffectLengthUpgrade->Play();
  // Assigned, not added, so in a replay the last call decides.
  LengthScale = _newScale;
  if (!magnetController) return;
  float arm = std::clamp(_newScale, 0.0f, 1.0f);
  magnetController->armExtensionLimit = arm;
  // Reach beyond 1 goes to the hand: 1.6 gives arm 1 and hand 0.6, while 0.7 leaves the hand's
  // limit as it was.
  if (_newScale - arm > 0)
    magnetController->handExtensionLimit = std::clamp(_newScale - arm, 0.0f, 1.0f);
  magnetController->UpgradeAnimation(0.1f);
}

void scrGameManager::GetBonusPower(float _power, float _penalty) {
  if (pufEffectPowerUpgrade) pufEffectPowerUpgrade->Play();
  power += _power;
  if (magnet) magnet->power = power;
  // If the penalty is refused, the power gained above still stands.
  if (IsFiniteCredit(gasSpendingSpeed, _penalty, "gas use")) gasSpendingSpeed += _penalty;
}

}  // namespace mp
