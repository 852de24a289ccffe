// scrCubeLevelCreator: an authoring aid that builds a cube of cubeSize^3 junk cubes spaced
// `offset` apart under itself ("CreateCubes", also `magpile author create-cubes`; both lay the
// grid out through CubeGrid.h). Nothing calls it during play. The cubes it creates belong to it
// as children.
#pragma once

#include <string>

#include "engine/core/core.h"

namespace mp {

class scrCubeLevelCreator : public Behaviour {
 public:
  Ref<GameObject> cubeTemp;  // one junk cube with a scrJunk and a collider
  int offset = 0;            // spacing in world units
  int cubeSize = 0;          // cubes along each edge

  void VisitFields(FieldVisitor& v) override {
    v("cubeTemp", cubeTemp);
    v("offset", offset);
    v("cubeSize", cubeSize);
  }

  // Creates the cubes; each has one hidden stand-still copy as its last child, without
  // scrJunk and collider. Returns how many cubes it made (0, with a log line, for values
  // Refusal() names).
  int CreateCubes();
  // Why CreateCubes would refuse these values (no template, a non-positive value, a grid
  // beyond one scene's objects), or "" when they are fine.
  std::string Refusal() const;
};

}  // namespace mp
