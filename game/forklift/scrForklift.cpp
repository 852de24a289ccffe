/*
 * Turns the joystick's two axes into fork height, truck turn and driving, and carries junk from
 * the pallet's list to places on the forks. OnCreate and OnStart check what the level supplies;
 * OnUpdate then shows a preview until the play button is pressed and runs the driving steps after
 * that. In a driving frame the forks and truck move first, then one item may be picked up, then
 * carried items slide to their places. An item's index in currentJunk picks its place, and Drop
 * empties that list.
 */
#include "game/forklift/scrForklift.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/tween/tween.h"
#include "game/flow/scrGameManager.h"
#include "game/forklift/JunkLinks.h"
#include "game/ui/scrCanvasManager.h"

namespace mp {

namespace {

bool Contains(const std::vector<Ref<scrJunk>>& list, const scrJunk* junk) {
  return std::any_of(list.begin(), list.end(), [&](const Ref<scrJunk>& r) { return r == junk; });
}

}  // namespace

void scrForklift::VisitFields(FieldVisitor& v) {
  v("lift", lift);
  v("controller", controller);
  v("mainPoints", mainPoints);
  v("limitPenalty", limitPenalty);
  v("junkLimit", junkLimit);
  v("junkMoveSpeed", junkMoveSpeed);
  v("rightRot", rightRot);
  v("leftRot", leftRot);
  v("rotationSpeed", rotationSpeed);
  v("liftLimits", liftLimits);
  v("liftSpeed", liftSpeed);
  v("moveSpeed", moveSpeed);
  v("rotationValue", rotationValue);
  v("shakeRotateDuration", shakeRotateDuration);
  v("shakeRotatePower", shakeRotatePower);
  v("shakeRotateVibrato", shakeRotateVibrato);
  v("shakeRotateRandom", shakeRotateRandom);
  v("cameraFollow", cameraFollow);
}

void scrForklift::OnCreate() {
  // The level's requirements, checked when it loads: one line naming the field, then the
  // forklift stays parked instead of failing later.
  auto refuse = [&](const char* field, const char* why) {
    LogLine("scrForklift on \"" + gameObject().name + "\": field \"" + field + "\" " + why +
            "; the forklift is disabled");
    SetEnabled(false);
  };
  if (!lift) return refuse("lift", "is not set");
  if (!controller) return refuse("controller", "is not set");
  if (mainPoints.empty()) return refuse("mainPoints", "is empty");
  for (auto& p : mainPoints)
    if (!p) return refuse("mainPoints", "has an entry that is not set");
}

void scrForklift::OnStart() {
  if (!lift) return;
  cc = gameObject().GetComponent<CharacterController>();
  myPalet = gameObject().GetComponentInChildren<scrForkLiftPalet>(true);
  // Taken before the preview raises the forks: it gives the preview its x and z, and play its
  // starting height.
  liftStartingPos = lift->localPosition();
  if (!cc || !myPalet) {
    LogLine("scrForklift on \"" + gameObject().name + "\": needs a CharacterController and a " +
            "scrForkLiftPalet among its children; the forklift is disabled");
    SetEnabled(false);
    return;
  }
  // Each place takes one carried item in play.
  if (Transform* places = myPalet->junkPositionParent.get())
    for (Transform* place : places->children()) place->ReserveChildren(1);
}

void scrForklift::OnUpdate() {
  if (!lift || !controller || !cc || !myPalet) return;
  scrGameManager* gm = scrGameManager::manager.get();
  scrCanvasManager* hud = scrCanvasManager::manager.get();
  if (!hud || !hud->isPlayButtonPressed) return PreviewForks();
  // Runs once, in the first frame of play: the forks glide back from the preview height in 0.3 s,
  // and the camera's offset is fixed before the truck first drives.
  if (!isLiftAnimationTriggered) {
    isLiftAnimationTriggered = true;
    Tweens().LocalMove(*lift, liftStartingPos, 0.3f);
    if (Camera* camera = Camera::Main(world()))
      cameraOffsetX_ = camera->transform().position().x - transform().position().x;
  }
  Transform* holder = controller->transform().parent();
  if ((holder && !holder->gameObject().activeSelf()) || (gm && gm->isGameOver)) return;
  Lift(controller->Vertical());
  Drive(controller->Horizontal());
  FollowWithCamera();
  HandleCollectJunk();
  HandleJunkPositions();
}

// The camera keeps its sideways place from the truck as the truck drives along its lane.
void scrForklift::FollowWithCamera() {
  if (!cameraFollow) return;
  Camera* camera = Camera::Main(world());
  if (!camera) return;
  vec3 p = camera->transform().position();
  camera->transform().SetPosition({transform().position().x + cameraOffsetX_, p.y, p.z});
}

// LengthScale and weightBonus are refreshed here alone, so play keeps the last values the preview
// read. The share of the way is clamped for slow frames: 0.02 s gives 0.08, but 0.3 s would give
// 1.2 and overshoot the target.
void scrForklift::PreviewForks() {
  if (scrGameManager* gm = scrGameManager::manager.get()) {
    LengthScale = gm->LengthScale;
    weightBonus = gm->power;
  }
  vec3 target(liftStartingPos.x, LengthScale * 16, liftStartingPos.z);
  float t = std::clamp(world().time.deltaTime * 4, 0.0f, 1.0f);
  lift->SetLocalPosition(glm::mix(lift->localPosition(), target, t));
}

void scrForklift::Lift(float vertical) {
  // Each limit is tested before the move, so the forks may end one step beyond it.
  float step = liftSpeed * world().time.deltaTime;
  float height = lift->localPosition().y;
  // Input within 0.2 of centre leaves the forks still. The limits bound the local height, while
  // the step is taken in world space along the forks' up axis. With liftLimits.y 3 and LengthScale
  // 0.5 the top is 7.
  if (vertical > 0.2f && height < liftLimits.y + LengthScale * 8)
    lift->SetPosition(lift->position() + lift->up() * step);
  if (vertical < -0.2f && height > liftLimits.x)
    lift->SetPosition(lift->position() - lift->up() * step);
}

void scrForklift::Drive(float horizontal) {
  if (horizontal == 0) {
    isSpendGas = false;
    return;
  }
  float dt = world().time.deltaTime;
  isSpendGas = true;
  // The turn builds up over time and stops at either end: from 1, input -1 with rotationSpeed 2
  // over 0.1 s gives 0.8. Driving does not wait for the turn to finish.
  rotationValue = std::clamp(rotationValue + rotationSpeed * horizontal * dt, 0.0f, 1.0f);
  transform().SetRotation(EulerToQuat(glm::mix(leftRot, rightRot, rotationValue)));
  cc->Move(vec3(horizontal * dt * moveSpeed, 0, 0));
  // Gas burns with the input, even when a wall stops the vehicle.
  if (isSpendGas && !isDropping) forklift::SpendGas();
}

void scrForklift::HandleCollectJunk() {
  if (int(currentJunk.size()) >= junkLimit) return;
  auto& junks = myPalet->junks;
  for (size_t i = 0; i < junks.size() && int(currentJunk.size()) < junkLimit; ++i) {
    scrJunk* junk = junks[i].get();
    if (!junk || myPalet->IsTaken(junk) || Contains(currentJunk, junk)) continue;
    // Tested after a free item is found, so the full notice appears just when something could have
    // been taken. An item counts as one whatever its weight: weightBonus 5 with limitPenalty 2
    // allows three.
    if (weightBonus - float(limitPenalty) <= float(currenItemCount)) {
      forklift::DisplayFull();
      return;
    }
    // Either list keeps the item out of later searches; Drop clears both together with the count.
    myPalet->takedJunk.push_back(junk);
    currentJunk.push_back(junk);
    forklift::TakeOnPallet(*junk);
    ++currenItemCount;
    return;
  }
}

void scrForklift::HandleJunkPositions() {
  if (isDropping || !myPalet->junkPositionParent) return;
  Transform& places = *myPalet->junkPositionParent;
  float t = std::clamp(world().time.deltaTime * junkMoveSpeed, 0.0f, 1.0f);
  for (size_t i = 0; i < currentJunk.size(); ++i) {
    scrJunk* junk = currentJunk[i].get();
    // The capacity grows with upgrades, so a level may have fewer places than items: an item
    // without a place stays where it is until a drop takes it.
    if (!junk || int(i) >= places.childCount()) continue;
    Transform& place = *places.GetChild(int(i));
    Transform& item = junk->transform();
    // A share of the remaining way never quite arrives, so within 0.3 the item is snapped to its
    // place and parented to it, and from then on moves with the forks.
    if (glm::distance(item.position(), place.position()) > 0.3f) {
      item.SetPosition(glm::mix(item.position(), place.position(), t));
    } else {
      item.SetParent(&place, true);
      item.SetLocalPosition(vec3(0));
      item.SetRotation(place.rotation());
    }
  }
}

void scrForklift::OnTriggerEnter(Collider& other) {
  // Drop uses myPalet without a test of its own, so it is tested here.
  if (other.gameObject().CompareTag("Drop") && myPalet) Drop();
}

}  // namespace mp
