/*
 * Edits a scene file in memory as JSON and puts the result on disk only as the last step.
 * RunCreateCubes reads the file, AddCubes finds the creator object and appends the cubes to its
 * children, Dump writes the tree out in the layout LayoutOf found in the original text, and
 * AssetLibrary checks that text before ReplaceFile swaps it in. AddCubes and its helpers give up
 * by throwing Refused, which RunCreateCubes catches and prints.
 */
#include "devtools/Author.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/HeadlessRun.h"
#include "engine/core/Math.h"
#include "engine/data/data.h"
#include "game/props/CubeGrid.h"

namespace mp::app {

namespace {

// Ordered: the file keeps its key order, so an author's diff shows only the added cubes.
using json = nlohmann::ordered_json;

// Thrown from any depth below AddCubes. It does not derive from std::exception, so only a handler
// that names it catches it. The message carries its own context, because the catcher adds just the
// command's name.
struct Refused {
  std::string message;
};

// On failure `out` and `text` keep their old values, since parse throws before either is assigned.
// `text` gets the file's exact bytes, which LayoutOf needs because the parsed tree no longer holds
// the whitespace.
bool ReadJson(const std::string& path, json& out, std::string& error, std::string* text = nullptr) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read the file";
    return false;
  }
  std::stringstream whole;
  whole << in.rdbuf();
  try {
    out = json::parse(whole.str());
  } catch (const json::exception& e) {
    error = e.what();
    return false;
  }
  if (text) *text = whole.str();
  return true;
}

// How a scene file is laid out, so that it is written back the same way.
struct Layout {
  int indent = -1;  // -1: all on one line
  char indentChar = ' ';
  bool finalNewline = false;
};

// The indent of the file's first indented line (its first key's), as json.dump takes it.
Layout LayoutOf(const std::string& text) {
  Layout layout;
  layout.finalNewline = !text.empty() && text.back() == '\n';
  size_t line = text.find('\n');
  // With no newline, or only one at the very end, the file is a one-line file and indent stays -1.
  if (line == std::string::npos || line + 1 >= text.size()) return layout;
  size_t start = line + 1, end = start;
  char c = text[start];
  if (c != ' ' && c != '\t') return layout;
  while (end < text.size() && text[end] == c) ++end;
  // For a file that starts "{", newline, two spaces and a key, start is 2 and end is 4, so the
  // indent is 2.
  layout.indent = int(end - start);
  layout.indentChar = c;
  return layout;
}

std::string Dump(const json& scene, const Layout& layout) {
  // dump() never ends its output with a newline, so the original's last one is put back here.
  return scene.dump(layout.indent, layout.indentChar) + (layout.finalNewline ? "\n" : "");
}

// Replaces `path` with `text` whole or not at all: written to a temporary file in the same
// folder, flushed to the disk and checked, then renamed over the original. On any failure the
// original stays as it was and the temporary file is removed.
bool ReplaceFile(const std::string& path, const std::string& text, std::string& error) {
  // `error` must come in empty: the later steps read it to tell whether an earlier one failed. The
  // temporary file sits beside the original because rename cannot cross file systems, and mkstemp
  // fills in the six X's in place.
  std::string temp = path + ".tmp-XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    error = std::string("cannot make a temporary file beside it: ") + std::strerror(errno);
    return false;
  }
  struct stat original {};
  // mkstemp creates the file readable by its owner only, so the original's permission bits are
  // copied over. The mask drops the file-type bits that st_mode also holds.
  if (::stat(path.c_str(), &original) == 0) ::fchmod(fd, original.st_mode & 07777);
  size_t done = 0;
  // write may take fewer bytes than it was offered, so the loop goes on from `done`; a call
  // interrupted by a signal is simply tried again.
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = std::string("cannot write the file: ") + (n < 0 ? std::strerror(errno) : "no room");
      break;
    }
    done += size_t(n);
  }
  if (done == text.size() && ::fsync(fd) != 0)
    error = std::string("cannot write the file: ") + std::strerror(errno);
  // The descriptor is closed whatever happened before, but a failure here is reported only if no
  // earlier one was, so the first cause is the one shown.
  if (::close(fd) != 0 && error.empty())
    error = std::string("cannot write the file: ") + std::strerror(errno);
  if (error.empty() && std::rename(temp.c_str(), path.c_str()) != 0)
    error = std::string("cannot replace the file: ") + std::strerror(errno);
  if (error.empty()) return true;
  ::unlink(temp.c_str());
  return false;
}

std::vector<std::string> Split(const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream s(path);
  // Empty parts are dropped, so "/Yard//Creator/" gives the same two names as "Yard/Creator".
  for (std::string part; std::getline(s, part, '/');)
    if (!part.empty()) parts.push_back(part);
  return parts;
}

// The object at `path` and its ancestors (root first), or an empty chain.
std::vector<json*> FindChain(json& objects, const std::vector<std::string>& parts) {
  // Where siblings share a name, the first one is taken. The pointers lead into the caller's tree,
  // so they hold only while the lists that contain these objects are not resized.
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
    // A missing "children" is added as null by the lookup and then made an empty list. This
    // happens for the last object too, which is why AddCubes can append to it directly.
    list = &(*found)["children"];
    if (list->is_null()) *list = json::array();
  }
  return chain;
}

vec3 Vec(const json& o, const char* key, vec3 fallback) {
  // Looking up a missing key in a const object is undefined, hence the test first. A vector with
  // one bad element falls back as a whole, never in part.
  const json* v = o.contains(key) ? &o[key] : nullptr;
  if (!v || !v->is_array() || v->size() != 3) return fallback;
  for (auto& e : *v)
    if (!e.is_number()) return fallback;
  return {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
}

json Array(vec3 v) {
  // Turns rounding noise and negative zero into plain 0, so -4e-8 left by a rotation is written as
  // 0.0.
  auto clean = [](float f) { return std::fabs(f) < 1e-6f ? 0.0f : f; };
  return json::array({clean(v.x), clean(v.y), clean(v.z)});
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
    // Returned as a copy, so the cubes added to the scene later do not change the template being
    // copied.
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

// Objects in a template's object, itself and its children's (a nested template counts once).
int64_t ObjectsIn(const json& object) {
  // A cube with two childless children counts as 3.
  int64_t n = 1;
  if (object.contains("children") && object["children"].is_array())
    for (const json& child : object["children"]) n += ObjectsIn(child);
  return n;
}

int IntField(const json& component, const char* field, const std::string& where) {
  // A missing field reads as 0 and is then refused by the test for values above 0. A number
  // written as 4.0 is a float and is refused as not whole.
  const json& v = component.contains(field) ? component[field] : json(0);
  if (!v.is_number_integer())
    throw Refused{where + "field \"" + std::string(field) + "\" must be a whole number"};
  // The parser stores non-negative integers as unsigned, and one above the int64 range would turn
  // negative if read as signed, so each kind is compared in its own type.
  if (v.is_number_unsigned() ? v.get<uint64_t>() > uint64_t(INT_MAX)
                             : v.get<int64_t>() > int64_t(INT_MAX))
    throw Refused{where + "field \"" + std::string(field) + "\" must be at most " +
                  std::to_string(INT_MAX) + ", got " + v.dump()};
  int value = int(v.get<int64_t>());
  if (value <= 0)
    throw Refused{where + "field \"" + std::string(field) + "\" must be above 0, got " + v.dump()};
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
  // The loop does not stop at a match, so with several creators on the object the last one counts.
  json* creator = nullptr;
  for (json& c : (*chain.back())["components"])
    if (c.is_object() && c.value("type", "") == "scrCubeLevelCreator") creator = &c;
  if (!creator)
    throw Refused{args.scene + ": object \"" + args.object + "\" has no scrCubeLevelCreator"};

  int offset = IntField(*creator, "offset", where);
  int cubeSize = IntField(*creator, "cubeSize", where);
  if (!(*creator)["cubeTemp"].is_string()) throw Refused{where + "field \"cubeTemp\" is not set"};
  json cube = TemplateObject((*creator)["cubeTemp"], scene["objects"], assetsDir, where);
  if (std::string why = cubes::Refusal(offset, cubeSize, ObjectsIn(cube)); !why.empty())
    throw Refused{where + why};

  // The creator's world transform, from its ancestors' local ones.
  glm::mat4 world(1);
  // The rotation is gathered apart from the matrix, because the matrix mixes scale into the same
  // columns.
  quat rotation(1, 0, 0, 0);
  for (json* o : chain) {
    quat r = EulerToQuat(Vec(*o, "rotation", vec3(0)));
    // Goes root first, so each step applies inside its parent. With a root at x 10, scale 2, and
    // the creator at local x 1, the creator ends up at world x 12.
    world = world * glm::translate(glm::mat4(1), Vec(*o, "position", vec3(0))) * glm::mat4_cast(r) *
            glm::scale(glm::mat4(1), Vec(*o, "scale", vec3(1)));
    rotation = rotation * r;
  }
  glm::mat4 toLocal = glm::inverse(world);
  vec3 origin = vec3(world[3]);
  // Unrotated in the world: the inverse of the creator's rotation, locally.
  json unrotated = Array(QuatToEuler(glm::inverse(rotation)));

  json still = cube;  // the hidden stand-still copy: no junk, no physics
  // Entries that are not objects are kept as they are; only component types named by
  // StandStillDrops are left out.
  json kept = json::array();
  for (json& c : still["components"])
    if (!(c.is_object() && cubes::StandStillDrops(c.value("type", "")))) kept.push_back(c);
  still["components"] = kept;
  still["active"] = false;
  still["position"] = Array(cubes::kStandStillPosition);
  still["rotation"] = Array(cubes::kStandStillRotation);
  still["scale"] = Array(cubes::kStandStillScale);

  // This reference stays good through the loop below, which appends to this list but does not
  // touch the object that holds it.
  json& children = (*chain.back())["children"];
  std::string baseName = cube.value("name", "Cube");
  int made = 0;
  cubes::ForEachPlace(offset, cubeSize, [&](int index, vec3 at) {
    json a = cube;
    a["name"] = fmt::format("{} {}", baseName, index);
    // `at` is an offset along the world's axes, so it is added to the world origin and brought
    // back to local space. With the creator at world x 12 under scale 2, an `at` of x 4 means
    // world x 16 and is stored as local x 2. The final 1 makes the translation apply.
    a["position"] = Array(vec3(toLocal * glm::vec4(origin + at, 1)));
    a["rotation"] = unrotated;
    if (!a["children"].is_array()) a["children"] = json::array();
    // Each cube gets its own stand-still copy, placed after any children the template already had.
    a["children"].push_back(still);
    children.push_back(std::move(a));
    ++made;
  });
  return made;
}

}  // namespace

int RunCreateCubes(const CreateCubesArgs& args) {
  std::string assetsDir = args.assetsDir.empty() ? DefaultAssetsDir() : args.assetsDir;
  json scene;
  std::string error, original;
  if (!ReadJson(args.scene, scene, error, &original)) {
    fmt::print(stderr, "author create-cubes: {}: {}\n", args.scene, error);
    return 1;
  }
  int made = 0;
  try {
    // A refusal can come after the tree has gained empty lists, which does no harm as the tree is
    // then dropped.
    made = AddCubes(scene, args, assetsDir);
  } catch (const Refused& r) {
    fmt::print(stderr, "author create-cubes: {}; nothing written\n", r.message);
    return 1;
  }
  // The edited scene must still load: check it before it replaces the file.
  std::string text = Dump(scene, LayoutOf(original));
  AssetLibrary library(assetsDir, true);
  // Checks the very text that will be written, not the tree it came from.
  std::vector<std::string> faults = library.CheckSceneText(text, args.scene);
  if (!faults.empty()) {
    for (auto& f : faults) fmt::print(stderr, "{}\n", f);
    fmt::print(stderr, "author create-cubes: the edited scene would not load; nothing written\n");
    return 1;
  }
  if (!ReplaceFile(args.scene, text, error)) {
    fmt::print(stderr, "author create-cubes: {}: {}; the file is as it was\n", args.scene, error);
    return 1;
  }
  fmt::print("author create-cubes: {} cubes written into {}\n", made, args.scene);
  return 0;
}

}  // namespace mp::app
