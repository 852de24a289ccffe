// CameraRig: the level camera's moves: the three follow stages the crane's reach drives (start
// to the play view, on to the arm's and then the hand's extended view, each a straight blend
// between two of the game manager's camera positions, in world units) and the trailer's
// fly-over to the lookout point and back (0.5 s each way). It moves the world's main camera,
// works on the manager's camera fields and owns nothing; the manager makes one per operation.
#pragma once

#include <functional>

#include "engine/core/Math.h"

namespace mp {

class Camera;
class scrGameManager;

class CameraRig {
 public:
  // The trailer's lookout point, the same in every level (world units).
  static constexpr vec3 kTrailerLookout{33, 10, -46};

  explicit CameraRig(scrGameManager& gm) : gm_(gm) {}

  Camera* MainCamera() const;  // null when the level has none
  // The follow stages; `t` in 0..1 (held to it; NaN is 0). Nothing while isCameraFollow is off.
  void SetupCamera(float t);
  void ExtentCameraForArm(float t);
  void ExtentCameraForHand(float t);
  // Remembers the camera's position as firstPosition and flies to the lookout; `done` runs on
  // arrival. FlyBack returns to firstPosition.
  void FlyToLookout(Camera& camera, std::function<void()> done);
  void FlyBack(Camera& camera, std::function<void()> done);

 private:
  void Place(vec3 from, vec3 to, float t);

  scrGameManager& gm_;
};

}  // namespace mp
