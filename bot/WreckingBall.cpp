// The bot working the wrecking ball: tilt up and down, reach for junk still standing.
#include "bot/Brain.h"

#include <algorithm>
#include <cmath>

namespace mp::app::bot {

// ------------------------------------------------------------------ wrecking ball

// Tilts the boom from one end of its range to the other so the ball swings down through the
// junk, while the stick's other axis runs the arm out or in to the nearest junk still
// standing (the crane itself does not turn in these levels: the stick only reaches).
bool Brain::WreckingBall() {
  const scrMagnetController* c = gm_->magnetController.get();
  const scrMagnet* ball = gm_->magnet.get();
  if (!c || !c->joystick || !ball || !c->mainTransform) {
    s_.activity = "no crane";
    Stick(0, 0);
    return true;
  }
  BallMemory& b = s_.ball;
  bool moved = std::fabs(c->subRot() - b.lastSubRot) > 1e-4f;
  b.still = moved ? 0 : b.still + 1;
  bool atLow = c->subRot() >= c->subTransformLimits.y - 0.01f;
  bool atHigh = c->subRot() <= c->subTransformLimits.x + 0.01f;
  if ((b.direction < 0 && atLow) || (b.direction > 0 && atHigh) || b.still > 10) {
    b.direction = -b.direction;
    b.still = 0;
  }
  b.lastSubRot = c->subRot();

  vec3 pivot = c->mainTransform->position();
  float at = Flat(ball->transform().position(), pivot);
  const scrJunk* nearest = nullptr;
  float best = 0;
  for (const scrJunk* j : FreeJunk(world_)) {
    float r = Flat(j->transform().position(), pivot);
    if (!nearest || r < best) nearest = j, best = r;
  }
  if (!nearest) {
    s_.activity = "nothing standing";
    Stick(0, 0);
    return true;
  }
  // Out to the junk (the swing first goes to its far end, then the arm slides), or back in.
  float h = best > at + 1.0f ? 1.0f : best < at - 1.0f ? -1.0f : 0.0f;
  s_.activity = b.direction < 0 ? "swing down" : "swing up";
  Stick(h, b.direction);
  return false;
}

}  // namespace mp::app::bot
