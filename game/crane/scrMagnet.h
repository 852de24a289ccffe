// scrMagnet: the magnet at the crane's tip (or, in wrecking-ball levels, the ball). Admits junk
// entering its trigger volume up to a weight limit, pulls it toward the magnet points every
// physics step, catches and holds it in rows, and drops the load into the shredder. The game
// manager holds it in `magnet`. Junk is referred to by Ref; the drop's tweens own nothing.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "game/junk/scrJunk.h"

namespace mp {

// Level files write force modes by these names.
inline std::span<const char* const> EnumNames(ForceMode) {
  static constexpr std::array<const char*, 4> names{"Force", "Acceleration", "Impulse",
                                                    "VelocityChange"};
  static_assert(std::size(names) == size_t(ForceMode::VelocityChange) + 1,
                "one name for each ForceMode");
  return names;
}

class scrMagnet : public Behaviour {
 public:
  // --- tuning (editor)
  float itemWeightLimit = 5;            // the most it holds, in junk weight (scrJunk::myWeight)
  float distanceMultiplier = 1;         // factor on the pull's distance term (see PullFraction)
  float powerMultiplier = 1;            // factor on the pull's strength term (see PullFraction)
  bool isVibrationOn = true;            // replaced on the first frame by the stored setting
  bool isWreckingBall = false;          // written by the game manager on the level's first frame
  float wreckingBallPower = 0;          // the hit's push on junk: N, or N·s in the impulse modes
  float wreckingBallFeedbackPower = 0;  // N on the ball, back from what it hit
  ForceMode wreckingBallMode = ForceMode::Force;
  float wreckingBallGravity = 750;         // N downward on the ball's body every fixed step
  float shakeRotateDuration = 1;           // seconds of the drop's rotation shake
  float shakeRotatePower = 90;             // degrees per axis, the shake's strength
  int shakeRotateVibrato = 10;             // shakes per second
  float shakeRotateRandom = 10;            // degrees a shake's direction may stray
  std::vector<Ref<Transform>> mainPoints;  // where items are pulled to and hang
  Ref<Rigidbody> hingeBody;                // the wrecking ball's body

  // --- state
  float power = 0;  // junk weight; copied from the game manager at start-up, raised by upgrades
  std::vector<Ref<scrJunk>> junks;  // candidates and carried items, in order of arrival
  bool isDropping = false;
  float currentItemWeight = 0;  // junk weight held now

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnFixedUpdate() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void OnContactEnter(const Contact& contact) override;
  void OnContactStay(const Contact& contact) override;

  // Sends the whole load through the shredder chain; run every frame at home.
  void Drop();
  // Lets the load fall with physics, pushed down by `power` (N).
  void DropWithRigidbody(float power);

  // The fraction of its remaining distance `d` an item of weight `weight` closes in one step.
  float PullFraction(float weight, float d, float stepTime) const;
  Transform* referancePoint() const { return referancePoint_.get(); }
  bool isVibrateBussy() const { return isVibrateBussy_; }
  float currentMagnetPower() const { return currentMagnetPower_; }

 private:
  struct DropState;
  scrJunk* JunkOf(Collider& other) const;
  void HoldStep(scrJunk& junk, float stepTime);
  void PullStep(scrJunk& junk, Transform& point, float stepTime);
  void Catch(scrJunk& junk, Transform& point);
  void ShowFull();
  void ReleaseIntoShredder(scrJunk& junk, const std::shared_ptr<DropState>& state);

  float currentMagnetPower_ = 0;  // junk weight being pulled in this step
  Ref<Transform> referancePoint_;
  bool isVibrateBussy_ = false;
  bool dataOk_ = true;
};

}  // namespace mp
