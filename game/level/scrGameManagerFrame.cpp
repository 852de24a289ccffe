// The frame step (keys, shop refresh, video-mode buttons, game time, the ad timer), which runs
// the level timeline (game/flow/TimelineRunner), and the player's progress a WaitFor entry
// waits on.
#include <string>

#include "game/common/Numbers.h"
#include "game/crane/scrMagnet.h"
#include "game/crane/scrMagnetController.h"
#include "game/flow/TimelineRunner.h"
#include "game/flow/scrGameManager.h"
#include "game/level/soPrefabDatabase.h"
#include "game/ui/scrCanvasManager.h"

namespace mp {

// Leaving for the stored level or having no canvas manager skips the whole frame, clocks included.
// isInvokeSystemStopped cuts in later: keys, shop and clocks go on, and just the Space drop and
// the timeline stop.
void scrGameManager::OnUpdate() {
  if (isLeavingForStoredLevel_) return;
  scrCanvasManager* hud = scrCanvasManager::manager.get();
  if (!hud) return;
  const Input& input = world().input;
  float dt = world().time.deltaTime;

  if (input.GetKeyDown(Key::E)) Restart();

  if (hud->OutGameUI && hud->OutGameUI->activeInHierarchy()) {
    // Counts down only while the shop is visible. With 0.2 s frames the delay goes 0.3, 0.1, -0.1,
    // and the next frame refreshes the buttons and starts again at 0.3.
    if (handleUpgradeButtonDelay > 0) {
      handleUpgradeButtonDelay -= dt;
    } else {
      handleUpgradeButtonDelay = 0.3f;
      HandleUpgradeButtons();
    }
  }

  if (isVideoMode) {
    if (input.GetMouseButtonDown(0)) {
      if (prefabDatabase && prefabDatabase->videoUpgrade)
        prefabDatabase->videoUpgrade->Upgrade(true, false);
      else
        LogLine("scrGameManager: prefabDatabase.videoUpgrade is not set");
    }
    if (input.GetMouseButtonDown(1)) {
      if (magnetController && magnetController->joystick) {
        if (Transform* parent = magnetController->joystick->transform().parent())
          parent->gameObject().SetActive(true);
      }
      hud->isPlayButtonPressed = true;
      // Must run before isVideoMode is cleared: StartPlay reads the flag to leave InGameUI out in
      // video mode.
      PlayButtonVideoMode();
      isVideoMode = false;
    }
  }

  currentGameTime += dt;
  adTimer += dt;

  if (isInvokeSystemStopped) return;
  if (input.GetKeyDown(Key::Space) && magnet) magnet->DropWithRigidbody(rigidbodyEndPower);
  ScanTimeline();
}

void scrGameManager::ScanTimeline() {
  TimelineRunner(*this).Scan();
}

// The timeout comes first and ends any kind of wait: invokeTimer 10 with waitTimeOut 5 is over at
// game time 15. A waitTimeOut of 0 or less never expires.
bool scrGameManager::IsWaitOver(const InvokeStruct& entry) const {
  if (entry.waitTimeOut > 0 && currentGameTime - entry.invokeTimer >= entry.waitTimeOut)
    return true;
  using W = WaitConditionEnum;
  // These two need no joystick, so they are answered before the lookup below can fail.
  switch (entry.waitCondition) {
    case W::Caught:
      return magnet && !magnet->junks.empty();
    case W::Scored:
      return currentPoint > 0;
    default:
      break;
  }
  const Joystick* stick = magnetController ? magnetController->joystick.get() : nullptr;
  if (!stick) stick = world().FindObjectOfType<Joystick>();
  if (!stick) return false;
  // The threshold is inclusive, and each direction tests one axis, so a diagonal push can satisfy
  // two of them.
  constexpr float kPushed = 0.5f;
  switch (entry.waitCondition) {
    case W::Playing:
      return stick->gameObject().activeInHierarchy();
    case W::StickRight:
      return stick->Horizontal() >= kPushed;
    case W::StickLeft:
      return stick->Horizontal() <= -kPushed;
    case W::StickUp:
      return stick->Vertical() >= kPushed;
    case W::StickDown:
      return stick->Vertical() <= -kPushed;
    default:
      return false;
  }
}

}  // namespace mp
