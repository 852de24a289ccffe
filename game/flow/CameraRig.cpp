/*
 * Places the main camera on straight blends between positions held by the game manager, and tweens
 * it to the lookout and back. Each follow stage starts at the position where the one before it
 * ends, so passing from t = 1 of one to t = 0 of the next makes no jump. FlyToLookout must run
 * before FlyBack, which returns to the position the first one saved.
 */
#include "game/flow/CameraRig.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Camera.h"
#include "engine/tween/tween.h"
#include "game/flow/scrGameManager.h"

namespace mp {

Camera* CameraRig::MainCamera() const {
  return Camera::Main(gm_.world());
}

void CameraRig::Place(vec3 from, vec3 to, float t) {
  if (!gm_.isCameraFollow) return;
  Camera* camera = MainCamera();
  if (!camera) return;
  // NaN is tested apart because std::clamp would hand it back unchanged, and it would then spread
  // into the camera's position.
  float held = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
  camera->transform().SetPosition(from + (to - from) * held);
}

void CameraRig::SetupCamera(float t) {
  Place(gm_.cameraMinPos, gm_.camMaxPosition, t);
}

void CameraRig::ExtentCameraForArm(float t) {
  Place(gm_.camMaxPosition, gm_.camExtendedPosition, t);
}

void CameraRig::ExtentCameraForHand(float t) {
  Place(gm_.camExtendedPosition, gm_.camExtenedPositionArm, t);
}

void CameraRig::FlyToLookout(Camera& camera, std::function<void()> done) {
  // Saved in the manager because a rig lives for one operation and the flight back is made by
  // another.
  gm_.firstPosition = camera.transform().position();
  Tweens().Move(camera.transform(), kTrailerLookout, 0.5f).OnComplete(std::move(done));
}

void CameraRig::FlyBack(Camera& camera, std::function<void()> done) {
  Tweens().Move(camera.transform(), gm_.firstPosition, 0.5f).OnComplete(std::move(done));
}

}  // namespace mp
