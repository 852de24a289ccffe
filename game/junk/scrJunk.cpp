#include "game/junk/scrJunk.h"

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
  if (!rBody || _isHold || isPushed) return;
  ActivateStaticChild();
  rBody->isKinematic = !_val;
}

void scrJunk::KnockThis(vec3 _pos, float _force, ForceMode _mode) {
  LogLine("KnockThis");
  if (isPushed) return;
  isPushed = true;
  ActivateStaticChild();
  vec3 towards = _pos - transform().position();
  float length = glm::length(towards);
  vec3 direction = length > 0.00001f ? towards / length : vec3(0);
  // An item without a rigid body still shrinks and scores; it only gets no push.
  if (rBody) {
    rBody->isKinematic = false;
    rBody->AddForce(direction * _force, _mode);
  }
  Ref<scrJunk> self = this;
  Tweens().Scale(transform(), vec3(0), 3).SetEase(EaseType::InExpo).OnComplete([self] {
    if (self && scrGameManager::manager)
      scrGameManager::manager->GetPointFromDemolish(self->myPoint, self->myPoint);
  });
}

void scrJunk::CommandDelayedEnable() {
  Invoke("DelayedEnable", 3);
}

void scrJunk::DelayedEnable() {
  if (auto* body = gameObject().GetComponent<Rigidbody>()) world().Destroy(*body);
  _isHold = false;
}

}  // namespace mp
