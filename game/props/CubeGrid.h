// CubeGrid: the layout a scrCubeLevelCreator builds, one routine for the in-game "CreateCubes"
// and for `magpile author create-cubes`. cubeSize^3 cubes stand `offset` world units apart
// from the creator's position along the world axes (x fastest, then y, then z), each a copy
// of the template unrotated in the world, with one stand-still copy as its last child: hidden,
// at the cube's own place, unrotated and at local scale 1 (so it looks exactly like its cube),
// without the template's scrJunk and colliders. Plain values only; callers own what they build.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace mp::cubes {

// Why a grid of these values cannot be made, or "" when it can: offset and cubeSize must be
// above 0, and the grid's objects (objectsPerCopy for the cube and again for its stand-still
// copy) must fit in one scene as the loader takes it. Checked before anything is built.
std::string Refusal(int offset, int cubeSize, int64_t objectsPerCopy);

// Calls place(index, at) for every cube in order, `at` from the creator's world position.
void ForEachPlace(int offset, int cubeSize, const std::function<void(int index, vec3 at)>& place);

// True for the component types the stand-still copy leaves out.
bool StandStillDrops(std::string_view type);

// The stand-still copy's local transform under its cube.
inline constexpr vec3 kStandStillPosition{0}, kStandStillRotation{0}, kStandStillScale{1};

}  // namespace mp::cubes
