#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace mp {

quat EulerToQuat(vec3 d) {
  // qy * qx * qz multiplied out over the half angles: three sine-cosine pairs, no products
  // of whole quaternions (tweens turn objects with it every frame).
  vec3 h = glm::radians(d) * 0.5f;
  float cx = std::cos(h.x), sx = std::sin(h.x);
  float cy = std::cos(h.y), sy = std::sin(h.y);
  float cz = std::cos(h.z), sz = std::sin(h.z);
  return quat(cx * cy * cz + sx * sy * sz, sx * cy * cz + cx * sy * sz, cx * sy * cz - sx * cy * sz,
              cx * cy * sz - sx * sy * cz);
}

float WrapDegrees(float a) {
  float w = std::fmod(a, 360.0f);
  if (w < 0) w += 360.0f;
  if (w >= 360.0f) w -= 360.0f;
  return w;
}

vec3 QuatToEuler(quat q) {
  // R = Ry * Rx * Rz; glm matrices are column-major, m[col][row].
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  float sx = -m[2][1];
  sx = std::clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  vec3 deg = glm::degrees(vec3(x, y, z));
  return {WrapDegrees(deg.x), WrapDegrees(deg.y), WrapDegrees(deg.z)};
}

}  // namespace mp
