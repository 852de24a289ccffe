// The bot working the forklift: drive to junk, fork at its height, deliver to "Drop".
#include "bot/Brain.h"

#include <algorithm>
#include <cmath>

namespace mp::app::bot {

// ------------------------------------------------------------------ forklift

// Drives the pallet to the nearest free junk in its lane with the forks at its height, and to
// the "Drop" zone once the pallet is full or nothing is left to take.
bool Brain::Forklift() {
  const scrForklift* f = world_.FindObjectOfType<scrForklift>();
  const scrForkLiftPalet* palet = f ? f->palet() : nullptr;
  if (!f || !palet) {
    s_.activity = "no forklift";
    Stick(0, 0);
    return true;
  }
  ForkMemory& k = s_.fork;
  vec3 pallet = palet->transform().position();
  vec3 body = f->transform().position();
  int load = int(f->carried().size());
  int most = std::min(f->junkLimit, int(std::ceil(f->capacity() - 1e-4f)));

  auto free = FreeJunk(world_);
  const scrJunk* target = nullptr;
  float best = 0;
  for (const scrJunk* j : free) {
    vec3 p = j->transform().position();
    auto miss = k.misses.find(j->handle().Key());
    if (miss != k.misses.end() && miss->second >= 2) continue;
    if (std::fabs(p.z - pallet.z) > 2.5f) continue;  // not in the pallet's lane
    float d = std::fabs(p.x - pallet.x);
    if (!target || d < best) target = j, best = d;
  }
  if (!target && load == 0 && !k.misses.empty()) k.misses.clear();
  k.delivering = load > 0 && (load >= most || !target);

  float moved = std::fabs(body.x - k.lastX);
  k.lastX = body.x;
  k.still = (s_.stick.x != 0 && moved < 1e-4f) ? k.still + 1 : 0;

  if (k.delivering) {
    const GameObject* zone = nullptr;
    for (const GameObject* o : world_.FindAllWithTag("Drop"))
      if (Shown(o) && (!zone || std::fabs(o->transform().position().x - body.x) <
                                    std::fabs(zone->transform().position().x - body.x)))
        zone = o;
    if (!zone) {
      s_.activity = "no drop zone";
      Stick(0, 0);
      return true;
    }
    float dx = zone->transform().position().x - body.x;
    s_.activity = "deliver";
    // Inside the zone already with a load: back out a little and come in again.
    float h =
        std::fabs(dx) < 0.2f || k.still > 20 ? -std::copysign(1.0f, dx) : std::copysign(1.0f, dx);
    Stick(h, 0);
    return false;
  }
  if (!target) {
    s_.activity = "nothing to take";
    Stick(0, 0);
    return true;
  }
  if (k.target != target) {
    k.target = target;
    k.nearSince = -1;
  }
  vec3 p = target->transform().position();
  float dx = p.x - pallet.x;
  float dy = p.y - pallet.y;
  float v = dy > 0.3f ? 1.0f : dy < -0.3f ? -1.0f : 0.0f;
  float h = std::fabs(dx) < 0.1f ? 0.0f : std::copysign(std::fabs(dx) < 0.6f ? 0.5f : 1.0f, dx);
  if (std::fabs(dx) < 0.6f) {
    if (k.nearSince < 0) k.nearSince = now_;
    if (now_ - k.nearSince > 1.5) {
      ++k.misses[target->handle().Key()];
      k.nearSince = -1;
    }
  }
  if (k.still > 20) {
    ++k.misses[target->handle().Key()];
    k.still = 0;
  }
  s_.activity = "collect";
  Stick(h, v);
  return false;
}

}  // namespace mp::app::bot
