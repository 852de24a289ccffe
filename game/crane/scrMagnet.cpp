/*
 * Carries junk from the magnet's trigger volume to a held load, and handles the wrecking ball's
 * hits. Trigger events fill `junks`; the fixed step walks that list, pulling loose items that fit
 * under the weight limit and settling held ones into rows. An item passes from candidate to pulled
 * (isMagnetOn) to held (isHold), and the handlers read those flags to decide whether it may join
 * or leave. With isWreckingBall set, the pull is off and contacts knock junk away instead.
 */
#include "game/crane/scrMagnet.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/fx/Device.h"
#include "engine/store/Store.h"
#include "engine/tween/tween.h"
#include "game/common/StoreKeys.h"
#include "game/crane/scrMagnetController.h"
#include "game/flow/scrGameManager.h"
#include "game/ui/scrCanvasManager.h"
#include "game/ui/scrFeedback.h"

namespace mp {

void scrMagnet::VisitFields(FieldVisitor& v) {
  v("itemWeightLimit", itemWeightLimit);
  v("distanceMultiplier", distanceMultiplier);
  v("powerMultiplier", powerMultiplier);
  v("isVibrationOn", isVibrationOn);
  v("isWreckingBall", isWreckingBall);
  v("wreckingBallPower", wreckingBallPower);
  v("wreckingBallFeedbackPower", wreckingBallFeedbackPower);
  v("wreckingBallMode", wreckingBallMode);
  v("wreckingBallGravity", wreckingBallGravity);
  v("shakeRotateDuration", shakeRotateDuration);
  v("shakeRotatePower", shakeRotatePower);
  v("shakeRotateVibrato", shakeRotateVibrato);
  v("shakeRotateRandom", shakeRotateRandom);
  v("mainPoints", mainPoints);
  v("hingeBody", hingeBody);
  v("power", power);
}

void scrMagnet::OnStart() {
  // The magnet points are the level's data: without one there is nowhere to pull to.
  dataOk_ = !mainPoints.empty() && std::all_of(mainPoints.begin(), mainPoints.end(),
                                               [](const Ref<Transform>& p) { return bool(p); });
  if (!dataOk_) {
    LogLine("scrMagnet on " + gameObject().name +
            ": mainPoints is empty or has an empty entry; the magnet pulls nothing");
  } else {
    // The copy becomes a child of the magnet, so it turns with it; HoldStep takes its forward axis
    // as the direction in which rows are stacked.
    Transform& first = *mainPoints[0];
    GameObject& copy =
        world().Instantiate(first.gameObject(), first.position(), first.rotation(), &transform());
    copy.name = "Referance Point";
    referancePoint_ = &copy.transform();
  }
  // A missing setting counts as on, and the value from the level is overwritten either way.
  isVibrationOn = Settings().GetInt(store_keys::kVibrationOn, 1) == 1;
}

scrJunk* scrMagnet::JunkOf(Collider& other) const {
  if (!other.gameObject().CompareTag("Junk")) return nullptr;
  return other.gameObject().GetComponent<scrJunk>();
}

void scrMagnet::OnTriggerEnter(Collider& other) {
  scrJunk* junk = JunkOf(other);
  if (!junk || isWreckingBall || junk->isHold()) return;
  // Tests against caught weight only, so several candidates may be listed that don't fit together;
  // OnFixedUpdate settles which of them are pulled.
  if (currentItemWeight + junk->myWeight > itemWeightLimit) return;
  // One buzz per load: the flag stays set until Drop clears it, even if vibration is off.
  if (!isVibrateBussy_) {
    isVibrateBussy_ = true;
    if (isVibrationOn) Vibrate(200);
  }
  if (std::find(junks.begin(), junks.end(), junk) == junks.end()) junks.push_back(junk);
}

void scrMagnet::OnTriggerExit(Collider& other) {
  scrJunk* junk = JunkOf(other);
  // Once the pull has taken an item it stays listed outside the trigger, or it would be left
  // hanging halfway.
  if (isWreckingBall || !junk || junk->isMagnetOn || junk->isHold()) return;
  auto it = std::find(junks.begin(), junks.end(), junk);
  if (it != junks.end()) junks.erase(it);
}

void scrMagnet::ShowFull() {
  // Once the level has ended the notice would stand over the end panel.
  if (scrGameManager::manager && scrGameManager::manager->isGameOver) return;
  if (scrCanvasManager::manager) scrCanvasManager::manager->DisplayFull();
}

float scrMagnet::PullFraction(float weight, float d, float stepTime) const {
  float divisor = d * distanceMultiplier;
  // An item sitting on its point (or a zero multiplier) takes the largest step.
  if (divisor <= 0) return 0.4f;
  // With a 0.02 s step, power 30, weight 3 and both multipliers 1, an item at distance 2 gets 0.02
  // * 20 / 2 = 0.2, a fifth of the way. At distance 8 the result is 0.05, raised to 0.1; a power
  // below weight + 7 gives a negative value that is raised too, so a pulled item still approaches.
  float t = stepTime * ((power - 7 - weight) * powerMultiplier) / divisor;
  return std::clamp(t, 0.1f, 0.4f);
}

void scrMagnet::OnFixedUpdate() {
  float stepTime = world().time.fixedDeltaTime;
  if (isWreckingBall) {
    if (hingeBody) hingeBody->AddForce(vec3(0, -1, 0) * wreckingBallGravity, ForceMode::Force);
    return;
  }
  if (isDropping || !dataOk_) return;
  currentMagnetPower_ = 0;
  if (currentItemWeight >= itemWeightLimit - 1) ShowFull();
  // Items destroyed by others leave the list here, so the walk sees live items only.
  std::erase_if(junks, [](const Ref<scrJunk>& j) { return !j; });
  size_t i = 0;
  for (size_t n = 0; n < junks.size(); ++n) {
    scrJunk& junk = *junks[n];
    Transform& point = *mainPoints[i];
    // Advances before the branches, so held and skipped items use up a point as well and the
    // assignment follows list position.
    i = (i + 1) % mainPoints.size();
    if (junk.isHold()) {
      HoldStep(junk, stepTime);
      continue;
    }
    // With limit 5 and 2 held, a loose item of weight 2 makes 4 and is pulled; a second makes 6
    // and waits in the list for a later step.
    if (currentMagnetPower_ + currentItemWeight + junk.myWeight > itemWeightLimit) {
      ShowFull();
      continue;
    }
    currentMagnetPower_ += junk.myWeight;
    junk.isMagnetOn = true;
    junk.ActivateStaticChild();
    PullStep(junk, point, stepTime);
  }
}

void scrMagnet::HoldStep(scrJunk& junk, float stepTime) {
  Transform* parent = junk.transform().parent();
  if (!parent) return;  // detached by someone else; it waits for the drop
  int index = junk.transform().GetSiblingIndex();
  // Sibling index picks the row: 0 and 1 share the first, 3 hangs at three times maxHoldDistance,
  // and 5 or more share the fifth.
  int k = index <= 1 ? 1 : std::min(index, 5);
  vec3 forward = referancePoint_ ? referancePoint_->forward() : transform().forward();
  vec3 target = parent->position() + forward * junk.maxHoldDistance * float(k);
  vec3 at = junk.transform().position();
  // Closes 4% of the gap at a 0.02 s step; the cap at 1 keeps a long step from overshooting.
  junk.transform().SetPosition(at + (target - at) * std::min(2 * stepTime, 1.0f));
}

void scrMagnet::PullStep(scrJunk& junk, Transform& point, float stepTime) {
  vec3 at = junk.transform().position();
  float d = glm::distance(at, point.position());
  if (d < junk.maxHoldDistance) {
    Catch(junk, point);
    return;
  }
  float t = PullFraction(junk.myWeight, d, stepTime);
  junk.transform().SetPosition(at + (point.position() - at) * t);
  if (scrGameManager::manager) scrGameManager::manager->SpendGasOnMagnet(junk.gasCost);
}

void scrMagnet::Catch(scrJunk& junk, Transform& point) {
  // Marked as held before the collider goes off, so a trigger exit that follows finds the flag and
  // leaves the item in `junks`.
  junk.isHold(true);
  junk.transform().SetLocalRotation(quat(1, 0, 0, 0));
  junk.transform().SetParent(&point, true);
  if (Collider* c = junk.collider()) c->SetEnabled(false);
  currentItemWeight = std::max(std::min(currentItemWeight + junk.myWeight, itemWeightLimit), 0.0f);
  if (scrGameManager::manager) scrGameManager::manager->PlayMagnetHoldSfx();
}

void scrMagnet::OnContactEnter(const Contact& contact) {
  if (!contact.gameObject) return;
  LogLine("Magnet contact with " + contact.gameObject->name);
  if (!contact.collider || contact.tag != "Junk") return;
  scrJunk* junk = contact.collider->gameObject().GetComponent<scrJunk>();
  if (!junk) return;
  LogLine(contact.gameObject->name);
  // An item already knocked is ignored, so repeated contacts don't push it again.
  if (!isWreckingBall || junk->IsKnocked()) return;
  scrGameManager* gm = scrGameManager::manager.get();
  // Started only when it has run out, so a burst of hits doesn't prolong the pause.
  if (gm && gm->magnetController && gm->magnetController->wreckStopTimer <= 0)
    gm->magnetController->wreckStopTimer = 0.5f;
  vec3 ball = transform().position();
  junk->KnockThis(ball, wreckingBallPower, wreckingBallMode);
  scrFeedback::Get(world()).Knock(glm::length(contact.relativeVelocity));
  if (hingeBody) {
    vec3 away = ball - junk->transform().position();
    float length = glm::length(away);
    // Ball and item at the same spot give no direction; zero avoids dividing by zero and feeding
    // NaN to the body.
    vec3 direction = length > 0.00001f ? away / length : vec3(0);
    hingeBody->AddForce(direction * wreckingBallFeedbackPower, ForceMode::Force);
  }
}

void scrMagnet::OnContactStay(const Contact& contact) {
  if (contact.gameObject) LogLine("Magnet touching ", contact.gameObject->name);
}

}  // namespace mp
