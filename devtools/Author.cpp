#include "devtools/Author.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/HeadlessRun.h"
#include "engine/core/Math.h"
#include "engine/data/data.h"

namespace mp::app {

namespace {

using nlohmann::json;

struct Refused {
  std::string message;
};

bool ReadJson(const std::string& path, json& out, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot read the file";
    return false;
  }
  try {
    out = json::parse(in);
  } catch (const json::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream s(path);
  for (std::string part; std::getline(s, part, '/');)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// The object at `path` and its ancestors (root first), or an empty chain.
std::vector<json*> FindChain(json& objects, const std::vector<std::string>& parts) {
  std::vector<json*> chain;
  json* list = &objects;
  for (const std::string& name : parts) {
    json* found = nullptr;
    if (list->is_array())
      for (json& o : *list)
        if (o.is_object() && o.value("name", "") == name) {
          found = &o;
          break;
        }
    if (!found) return {};
    chain.push_back(found);
    list = &(*found)["children"];
    if (list->is_null()) *list = json::array();
  }
  return chain;
}

vec3 Vec(const json& o, const char* key, vec3 fallback) {
  const json* v = o.contains(key) ? &o[key] : nullptr;
  if (!v || !v->is_array() || v->size() != 3) return fallback;
  for (auto& e : *v)
    if (!e.is_number()) return fallback;
  return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
}

json Array(vec3 v) {
  auto clean = [](float f) { return std::fabs(f) < 1e-6f ? 0.0f : f; };
  return json::array({clean(v.x), clean(v.y), clean(v.z)});
}

bool IsColliderType(const std::string& type) {
  return type == "BoxCollider" || type == "SphereCollider" || type == "CapsuleCollider" ||
         type == "CylinderCollider" || type == "CharacterController";
}

// A template name stays inside assets/: relative, without "..".
bool SafeName(const std::string& name) {
  return !name.empty() && name.front() != '/' && name.find("..") == std::string::npos &&
         name.find('\\') == std::string::npos;
}

// The cube template's object, as JSON with its components and children.
json TemplateObject(const std::string& ref, json& objects, const std::string& assetsDir,
                    const std::string& where) {
  if (ref.rfind("@", 0) == 0) {
    std::vector<json*> chain = FindChain(objects, Split(ref.substr(1)));
    if (chain.empty()) throw Refused{where + "field \"cubeTemp\": no object " + ref};
    return *chain.back();
  }
  const std::string prefix = "template:";
  if (ref.rfind(prefix, 0) == 0) {
    std::string name = ref.substr(prefix.size());
    if (!SafeName(name))
      throw Refused{where + "field \"cubeTemp\": template name " + name + " leaves assets/"};
    json t;
    std::string error;
    if (!ReadJson(assetsDir + "/" + name + ".json", t, error))
      throw Refused{where + "field \"cubeTemp\": template " + name + ": " + error};
    if (!t.is_object() || t.contains("template"))
      throw Refused{where + "field \"cubeTemp\": template " + name +
                    " must be one object that is not itself a copy of a template"};
    return t;
  }
  throw Refused{where + "field \"cubeTemp\" must be \"@Path\" or \"template:name\""};
}

int IntField(const json& component, const char* field, const std::string& where) {
  const json& v = component.contains(field) ? component[field] : json(0);
  if (!v.is_number_integer())
    throw Refused{where + "field \"" + std::string(field) + "\" must be a whole number"};
  int value = v.get<int>();
  if (value <= 0)
    throw Refused{where + "field \"" + std::string(field) + "\" must be above 0, got " +
                  std::to_string(value)};
  return value;
}

// Writes the cubes into `scene`; returns how many.
int AddCubes(json& scene, const CreateCubesArgs& args, const std::string& assetsDir) {
  std::string where =
      args.scene + ": object \"" + args.object + "\", component scrCubeLevelCreator, ";
  if (!scene.is_object() || !scene["objects"].is_array())
    throw Refused{args.scene + ": not a scene file (no \"objects\" list)"};
  std::vector<json*> chain = FindChain(scene["objects"], Split(args.object));
  if (chain.empty()) throw Refused{args.scene + ": no object \"" + args.object + "\""};
  json* creator = nullptr;
  for (json& c : (*chain.back())["components"])
    if (c.is_object() && c.value("type", "") == "scrCubeLevelCreator") creator = &c;
  if (!creator)
    throw Refused{args.scene + ": object \"" + args.object + "\" has no scrCubeLevelCreator"};

  int offset = IntField(*creator, "offset", where);
  int cubeSize = IntField(*creator, "cubeSize", where);
  if (!(*creator)["cubeTemp"].is_string()) throw Refused{where + "field \"cubeTemp\" is not set"};
  json cube = TemplateObject((*creator)["cubeTemp"], scene["objects"], assetsDir, where);

  // The creator's world transform, from its ancestors' local ones.
  glm::mat4 world(1);
  quat rotation(1, 0, 0, 0);
  for (json* o : chain) {
    quat r = EulerToQuat(Vec(*o, "rotation", vec3(0)));
    world = world * glm::translate(glm::mat4(1), Vec(*o, "position", vec3(0))) * glm::mat4_cast(r) *
            glm::scale(glm::mat4(1), Vec(*o, "scale", vec3(1)));
    rotation = rotation * r;
  }
  glm::mat4 toLocal = glm::inverse(world);
  vec3 origin = vec3(world[3]);
  // Unrotated in the world: the inverse of the creator's rotation, locally.
  json unrotated = Array(QuatToEuler(glm::inverse(rotation)));

  json still = cube;  // the hidden stand-still copy: no junk, no physics
  json kept = json::array();
  for (json& c : still["components"])
    if (!(c.is_object() &&
          (c.value("type", "") == "scrJunk" || IsColliderType(c.value("type", "")))))
      kept.push_back(c);
  still["components"] = kept;
  still["active"] = false;
  still["position"] = Array(vec3(0));
  still["rotation"] = Array(vec3(0));
  still.erase("scale");

  json& children = (*chain.back())["children"];
  std::string baseName = cube.value("name", "Cube");
  int n = offset * cubeSize, made = 0;
  for (int z = 0; z < n; z += offset)
    for (int y = 0; y < n; y += offset)
      for (int x = 0; x < n; x += offset) {
        json a = cube;
        a["name"] = fmt::format("{} {}", baseName, made);
        vec3 at = origin + vec3(float(x), float(y), float(z));
        a["position"] = Array(vec3(toLocal * glm::vec4(at, 1)));
        a["rotation"] = unrotated;
        if (!a["children"].is_array()) a["children"] = json::array();
        a["children"].push_back(still);
        children.push_back(std::move(a));
        ++made;
      }
  return made;
}

}  // namespace

int RunCreateCubes(const CreateCubesArgs& args) {
  std::string assetsDir = args.assetsDir.empty() ? DefaultAssetsDir() : args.assetsDir;
  json scene;
  std::string error;
  if (!ReadJson(args.scene, scene, error)) {
    fmt::print(stderr, "author create-cubes: {}: {}\n", args.scene, error);
    return 1;
  }
  int made = 0;
  try {
    made = AddCubes(scene, args, assetsDir);
  } catch (const Refused& r) {
    fmt::print(stderr, "author create-cubes: {}; nothing written\n", r.message);
    return 1;
  }
  // The edited scene must still load: check it before it replaces the file.
  std::string text = scene.dump(2) + "\n";
  AssetLibrary library(assetsDir, true);
  std::vector<std::string> faults = library.CheckSceneText(text, args.scene);
  if (!faults.empty()) {
    for (auto& f : faults) fmt::print(stderr, "{}\n", f);
    fmt::print(stderr, "author create-cubes: the edited scene would not load; nothing written\n");
    return 1;
  }
  std::ofstream out(args.scene, std::ios::trunc);
  out << text;
  if (!out) {
    fmt::print(stderr, "author create-cubes: {}: cannot write the file\n", args.scene);
    return 1;
  }
  fmt::print("author create-cubes: {} cubes written into {}\n", made, args.scene);
  return 0;
}

}  // namespace mp::app
