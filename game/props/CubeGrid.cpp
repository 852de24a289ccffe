/*
 * Checks a cube grid against the scene's object limit and walks its cells, leaving the building to
 * the callback. ForEachPlace checks nothing itself, so Refusal has to return an empty string
 * first. No state is kept between calls.
 */
#include "game/props/CubeGrid.h"

#include <fmt/format.h>

#include "engine/data/JsonValues.h"

namespace mp::cubes {

std::string Refusal(int offset, int cubeSize, int64_t objectsPerCopy) {
  if (offset <= 0) return "field \"offset\" must be above 0, got " + std::to_string(offset);
  if (cubeSize <= 0) return "field \"cubeSize\" must be above 0, got " + std::to_string(cubeSize);
  const int64_t limit = data::kMaxObjects;
  const int64_t perCube = 2 * std::max<int64_t>(objectsPerCopy, 1);
  // Stepwise, so that no product can overflow: each factor is checked against the limit first.
  int64_t cubes = cubeSize;
  // Short-circuiting stops at the first factor past the limit. For cubeSize 10 and 3 objects per
  // copy, perCube is 6 and the total 6000.
  bool fits = cubes <= limit && (cubes *= cubeSize) <= limit && (cubes *= cubeSize) <= limit &&
              perCube <= limit && cubes * perCube <= limit;
  if (fits) return "";
  return fmt::format(
      "field \"cubeSize\": {0} x {0} x {0} cubes of {1} objects each (the cube and its stand-still "
      "copy) are more than the {2} objects a scene may hold",
      cubeSize, perCube, limit);
}

// The index equals x + cubeSize * (y + cubeSize * z): with cubeSize 3 and offset 2, cell (1, 2, 0)
// gets index 7 at (2, 4, 0).
void ForEachPlace(int offset, int cubeSize, const std::function<void(int, vec3)>& place) {
  const float step = float(offset);
  int index = 0;
  for (int z = 0; z < cubeSize; ++z)
    for (int y = 0; y < cubeSize; ++y)
      for (int x = 0; x < cubeSize; ++x)
        place(index++, vec3(float(x) * step, float(y) * step, float(z) * step));
}

bool StandStillDrops(std::string_view type) {
  return type == "scrJunk" || type == "BoxCollider" || type == "SphereCollider" ||
         type == "CapsuleCollider" || type == "CylinderCollider" || type == "CharacterController";
}

}  // namespace mp::cubes
