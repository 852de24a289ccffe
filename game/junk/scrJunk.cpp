/*
 * Changes a junk item's physics state as it is carried, released or knocked down, and credits its
 * points after a knock. `isPushed` is set by the first knock and never cleared, so later knocks
 * and ToggleRigidBody leave the item alone. A knock spreads upward: KnockThis calls
 * ReleaseWhatStandsOnThis, which calls KnockThis on the pinned items above.
 */
#include "game/junk/scrJunk.h"

#include <algorithm>

#include "engine/fx/MeshRenderer.h"
#include "engine/tween/tween.h"
#include "game/flow/scrGameManager.h"

namespace mp {

void scrJunk::VisitFields(FieldVisitor& v) {
  v("gasCost", gasCost);
  v("myWeight", myWeight);
  v("myPoint", myPoint);
  v("maxHoldDistance", maxHoldDistance);
  v("isStatic", isStatic);
  v("isMagnetOn", isMagnetOn);
}

void scrJunk::OnStart() {
  rBody = gameObject().GetComponent<Rigidbody>();
  _collider = gameObject().GetComponent<Collider>();
  if (isStatic && transform().childCount() == 0)
    LogLine("scrJunk on " + gameObject().name +
            ": isStatic is set but the item has no child to show; the static mesh stays");
}

Collider* scrJunk::collider() {
  if (!_collider) _collider = gameObject().GetComponent<Collider>();
  return _collider.get();
}

void scrJunk::ActivateStaticChild() {
  if (!isStatic || transform().childCount() == 0) return;
  transform().GetChild(0)->gameObject().SetActive(true);
  if (auto* mesh = gameObject().GetComponent<MeshRenderer>()) mesh->SetEnabled(false);
}

void scrJunk::ToggleRigidBody(bool _val) {
  // `true` hands the item to physics and `false` pins it. A held item ignores both, so a carrier
  // must clear the hold before releasing it this way.
  if (!rBody || _isHold || isPushed) return;
  ActivateStaticChild();
  rBody->isKinematic = !_val;
}

void scrJunk::KnockThis(vec3 _pos, float _force, ForceMode _mode) {
  LogLine("KnockThis");
  if (isPushed) return;
  // Set before the items above are released, so one reached through two supports is knocked only
  // once.
  isPushed = true;
  ActivateStaticChild();
  vec3 towards = _pos - transform().position();
  float length = glm::length(towards);
  // ReleaseWhatStandsOnThis passes the item's own position, so the length is then 0 and dividing
  // by it would give NaN.
  vec3 direction = length > 0.00001f ? towards / length : vec3(0);
  // An item without a rigid body still shrinks and scores; it only gets no push.
  if (rBody) {
    rBody->isKinematic = false;
    rBody->AddForce(direction * _force, _mode);
  }
  ReleaseWhatStandsOnThis();
  Ref<scrJunk> self = this;
  // InExpo keeps the item near full size at first, so its fall can be seen. The Ref covers an item
  // destroyed during the 3 s, which then scores nothing.
  Tweens().Scale(transform(), vec3(0), 3).SetEase(EaseType::InExpo).OnComplete([self] {
    if (self && scrGameManager::manager)
      scrGameManager::manager->GetPointFromDemolish(self->myPoint, self->myPoint);
  });
}

// Items resting on this one, held in place until knocked (kinematic), come down with it:
// each is knocked down where it stands (it falls, shrinks away and scores), and so are the
// ones resting on them.
void scrJunk::ReleaseWhatStandsOnThis() {
  vec3 at = transform().position();
  vec3 size = transform().localScale();
  // Half the wider side plus a margin: a scale of 2 by 1 gives a reach of 1.1 from the centre.
  float reach = 0.5f * std::max(size.x, size.z) + 0.1f;
  for (scrJunk* other : world().FindObjectsOfType<scrJunk>()) {
    if (other == this || other->isPushed || other->_isHold) continue;
    Rigidbody* body = other->gameObject().GetComponent<Rigidbody>();
    // Only pinned items need releasing; ones already under physics fall by themselves.
    if (!body || !body->isKinematic) continue;
    vec3 p = other->transform().position();
    if (p.y <= at.y + 0.05f || glm::length(vec2(p.x - at.x, p.z - at.z)) > reach) continue;
    other->KnockThis(p, 0, ForceMode::Force);
  }
}

void scrJunk::CommandDelayedEnable() {
  Invoke("DelayedEnable", 3);
}

void scrJunk::DelayedEnable() {
  if (auto* body = gameObject().GetComponent<Rigidbody>()) world().Destroy(*body);
  _isHold = false;
}

}  // namespace mp
