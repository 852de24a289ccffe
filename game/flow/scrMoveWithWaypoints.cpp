/*
 * Walks the waypoint list as a chain of tweens: Setup starts the first leg, and each leg's
 * completion advances the index and starts the next. With three points the index runs 0, 1, 2, and
 * at 3 the component is destroyed.
 */
#include "game/flow/scrMoveWithWaypoints.h"

#include "engine/tween/tween.h"

namespace mp {

void scrMoveWithWaypoints::VisitFields(FieldVisitor& v) {
  v("waypoints", waypoints);
  v("actionSpeed", actionSpeed);
  v("moveStyle", moveStyle);
  v("currentWaypointId", currentWaypointId);
}

void scrMoveWithWaypoints::Setup(std::vector<vec3> _waypoints, float _actionSpeed,
                                 EaseType _moveStyle) {
  waypoints = std::move(_waypoints);
  actionSpeed = _actionSpeed;
  moveStyle = _moveStyle;
  MoveToCurrent();
}

void scrMoveWithWaypoints::MoveToCurrent() {
  if (currentWaypointId < 0 || currentWaypointId >= int(waypoints.size())) {
    // Nothing (more) to visit, including an empty list: the mover is done.
    world().Destroy(*this);
    return;
  }
  // The callback may run after this component is gone, so it checks a Ref instead of using this.
  Ref<scrMoveWithWaypoints> self = this;
  Tweens()
      .Move(transform(), waypoints[size_t(currentWaypointId)], actionSpeed)
      .SetEase(moveStyle)
      .OnComplete([self] {
        if (!self) return;
        ++self->currentWaypointId;
        self->MoveToCurrent();
      });
}

// The tween is on the transform, so it is killed as well as the component.
void scrMoveWithWaypoints::RemoveThis() {
  Tweens().Kill(transform());
  world().Destroy(*this);
}

}  // namespace mp
