// Every object of a world as JSON, for comparing two loads of one scene: per object in
// hierarchy order its path, tag, layer, activity, local transform and each component's type,
// switch and fields (references as the level file writes them, so two worlds compare).
#pragma once

#include <nlohmann/json.hpp>

#include "engine/core/core.h"
#include "engine/data/data.h"

namespace mp::test {

inline void DumpObject(GameObject& g, const std::string& parent, nlohmann::json& out) {
  using nlohmann::json;
  std::string path = parent.empty() ? g.name : parent + "/" + g.name;
  const Transform& t = g.transform();
  auto vec = [](vec3 v) { return json::array({v.x, v.y, v.z}); };
  quat q = t.localRotation();
  json o = {{"path", path},
            {"tag", g.tag},
            {"layer", g.layer},
            {"active", g.activeSelf()},
            {"position", vec(t.localPosition())},
            {"rotation", json::array({q.w, q.x, q.y, q.z})},
            {"scale", vec(t.localScale())}};
  json components = json::array();
  for (auto& c : g.components()) {
    if (c.get() == &t) continue;
    components.push_back({{"type", std::string(c->typeName())},
                          {"enabled", c->enabled()},
                          {"fields", DumpFields(*c)}});
  }
  o["components"] = std::move(components);
  out.push_back(std::move(o));
  for (Transform* child : t.children()) DumpObject(child->gameObject(), path, out);
}

inline nlohmann::json DumpWorld(World& world) {
  nlohmann::json out = nlohmann::json::array();
  for (Transform* root : world.roots()) DumpObject(root->gameObject(), "", out);
  return out;
}

}  // namespace mp::test
