// scrForklift: the forklift of forklift levels, on the vehicle (which also carries a
// CharacterController). The joystick drives it along world x and turns it between `leftRot`
// and `rightRot`, lifts the forks, takes junk from its pallet (scrForkLiftPalet, a child) one
// item per frame, and unloads into the shredder on entering a trigger tagged "Drop".
#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/physics/CharacterController.h"
#include "engine/ui/Joystick.h"
#include "game/junk/scrJunk.h"
#include "game/forklift/scrForkLiftPalet.h"

namespace mp {

class scrForklift : public Behaviour {
 public:
  Ref<Transform> lift;                     // the forks; their local height is what the limits bound
  Ref<Joystick> controller;                // the two axes
  std::vector<Ref<Transform>> mainPoints;  // points at the shredder, for the drop; never empty
  int limitPenalty = 0;                    // taken off the carrying capacity
  int junkLimit = 0;                       // most items carried at once
  float junkMoveSpeed = 0;                 // per second: the share of the way an item slides
  vec3 rightRot{0};                        // Euler degrees of the fully right-turned vehicle
  vec3 leftRot{0};                         // Euler degrees of the fully left-turned vehicle
  float rotationSpeed = 0;                 // change of rotationValue per second at full input
  vec2 liftLimits{0};                      // lowest fork height; base of the highest
  float liftSpeed = 0;                     // fork speed, m/s
  float moveSpeed = 0;                     // driving speed, m/s
  float rotationValue = 1;                 // 0 = leftRot, 1 = rightRot
  float shakeRotateDuration = 1;           // the drop's rotation shakes: seconds,
  float shakeRotatePower = 90;             // degrees,
  int shakeRotateVibrato = 10;             // vibrations,
  float shakeRotateRandom = 10;            // randomness in degrees
  bool cameraFollow = false;               // the main camera follows the truck along x

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnTriggerEnter(Collider& other) override;

  // Running state, read by tests and dumps.
  const std::vector<Ref<scrJunk>>& carried() const { return currentJunk; }
  int itemCount() const { return currenItemCount; }
  float capacity() const { return weightBonus - float(limitPenalty); }
  bool spendsGas() const { return isSpendGas; }
  scrForkLiftPalet* palet() const { return myPalet.get(); }

 private:
  void PreviewForks();
  void FollowWithCamera();
  void Lift(float vertical);
  void Drive(float horizontal);
  void HandleCollectJunk();
  void HandleJunkPositions();
  void Drop();
  void ShredItem(Ref<scrJunk> junk);
  Transform* RandomMainPoint();

  float LengthScale = 0;    // factor, 0..2: the lift rises 16 m x this
  float weightBonus = 0;    // items it may carry (the manager's power)
  int currenItemCount = 0;  // items on the forks
  Ref<CharacterController> cc;
  Ref<scrForkLiftPalet> myPalet;
  std::vector<Ref<scrJunk>> currentJunk;
  bool isDropping = false;
  bool isSpendGas = false;
  vec3 liftStartingPos{0};  // m, the lift's local position at start
  bool isLiftAnimationTriggered = false;
  float cameraOffsetX_ = 0;  // the camera's x from the truck's, taken when play begins
};

}  // namespace mp
