/*
 * Turns joystick input into crane motion: a swing of the main arm, a tilt of the sub arm, and an
 * arm and hand that slide out once the swing reaches its far end. Each frame OnUpdate passes the
 * input through the horizontal and vertical steps, which probe for obstacles around the magnet and
 * change the stored angles and ratios. ApplyPoses then clamps the angles and writes them to the
 * transforms, so it has to run after both steps. The same frame spends gas, asks the magnet to
 * drop its load at home and drives the engine sound.
 */
#include "game/crane/scrMagnetController.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "game/crane/scrMagnet.h"
#include "game/flow/scrGameManager.h"

namespace mp {

// The running angles and extension ratios are not visited; OnStart sets the angles.
void scrMagnetController::VisitFields(FieldVisitor& v) {
  v("mainTransformSpeed", mainTransformSpeed);
  v("subTransformSpeed", subTransformSpeed);
  v("mainTransformVec", mainTransformVec);
  v("mainTransformLimits", mainTransformLimits);
  v("subTransformLimits", subTransformLimits);
  v("sphereCastRadius", sphereCastRadius);
  v("isWreckingBall", isWreckingBall);
  v("wreckStopTimer", wreckStopTimer);
  v("stopOnHit", stopOnHit);
  v("armExtensionLimit", armExtensionLimit);
  v("handExtensionLimit", handExtensionLimit);
  v("mainTransform", mainTransform);
  v("subTransform", subTransform);
  v("armTransform", armTransform);
  v("handTransform", handTransform);
  v("joystick", joystick);
}

namespace {
// An angle read back from a rotation, brought into (-180, 180] so that limits around 0 hold.
float SignedDegrees(float degrees) {
  // For example 350 becomes -10; left at 350 it would be clamped to the upper end of limits such
  // as -20..40.
  float d = WrapDegrees(degrees);
  return d > 180 ? d - 360 : d;
}
}  // namespace

// The game manager and its magnet must already be reachable here, or the crane disables itself.
// Only the first missing part is named in the log.
void scrMagnetController::OnStart() {
  for (auto& hits : sweepHits_) hits.reserve(32);  // room before play, not in the first sweep
  const char* missing = !mainTransform       ? "mainTransform"
                        : !subTransform      ? "subTransform"
                        : !armTransform      ? "armTransform"
                        : !handTransform     ? "handTransform"
                        : !joystick          ? "joystick"
                        : !magnetTransform() ? "the game manager's magnet"
                                             : nullptr;
  if (missing) {
    LogLine("scrMagnetController on " + gameObject().name + ": " + missing +
            " is not set; the crane is disabled");
    dataOk_ = false;
    SetEnabled(false);
    return;
  }
  // The swing starts at home, which is the upper limit y; the far end is the lower limit x. The
  // tilt instead starts from the pose the sub arm already has.
  mainRot_ = mainTransformLimits.y;
  subRot_ = SignedDegrees(subTransform->localEulerAngles().x);
}

Transform* scrMagnetController::magnetTransform() const {
  scrGameManager* gm = scrGameManager::manager.get();
  return gm && gm->magnet ? &gm->magnet->transform() : nullptr;
}

// Casts parallel rays whose origins are spaced along `step` and centred on the magnet's position
// at k = 0. With scale 0.1 and k from -3 to 2 that is six rays, at offsets -0.3 to 0.2. The magnet
// must exist: it is not checked again here.
bool scrMagnetController::AnyRay(vec3 step, float scale, int from, int to, vec3 direction,
                                 float length) const {
  vec3 origin = magnetTransform()->position();
  vec3 origins[8];  // the fan's rays, asked together, eight at a time
  size_t n = 0;
  for (int k = from; k <= to; ++k) {
    origins[n++] = origin + step * (float(k) * scale);
    // Keep collecting until the batch is full or the last ray is in, so a short final batch is
    // still cast.
    if (n < std::size(origins) && k < to) continue;
    if (Physics().RaycastAny(std::span<const vec3>(origins, n), direction, length)) return true;
    n = 0;
  }
  return false;
}

bool scrMagnetController::BackProbe() const {
  Transform& m = *magnetTransform();
  return AnyRay(m.up(), 0.1f, -3, 2, -m.forward(), powerScale_);
}
bool scrMagnetController::FrontProbe() const {
  Transform& m = *magnetTransform();
  return AnyRay(m.up(), 0.1f, -3, 2, m.forward(), powerScale_);
}
bool scrMagnetController::SideProbe() const {
  Transform& m = *magnetTransform();
  return AnyRay(m.up(), 1, 0, 2, -m.right(), powerScale_);
}
bool scrMagnetController::DownProbe() const {
  Transform& m = *magnetTransform();
  return AnyRay(m.right(), 0.1f, -3, 2, -m.up(), 2 * powerScale_);
}

// Sweeps from the magnet and from 8 units above it. It does not stop at the first hit, so each
// collider found is logged.
bool scrMagnetController::JunkSweeps() const {
  Transform& m = *magnetTransform();
  bool hit = false;
  const vec3 origins[] = {m.position(), m.position() + m.up() * 8.0f};
  Physics().SphereCastAll(origins, sphereCastRadius, m.right(), "Junk", sweepHits_);
  for (const std::vector<RaycastHit>& hits : sweepHits_)
    for (const RaycastHit& h : hits) {
      if (!h.collider) continue;
      LogLine(h.collider->gameObject().name, {});
      hit = true;
    }
  return hit;
}

// Retracts in the reverse order of reaching out: hand, then arm, then the swing back home. h is
// negative here, so adding h * dt shrinks a ratio, while the swing ignores how far the stick is
// pushed.
void scrMagnetController::PullBack(float h, float dt) {
  if (!isWreckingBall && BackProbe()) return;
  scrGameManager* gm = scrGameManager::manager.get();
  if (handExtentRatio_ > 0) {
    handExtentRatio_ = std::clamp(handExtentRatio_ + h * dt, 0.0f, 1.0f);
    if (gm) gm->ExtentCameraForHand(handExtentRatio_);
  } else if (armExtentRatio_ > 0) {
    armExtentRatio_ = std::clamp(armExtentRatio_ + h * dt, 0.0f, 1.0f);
    if (gm) gm->ExtentCameraForArm(armExtentRatio_);
  } else {
    mainRot_ += 2 * mainTransformSpeed * dt;
  }
}

void scrMagnetController::Reach(float h, float dt) {
  if (!isWreckingBall) {
    bool blocked = h > 0.2f ? FrontProbe() : (h <= -0.2f ? BackProbe() : false);
    if (blocked) return;
  }
  scrGameManager* gm = scrGameManager::manager.get();
  // The hand moves only once the arm is at its limit; with a hand limit of 0 this stays in the arm
  // branch.
  if (armExtentRatio_ >= armExtensionLimit && handExtensionLimit > 0) {
    handExtentRatio_ = std::clamp(handExtentRatio_ + h * dt, 0.0f, handExtensionLimit);
    if (gm) gm->ExtentCameraForHand(handExtentRatio_);
  } else {
    armExtentRatio_ = std::clamp(armExtentRatio_ + h * dt, 0.0f, armExtensionLimit);
    if (gm) gm->ExtentCameraForArm(armExtentRatio_);
  }
  SetExtensionPose(armTransform.get(), armExtentRatio_);
  SetExtensionPose(handTransform.get(), handExtentRatio_);
}

// Returns false when a push out is frozen by the stop timer: the whole frame stops there.
bool scrMagnetController::HorizontalInput(float h, float dt, bool stopTimerRan) {
  if (h <= -0.2f) {
    PullBack(h, dt);
  } else if (h > 0.2f) {
    // Returning here also skips the vertical input, the gas, the poses and the engine sound for
    // this frame.
    if (stopTimerRan && stopOnHit) return false;
    if (isWreckingBall || (!SideProbe() && !JunkSweeps()))
      mainRot_ -= 1.3f * mainTransformSpeed * dt;
  }
  // Maps the swing to 0 at home and 1 at the far end: with limits -90 and 0, an angle of -45 gives
  // 45 / 90 = 0.5. The angle is not clamped until ApplyPoses, so the ratio can overshoot and is
  // clamped below.
  float span = mainTransformLimits.y - mainTransformLimits.x;
  // Equal limits leave no swing range: the crane is at home or at the far end, nothing between.
  float ratio = span > 0 ? (mainTransformLimits.y - mainRot_) / span
                         : (mainRot_ < mainTransformLimits.y ? 1.0f : 0.0f);
  horRotRatio_ = std::clamp(ratio, 0.0f, 1.0f);
  scrGameManager* gm = scrGameManager::manager.get();
  // While the arm is out, the extension calls drive the camera instead.
  if (armExtentRatio_ <= 0 && gm) gm->SetupCamera(horRotRatio_);
  if (horRotRatio_ >= 1 && armExtensionLimit > 0) {
    Reach(h, dt);
  } else {
    SetExtensionPose(armTransform.get(), armExtentRatio_);
    SetExtensionPose(handTransform.get(), handExtentRatio_);
  }
  return true;
}

// Returns whether the arm tilted. A blocked or too small push returns false and by itself costs no
// gas.
bool scrMagnetController::VerticalInput(float v, float dt) {
  if (v <= -0.2f) {
    if (!isWreckingBall && DownProbe()) return false;
    subRot_ += subTransformSpeed * dt;
    return true;
  }
  if (v > 0.2f) {
    subRot_ -= subTransformSpeed * dt;
    return true;
  }
  return false;
}

void scrMagnetController::OnUpdate() {
  if (!dataOk_) return;
  float h = joystick->Horizontal();
  float v = joystick->Vertical();
  float dt = world().time.deltaTime;
  bool works = false;

  // Taken before the countdown, so the frame in which the timer runs out still counts as stopped.
  bool stopTimerRan = wreckStopTimer > 0;
  if (stopTimerRan) wreckStopTimer -= dt;

  if (h != 0) {
    if (!HorizontalInput(h, dt, stopTimerRan)) return;
    works = true;
  }
  if (v != 0 && VerticalInput(v, dt)) works = true;

  scrGameManager* gm = scrGameManager::manager.get();
  // After FinishSetting the crane still moves, but without spending gas.
  if (works && !isFinish_ && gm) gm->SpendGas();
  ApplyPoses();

  scrMagnet* magnet = gm ? gm->magnet.get() : nullptr;
  // ApplyPoses stops the swing exactly at the upper limit, so this comparison needs no tolerance.
  if (magnet && !magnet->isDropping && std::abs(h) < 0.2f && !isFinish_ &&
      mainRot_ >= mainTransformLimits.y)
    magnet->Drop();
  EngineSound(works);
}

// Replaces one Euler angle and keeps the other two as read from the arm. The conversion is reused
// only while the rotation read and the angle are bit for bit the same as last time, so a rotation
// changed elsewhere is picked up.
void scrMagnetController::SetArmAngle(Transform& arm, int axis, float degrees, ArmPose& pose) {
  quat q = arm.localRotation();
  bool same = pose.known && std::memcmp(&q, &pose.from, sizeof q) == 0 &&
              std::memcmp(&degrees, &pose.degrees, sizeof degrees) == 0;
  if (!same) {
    vec3 e = QuatToEuler(q);
    e[axis] = degrees;
    pose = {q, degrees, EulerToQuat(e), true};
  }
  arm.SetLocalRotation(pose.to);
}

void scrMagnetController::ApplyPoses() {
  // std::clamp requires low <= high; the max keeps that true if the limits are in the wrong order,
  // and the angle then stays at x.
  mainRot_ = std::clamp(mainRot_, mainTransformLimits.x,
                        std::max(mainTransformLimits.x, mainTransformLimits.y));
  // A wrecking ball's swing angle is still tracked for the ratio and the home test, but not
  // written to the transform.
  if (!isWreckingBall) SetArmAngle(*mainTransform, 1, mainRot_, mainPose_);
  subRot_ = std::clamp(subRot_, subTransformLimits.x,
                       std::max(subTransformLimits.x, subTransformLimits.y));
  SetArmAngle(*subTransform, 0, subRot_, subPose_);
}

// Sends 0 on the first working frame, 1 on each further one and 2 once when work stops; idle
// frames send nothing.
void scrMagnetController::EngineSound(bool works) {
  scrGameManager* gm = scrGameManager::manager.get();
  if (!gm) return;
  if (isWorking_ && works) {
    gm->HandleEngineSpeaker(1);
  } else if (isWorking_) {
    isWorking_ = false;
    gm->HandleEngineSpeaker(2);
  } else if (works) {
    isWorking_ = true;
    gm->HandleEngineSpeaker(0);
  }
}

// Sets the whole local position, so any x or y offset of the part is replaced by 0.
void scrMagnetController::SetExtensionPose(Transform* part, float ratio) {
  if (part) part->SetLocalPosition({0, 0, kExtensionTravel * std::clamp(ratio, 0.0f, 1.0f)});
}

void scrMagnetController::FinishSetting() {
  // The flag keeps a repeated call from slowing the crane again; ContinueSetting undoes exactly
  // one slowdown, such as 10 to 2.5 and back to 10.
  if (isFinish_) return;
  isFinish_ = true;
  mainTransformSpeed *= 0.25f;
  subTransformSpeed *= 0.25f;
}

void scrMagnetController::ContinueSetting() {
  if (!isFinish_) return;
  isFinish_ = false;
  mainTransformSpeed *= 4;
  subTransformSpeed *= 4;
}

void scrMagnetController::UpgradeAnimation(float _val) {
  if (isWreckingBall) return;
  // The tween can outlive this component, so its callbacks hold a Ref and test it before use.
  Ref<scrMagnetController> self = this;
  // Extends the part that Reach would move next: the hand if the arm is at its limit, otherwise
  // the arm.
  if (armExtentRatio_ >= armExtensionLimit && handExtensionLimit > 0) {
    Tweens()
        .To([self] { return self ? self->handExtentRatio_ : 0.0f; },
            [self](float r) {
              if (self) self->handExtentRatio_ = r;
            },
            handExtensionLimit, _val)
        .SetTarget(handTransform.get())
        .OnUpdate([self] {
          if (!self) return;
          self->SetExtensionPose(self->handTransform.get(), self->handExtentRatio_);
          // the camera backs off as in play, so the longer reach stays on the screen
          if (auto* gm = scrGameManager::manager.get())
            gm->ExtentCameraForHand(self->handExtentRatio_);
        });
  } else if (armExtensionLimit > 0) {
    Tweens()
        .To([self] { return self ? self->armExtentRatio_ : 0.0f; },
            [self](float r) {
              if (self) self->armExtentRatio_ = r;
            },
            armExtensionLimit, _val)
        .SetTarget(armTransform.get())
        .OnUpdate([self] {
          if (!self) return;
          self->SetExtensionPose(self->armTransform.get(), self->armExtentRatio_);
          if (auto* gm = scrGameManager::manager.get())
            gm->ExtentCameraForArm(self->armExtentRatio_);
        });
  }
}

void scrMagnetController::ResetAnimation() {
  // Kill the tweens first, since a running one would write its ratio again after the reset. They
  // are found by the part given to SetTarget.
  if (armTransform) Tweens().Kill(TweenTarget(armTransform.get()));
  if (handTransform) Tweens().Kill(TweenTarget(handTransform.get()));
  armExtentRatio_ = 0;
  handExtentRatio_ = 0;
  SetExtensionPose(handTransform.get(), 0);
  SetExtensionPose(armTransform.get(), 0);
}

}  // namespace mp
