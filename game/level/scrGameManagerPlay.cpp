// The play sequence and the camera: the play button, video-mode play, the trailer's
// fly-over (once per build index in the life of the store) and the three camera stages, whose
// moves are the camera rig's (game/flow/CameraRig).
#include <string>

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/store/Store.h"
#include "engine/tween/tween.h"
#include "engine/ui/EventSystem.h"
#include "game/crane/scrMagnetController.h"
#include "game/flow/CameraRig.h"
#include "game/flow/scrGameManager.h"
#include "game/ui/scrCanvasManager.h"

namespace mp {
namespace {

void SetShown(const Ref<GameObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}

void ShowJoystick(scrMagnetController* controller, bool shown) {
  if (controller && controller->joystick) controller->joystick->gameObject().SetActive(shown);
}

}  // namespace

// The hand-over to the player shared by the play button, video-mode play and the
// auto-start of build index 0.
void scrGameManager::StartPlay(bool showJoystickParent) {
  scrCanvasManager* hud = scrCanvasManager::manager.get();
  if (hud && !isVideoMode) SetShown(hud->InGameUI, true);
  if (magnetController) magnetController->ResetAnimation();
  ShowJoystick(magnetController.get(), true);
  if (showJoystickParent && magnetController && magnetController->joystick)
    if (Transform* parent = magnetController->joystick->transform().parent())
      parent->gameObject().SetActive(true);
  if (!hud) return;
  SetShown(hud->OutGameUI, false);
  SetShown(hud->permaUpgradeUI, false);
  SetShown(hud->permaUpgradeButton, false);
}

void scrGameManager::PlayButton() {
  if (isPlayButtonWorking) return;
  PlayUISound();
  isPlayButtonWorking = true;

  GameObject* pressed = UiEvents(world()).selected();
  Transform* holder = pressed ? pressed->transform().parent() : nullptr;
  if (!holder) {
    // No pressed button to enlarge (a scripted call): play starts at once.
    StartPlay(false);
    return;
  }
  Ref<scrGameManager> self = this;
  Tweens().Scale(*holder, holder->localScale() * 1.2f, 0.2f).OnComplete([self] {
    if (self) self->StartPlay(false);
  });
}

void scrGameManager::PlayButtonVideoMode() {
  PlayUISound();
  StartPlay(false);
  scrCanvasManager* hud = scrCanvasManager::manager.get();
  if (!hud) return;
  SetShown(hud->settingButton, false);
  if (hud->gasBar)
    if (Transform* parent = hud->gasBar->transform().parent())
      parent->gameObject().SetActive(false);
}

void scrGameManager::Trailer() {
  if (isVideoMode) return;
  std::string key = std::to_string(currentLevelID);
  if (Settings().GetInt(key, 0) != 0) return;
  CameraRig rig(*this);
  Camera* camera = rig.MainCamera();
  if (!camera) {
    LogLine("scrGameManager: no main camera for the trailer");
    return;
  }
  Settings().SetInt(key, 1);
  if (auto* hud = scrCanvasManager::manager.get()) hud->HideStartUI();
  Ref<scrGameManager> self = this;
  rig.FlyToLookout(*camera, [self] {
    if (self) self->Invoke("CameraReturnFirstPos", 1);
  });
}

void scrGameManager::CameraReturnFirstPos() {
  CameraRig rig(*this);
  Camera* camera = rig.MainCamera();
  if (!camera) {
    LogLine("scrGameManager: no main camera for the trailer");
    return;
  }
  Ref<scrGameManager> self = this;
  rig.FlyBack(*camera, [self] {
    if (!self) return;
    scrCanvasManager* hud = scrCanvasManager::manager.get();
    if (hud) hud->ShowStartUI();
    if (self->currentLevelID != 0) return;
    // Build index 0 starts by itself once the trailer is over.
    if (hud) hud->isPlayButtonPressed = true;
    self->StartPlay(self->isForkLift);
  });
}

// ------------------------------------------------------------------ camera stages

void scrGameManager::SetupCamera(float _val) {
  CameraRig(*this).SetupCamera(_val);
}

void scrGameManager::ExtentCameraForArm(float _val) {
  CameraRig(*this).ExtentCameraForArm(_val);
}

void scrGameManager::ExtentCameraForHand(float _val) {
  CameraRig(*this).ExtentCameraForHand(_val);
}

}  // namespace mp
