// scrMoveWithWaypoints: moves its object through a list of world positions, one tween leg
// per point, attached by a timeline MoveWithWaypoints entry. It removes itself after the
// last leg (the object stays where it is), or at once when given no points.
#pragma once

#include <vector>

#include "engine/core/core.h"
#include "engine/tween/Ease.h"

namespace mp {

class scrMoveWithWaypoints : public Behaviour {
 public:
  std::vector<vec3> waypoints;  // world positions, visited in order
  float actionSpeed = 0;        // seconds per leg
  EaseType moveStyle = EaseType::OutQuad;
  int currentWaypointId = 0;  // the point being approached

  void VisitFields(FieldVisitor& v) override;

  void Setup(std::vector<vec3> _waypoints, float _actionSpeed, EaseType _moveStyle);
  // Kills every tween on this object's transform (whoever started it) and removes this.
  void RemoveThis();

 private:
  void MoveToCurrent();
};

}  // namespace mp
