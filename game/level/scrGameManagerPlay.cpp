// The play sequence and the camera: the play button, video-mode play, the trailer's
// fly-over (once per build index in the life of the store) and the three camera stages.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/store/Store.h"
#include "engine/tween/tween.h"
#include "engine/ui/EventSystem.h"
#include "game/crane/scrMagnetController.h"
#include "game/flow/scrGameManager.h"
#include "game/ui/scrCanvasManager.h"

namespace mp {
namespace {

// The trailer's lookout point, the same in every level (world units).
constexpr vec3 kTrailerLookout{33, 10, -46};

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
  Camera* camera = Camera::Main(world());
  if (!camera) {
    LogLine("scrGameManager: no main camera for the trailer");
    return;
  }
  Settings().SetInt(key, 1);
  if (auto* hud = scrCanvasManager::manager.get()) hud->HideStartUI();
  firstPosition = camera->transform().position();
  Ref<scrGameManager> self = this;
  Tweens().Move(camera->transform(), kTrailerLookout, 0.5f).OnComplete([self] {
    if (self) self->Invoke("CameraReturnFirstPos", 1);
  });
}

void scrGameManager::CameraReturnFirstPos() {
  Camera* camera = Camera::Main(world());
  if (!camera) {
    LogLine("scrGameManager: no main camera for the trailer");
    return;
  }
  Ref<scrGameManager> self = this;
  Tweens().Move(camera->transform(), firstPosition, 0.5f).OnComplete([self] {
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

void scrGameManager::PlaceCamera(vec3 from, vec3 to, float _val) {
  if (!isCameraFollow) return;
  Camera* camera = Camera::Main(world());
  if (!camera) return;
  float t = std::isnan(_val) ? 0.0f : std::clamp(_val, 0.0f, 1.0f);
  camera->transform().SetPosition(from + (to - from) * t);
}

void scrGameManager::SetupCamera(float _val) {
  PlaceCamera(cameraMinPos, camMaxPosition, _val);
}

void scrGameManager::ExtentCameraForArm(float _val) {
  PlaceCamera(camMaxPosition, camExtendedPosition, _val);
}

void scrGameManager::ExtentCameraForHand(float _val) {
  PlaceCamera(camExtendedPosition, camExtenedPositionArm, _val);
}

}  // namespace mp
