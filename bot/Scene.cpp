// What the bot reads from the scene: junk still free, reaches, buttons, upgrades.
#include "bot/Brain.h"

#include <algorithm>
#include <cmath>

namespace mp::app::bot {

// ------------------------------------------------------------------ reading the scene

float YawOf(vec3 d) {
  return glm::degrees(std::atan2(d.x, d.z));
}

float Wrap180(float a) {
  a = std::fmod(a + 180.0f, 360.0f);
  if (a < 0) a += 360.0f;
  return a - 180.0f;
}

float Flat(vec3 a, vec3 b) {
  return glm::length(vec2(a.x - b.x, a.z - b.z));
}

bool Shown(const GameObject* o) {
  return o && !o->isDestroyed() && o->activeInHierarchy();
}

// A junk item still worth going for: in the scene, neither taken, pulled, knocked nor shredded.
bool IsFree(const scrJunk& j) {
  if (j.isDestroyed() || !Shown(&j.gameObject())) return false;
  if (j.isHold() || j.isMagnetOn || j.IsKnocked()) return false;
  vec3 s = j.transform().lossyScale();
  return std::min({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}) > 0.05f;
}

std::vector<const scrJunk*> FreeJunk(const World& world) {
  std::vector<const scrJunk*> out;
  for (const scrJunk* j : world.FindObjectsOfType<scrJunk>())
    if (IsFree(*j)) out.push_back(j);
  return out;
}

// How far from its centre the magnet's trigger volume reaches, in metres.
float TriggerReach(const GameObject& magnet) {
  vec3 s = glm::abs(magnet.transform().lossyScale());
  float scale = std::max({s.x, s.y, s.z});
  float reach = 0;
  for (const auto& c : magnet.components()) {
    const auto* col = dynamic_cast<const Collider*>(c.get());
    if (!col || !col->isTrigger || col->isDestroyed()) continue;
    ColliderGeometry g = col->geometry();
    float r = g.kind == ColliderGeometry::Kind::Box
                  ? 0.5f * std::max({g.size.x, g.size.y, g.size.z})
                  : g.radius;
    reach = std::max(reach, r * scale);
  }
  return reach > 0 ? reach : 2.0f;
}

// How far to the side of the magnet the trigger volume reaches at the height of `item`, with
// the magnet no higher above it than `most` (the boom comes down until its probe finds
// something about 2.4 m below the magnet).
float FlatReach(float reach, vec3 magnet, vec3 item, float most) {
  float dy = std::min(std::fabs(magnet.y - item.y), most);
  return std::sqrt(std::max(0.0f, reach * reach - dy * dy)) + 0.3f;
}

// The clickable buttons that run `operation`, in hierarchy order.
std::vector<const Button*> ButtonsFor(const World& world, std::string_view operation) {
  std::vector<const Button*> out;
  for (const Button* b : world.FindObjectsOfType<Button>()) {
    if (!b->CanBeClicked()) continue;
    for (const UiCall& call : b->onClick)
      if (call.operation == operation) {
        out.push_back(b);
        break;
      }
  }
  return out;
}

std::string PathOf(const Component& c) {
  return ObjectPath(c.gameObject());
}

bool Inside(const GameObject& o, const GameObject* ancestor) {
  return ancestor && o.transform().IsChildOf(ancestor->transform());
}

// The upgrade an upgrade button buys: from an scrUpgradeButton on the button's object or on
// the object its handler targets.
const soUpgrade* UpgradeOf(const Button& b) {
  if (auto* u = b.gameObject().GetComponent<scrUpgradeButton>(); u && u->upgrade)
    return u->upgrade.get();
  for (const UiCall& call : b.onClick) {
    Object* target = call.target.get();
    const GameObject* o = dynamic_cast<const GameObject*>(target);
    if (auto* c = dynamic_cast<const Component*>(target)) o = &c->gameObject();
    if (!o) continue;
    if (auto* u = o->GetComponent<scrUpgradeButton>(); u && u->upgrade) return u->upgrade.get();
  }
  return nullptr;
}

// Sold out, as the shop shows it: the button's price label reads "MAX".
bool SoldOut(const scrCanvasManager& hud, const soUpgrade& upgrade) {
  for (const auto* list : {&hud.upgradeList, &hud.permaUpgradeList})
    for (const UpgradeStruct& entry : *list)
      if (entry.upgrade.get() == &upgrade && entry.costDisplayer)
        return entry.costDisplayer->text == "MAX";
  return upgrade.currentLevel >= upgrade.maxLevel;
}

bool Affordable(const scrGameManager& gm, const scrCanvasManager& hud, const soUpgrade& u) {
  return !SoldOut(hud, u) && u.GetCost() <= gm.currentMoney;
}

}  // namespace mp::app::bot
