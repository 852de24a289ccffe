/*
 * Fills the type registry with the HUD's component classes, each under a string name. Methods that
 * interface buttons trigger are added as named operations on their class, so the registry can pair
 * a name with the member function to run.
 */
#include "game/ui/hud.h"

#include "game/ui/scrCanvasManager.h"
#include "game/ui/scrFeedback.h"
#include "game/ui/scrStickHint.h"
#include "game/ui/scrUpgradeButton.h"

namespace mp {

void RegisterHudTypes() {
  using C = scrCanvasManager;
  // The registry receives the string, not the C++ identifier, so a method can be renamed in code
  // while its key stays the same.
  Types()
      .Add<C>("scrCanvasManager")
      .Operation("PlayButton", &C::PlayButton)
      .Operation("Restart", &C::Restart)
      .Operation("LoseButton", &C::LoseButton)
      .Operation("OpenSettings", &C::OpenSettings)
      .Operation("CloseSettings", &C::CloseSettings)
      .Operation("OpenFuelAd", &C::OpenFuelAd)
      .Operation("OpenMoneyAd", &C::OpenMoneyAd)
      .Operation("WatchFailAdButton", &C::WatchFailAdButton)
      .Operation("DisplayFull", &C::DisplayFull)
      .Operation("ClearFullText", &C::ClearFullText)
      .Operation("EnableLoading", &C::EnableLoading)
      .Operation("DisableLoading", &C::DisableLoading)
      .Operation("EnableLowGasWarning", &C::EnableLowGasWarning)
      .Operation("DisableLowGasWarning", &C::DisableLowGasWarning)
      .Operation("HideStartUI", &C::HideStartUI)
      .Operation("ShowStartUI", &C::ShowStartUI)
      .Operation("PermaUpgradePanelToggle", &C::PermaUpgradePanelToggle)
      .Operation("ToggleBackgroundMusic", &C::ToggleBackgroundMusic)
      .Operation("ToggleSoundEffect", &C::ToggleSoundEffect)
      .Operation("ToggleVibration", &C::ToggleVibration);
  using B = scrUpgradeButton;
  // The HUD's own methods of these names need an upgrade as argument and are absent from the list
  // above; the button component registers its own pair.
  Types()
      .Add<B>("scrUpgradeButton")
      .Operation("GetUpgradeFromButton", &B::GetUpgradeFromButton)
      .Operation("GetPermaUpgradeFromButton", &B::GetPermaUpgradeFromButton);
  Types().Add<scrFeedback>("scrFeedback");
  Types().Add<scrStickHint>("scrStickHint");
}

}  // namespace mp
