// ShredChain: the 2.4 s chain of tweens that carries one junk item into the shredder, shared
// by the magnet's drop and the forklift's. From its start: 0.3 s flight to the drop spot,
// 0.1 s jitter (the shredder spins up to half speed), 0.5 s steady run (the weight drains
// into the scrap belt one point per frame) while the item sinks and shrinks over 1 s, then
// the score (points, money and the shredder feedback), a 1 s slow-down and the leftover
// scrap. Every callback that outlives the frame holds Ref handles or shared state, never a
// raw pointer to the caller; an item or owner destroyed meanwhile ends its chain quietly.
// The shredder (its animator, effect, speed and the scrap belt) is the current level's.
#pragma once

#include <functional>

#include "engine/core/core.h"

namespace mp {

class scrJunk;

struct ShredChainOptions {
  float shakeRotateDuration = 1;  // seconds of each rotation shake while the item shrinks
  float shakeRotatePower = 90;    // degrees
  int shakeRotateVibrato = 10;    // vibrations per shake
  float shakeRotateRandom = 10;   // degrees of randomness
  // Where the item sinks while it shrinks (world position), asked when the steady run starts;
  // empty: it shrinks where it is.
  std::function<vec3()> sinkTarget;
  // Runs when the steady run starts (the magnet's one vibration per drop); may be empty.
  std::function<void()> onSteadyRun;
};

// Detaches nothing: the caller has released the item. Starts its chain with the flight to
// `dropSpot` (world position, 0.3 s, linear).
void StartShredChain(scrJunk& junk, vec3 dropSpot, ShredChainOptions options);

}  // namespace mp
