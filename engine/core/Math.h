// Math types and conventions: glm vectors and quaternions; Y up, Z forward, X right.
// Euler angles are degrees applied Z, then X, then Y; read back each in [0, 360).
#pragma once

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace mp {

using glm::quat;
using glm::vec2;
using glm::vec3;
using glm::vec4;

// Rotation from Euler degrees: Z first, then X, then Y.
quat EulerToQuat(vec3 degrees);
// Euler degrees of a rotation, each in [0, 360).
vec3 QuatToEuler(quat q);
// An angle in degrees brought into [0, 360).
float WrapDegrees(float degrees);

inline vec3 Forward() { return {0, 0, 1}; }
inline vec3 Up() { return {0, 1, 0}; }
inline vec3 Right() { return {1, 0, 0}; }

}  // namespace mp
