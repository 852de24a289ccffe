/*
 * Ties text names to the flow code: type names to classes, operation names to member functions of
 * those classes, and probe names to small functions that read the game manager's statics.
 * RegisterFlowTypes is the single way in; it adds the types first and the probes last through a
 * file-local helper. The probes need no level or manager instance, because they read static
 * fields.
 */
#include "game/flow/flow.h"

#include "engine/data/data.h"
#include "game/common/Numbers.h"
#include "game/flow/scrGameManager.h"
#include "game/flow/scrMoveWithWaypoints.h"
#include "game/flow/scrSlider.h"
#include "game/flow/scrTimer.h"
#include "game/flow/soCampaign.h"

namespace mp {
namespace {

// Gives a word, where std::to_string would turn a bool into "1" or "0".
std::string BoolText(bool b) {
  return b ? "true" : "false";
}

void RegisterStaticProbes() {
  using G = scrGameManager;
  // Prefixes the class name, so "adTimer" is registered as "scrGameManager.adTimer". The readers
  // passed in capture nothing and look the static up when called, so a probe gives the value of
  // that moment, not of registration.
  auto probe = [](const char* field, std::function<std::string()> read) {
    RegisterStaticProbe(std::string("scrGameManager.") + field, std::move(read));
  };
  probe("isGameStarted", [] { return BoolText(G::isGameStarted); });
  probe("adTimer", [] { return PlainNumber(G::adTimer); });
  probe("canceledAdCount", [] { return std::to_string(G::canceledAdCount); });
  probe("firstLevelAttemptCounter", [] { return std::to_string(G::firstLevelAttemptCounter); });
  probe("isHaveAdTimer", [] { return BoolText(G::isHaveAdTimer); });
  probe("isHaveAdFrequency", [] { return BoolText(G::isHaveAdFrequency); });
  probe("RESET_INTERSTITIAL_INTERVAL", [] { return BoolText(G::RESET_INTERSTITIAL_INTERVAL); });
  probe("INTERSTITIALS_ACTIVE", [] { return BoolText(G::INTERSTITIALS_ACTIVE); });
  probe("RV_RESET_INT_QUEUE", [] { return BoolText(G::RV_RESET_INT_QUEUE); });
  probe("isWatchedRW", [] { return BoolText(G::isWatchedRW); });
  probe("INTERSTITIAL_AD_TIME_INTERVAL",
        [] { return PlainNumber(G::INTERSTITIAL_AD_TIME_INTERVAL); });
  probe("INTERSTITIAL_AD_INTERVAL_DEPENDENCY",
        [] { return G::INTERSTITIAL_AD_INTERVAL_DEPENDENCY; });
  probe("INTERSTITIAL_AD_FREQUENCY_INTERVAL",
        [] { return std::to_string(G::INTERSTITIAL_AD_FREQUENCY_INTERVAL); });
  probe("INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT",
        [] { return std::to_string(G::INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT); });
}

}  // namespace

void RegisterFlowTypes() {
  using G = scrGameManager;
  // The compiler checks the member pointers but not the strings beside them: after renaming a
  // method, keep its string, since level files use that spelling.
  Types()
      .Add<G>("scrGameManager")
      .Operation("StartGame", &G::StartGame)
      .Operation("PlayButton", &G::PlayButton)
      .Operation("PlayButtonVideoMode", &G::PlayButtonVideoMode)
      .Operation("Trailer", &G::Trailer)
      .Operation("CameraReturnFirstPos", &G::CameraReturnFirstPos)
      .Operation("Win", &G::Win)
      .Operation("Lose", &G::Lose)
      .Operation("LoseButton", &G::LoseButton)
      .Operation("DelayedGameOverScreen", &G::DelayedGameOverScreen)
      .Operation("DelayTapToRetry", &G::DelayTapToRetry)
      .Operation("Restart", &G::Restart)
      .Operation("TriggerEvents", &G::TriggerEvents);
  Types().Add<scrTimer>("scrTimer");
  Types().Add<soCampaign>("soCampaign");
  Types().Add<scrSlider>("scrSlider");
  Types()
      .Add<scrMoveWithWaypoints>("scrMoveWithWaypoints")
      .Operation("RemoveThis", &scrMoveWithWaypoints::RemoveThis);
  RegisterStaticProbes();
}

}  // namespace mp
