// scrJunk: one junk item of the level, on the object that carries its collider and the tag
// "Junk". Holds the item's tuning and the flags the magnet and the forklift set while they
// carry it, and the operations that change its physics state. Owned by its object; the magnet
// and forklift refer to it by Ref only.
#pragma once

#include "engine/core/core.h"
#include "engine/physics/physics.h"

namespace mp {

class scrJunk : public Behaviour {
 public:
  float gasCost = 0.1f;       // handed to SpendGasOnMagnet while pulled
  float myWeight = 1;         // against the magnet's limit; turns into scrap when shredded
  float myPoint = 1;          // points and money when shredded or knocked down
  float maxHoldDistance = 2;  // catch distance from its magnet point, and the row spacing (m)
  bool isStatic = false;      // its static mesh gives way to child 0 once it moves
  bool isMagnetOn = false;    // set when the magnet starts pulling it; never cleared

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;

  // Held by the magnet or the forklift.
  bool isHold() const { return _isHold; }
  void isHold(bool _val) { _isHold = _val; }
  // The item's collider, looked up again if the cached one is gone; may be nullptr.
  Collider* collider();

  void ActivateStaticChild();
  void ToggleRigidBody(bool _val);
  // Knocked once by the wrecking ball: pushed toward `_pos`, shrinks away in 3 s, then scores.
  void KnockThis(vec3 _pos, float _force, ForceMode _mode);
  // After 3 s the item loses its rigid body and may be taken again.
  void CommandDelayedEnable();
  void DelayedEnable();
  bool IsKnocked() const { return isPushed; }
  // Knocks down the kinematic items stacked on this one where they stand (and those on them
  // in turn): they fall with it and score.
  void ReleaseWhatStandsOnThis();

 private:
  Ref<Collider> _collider;
  bool _isHold = false;
  Ref<Rigidbody> rBody;
  bool isPushed = false;
};

}  // namespace mp
