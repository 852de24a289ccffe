// scrMagnetController: the joystick-driven crane, one per level, held by the game manager in
// `magnetController`. Swings the main transform, tilts the sub transform and slides arm and
// hand out, holding a motion back while its probes around the magnet hit something; burns gas
// while working, drives the camera and engine sound, and drops the load at home. The
// transforms are the level's; the controller refers to them by Ref. Angles in degrees.
#pragma once

#include <array>

#include "engine/core/core.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Joystick.h"

namespace mp {

class scrMagnetController : public Behaviour {
 public:
  // --- tuning (editor)
  float mainTransformSpeed = 0;  // degrees per second
  float subTransformSpeed = 0;   // degrees per second
  vec3 mainTransformVec{0};      // read by nothing
  vec2 mainTransformLimits{0};   // x: far end over the junk, y: home over the shredder
  vec2 subTransformLimits{0};    // degrees of the sub arm's tilt: x lowest, y highest
  float sphereCastRadius = 0;    // m, of the reach probe
  bool isWreckingBall = false;   // written by the game manager on the level's first frame
  float wreckStopTimer = 0;      // seconds of pause after a wrecking-ball hit
  bool stopOnHit = false;
  float armExtensionLimit = 0;   // 0..1 share of the arm's travel
  float handExtensionLimit = 0;  // 0..1 share of the hand's travel
  Ref<Transform> mainTransform;
  Ref<Transform> subTransform;
  Ref<Transform> armTransform;
  Ref<Transform> handTransform;
  Ref<Joystick> joystick;

  static constexpr float kExtensionTravel = 7;  // m, for arm and hand each

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;

  void GetPowerScale(float /*_val*/) {}  // the ray length stays fixed
  void FinishSetting();
  void ContinueSetting();
  void UpgradeAnimation(float _val);
  void ResetAnimation();

  float mainRot() const { return mainRot_; }
  float subRot() const { return subRot_; }
  float horRotRatio() const { return horRotRatio_; }
  float armExtentRatio() const { return armExtentRatio_; }
  float handExtentRatio() const { return handExtentRatio_; }
  bool isFinish() const { return isFinish_; }
  bool isWorking() const { return isWorking_; }
  float powerScale() const { return powerScale_; }

  // The probes, from the magnet's pose now; true when they hit.
  bool BackProbe() const;
  bool FrontProbe() const;
  bool SideProbe() const;
  bool JunkSweeps() const;
  bool DownProbe() const;

 private:
  Transform* magnetTransform() const;
  bool AnyRay(vec3 step, float scale, int from, int to, vec3 direction, float length) const;
  bool HorizontalInput(float h, float dt, bool stopTimerRan);
  void PullBack(float h, float dt);
  void Reach(float h, float dt);
  bool VerticalInput(float v, float dt);
  // An arm's local rotation with one Euler angle replaced, remembered: the arms hold still in
  // most frames, and the same rotation and angle give the same rotation without the sums.
  struct ArmPose {
    quat from{0, 0, 0, 0};  // the local rotation read (bit for bit)
    float degrees = 0;
    quat to{1, 0, 0, 0};  // what it became, before the transform normalizes it
    bool known = false;
  };
  static void SetArmAngle(Transform& arm, int axis, float degrees, ArmPose& pose);
  void ApplyPoses();
  void SetExtensionPose(Transform* part, float ratio);
  void EngineSound(bool works);

  float mainRot_ = 0;          // degrees, the main arm's swing
  float subRot_ = 0;           // degrees, the sub arm's tilt
  float horRotRatio_ = 0;      // 0..1 of the swing between its limits
  float armExtentRatio_ = 0;   // 0..1 of the arm's travel
  float handExtentRatio_ = 0;  // 0..1 of the hand's travel
  bool isFinish_ = false;
  bool isWorking_ = false;
  float powerScale_ = 1.2f;  // m, the length of the blocking probes
  bool dataOk_ = true;
  ArmPose mainPose_, subPose_;
  // JunkSweeps' storage, one per sweep, kept from frame to frame.
  mutable std::array<std::vector<RaycastHit>, 2> sweepHits_;
};

}  // namespace mp
