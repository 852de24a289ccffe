/*
 * Lists the joint's fields for visitors and reads the live hinge angle from Bullet, converted from
 * radians to degrees, or 0 without a constraint.
 */
#include "engine/physics/HingeJoint.h"

#include "engine/core/Fields.h"
#include "engine/physics/PhysicsImpl.h"

namespace mp {

void HingeJoint::VisitFields(FieldVisitor& v) {
  v("connectedBody", connectedBody);
  v("anchor", anchor);
  v("axis", axis);
  v("useLimits", useLimits);
  v("min", min);
  v("max", max);
}

float HingeJoint::angle() const {
  if (!state_ || !state_->constraint) return 0;
  return glm::degrees(float(state_->constraint->getHingeAngle()));
}

}  // namespace mp
