/*
 * Builds view and projection matrices from the transform and the fields, and uses them to turn
 * world points into pixels and pixels into rays. Both directions take the aspect from the given
 * size and flip Y, since pixels count downwards and clip space upwards. Cameras enter the World's
 * list on creation and leave it on destruction; Main chooses from that list.
 */
#include "engine/core/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/ReferenceScreen.h"
#include "engine/core/World.h"

namespace mp {

vec2 Camera::screenSize = kReferenceScreen;

glm::mat4 Camera::ViewMatrix() const {
  const Transform& t = transform();
  // Scale is left out, so a scaled object does not distort the view.
  glm::mat4 world = glm::translate(glm::mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  // The engine's forward is +Z; GL's camera looks down -Z.
  return glm::scale(glm::mat4(1), vec3(1, 1, -1)) * glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix(float aspect) const {
  // Keeps near above zero and far beyond near; equal planes would make the projection divide by
  // zero.
  float n = std::max(nearClipPlane, 1e-4f), f = std::max(farClipPlane, n + 1e-3f);
  if (orthographic) {
    float h = orthographicSize, w = h * aspect;
    return glm::ortho(-w, w, -h, h, n, f);
  }
  return glm::perspective(glm::radians(fieldOfView), aspect, n, f);
}

vec3 Camera::WorldToScreenPoint(vec3 world, vec2 size) const {
  glm::mat4 view = ViewMatrix();
  vec4 eye = view * vec4(world, 1);
  vec4 clip = ProjectionMatrix(size.x / std::max(size.y, 1.0f)) * eye;
  // In perspective, w is 0 for a point level with the camera, which then maps to the screen's
  // centre. Behind the camera x and y come out mirrored, so callers should check that the returned
  // z is positive.
  vec2 ndc = clip.w != 0 ? vec2(clip) / clip.w : vec2(0);
  return {(ndc.x * 0.5f + 0.5f) * size.x, (0.5f - ndc.y * 0.5f) * size.y, -eye.z};
}

Ray Camera::ScreenPointToRay(vec2 pixel, vec2 size) const {
  glm::mat4 inv = glm::inverse(ProjectionMatrix(size.x / std::max(size.y, 1.0f)) * ViewMatrix());
  vec2 ndc{pixel.x / size.x * 2 - 1, 1 - pixel.y / size.y * 2};
  // Unprojects the pixel on the near and far planes, so the ray starts on the near plane and not
  // at the camera's position.
  vec4 a = inv * vec4(ndc, -1, 1), b = inv * vec4(ndc, 1, 1);
  vec3 p0 = vec3(a) / a.w, p1 = vec3(b) / b.w;
  return {p0, glm::normalize(p1 - p0)};
}

void Camera::OnCreate() {
  world().TrackCamera(*this, true);
}

void Camera::OnDestroy() {
  world().TrackCamera(*this, false);
}

Camera* Camera::Main(const World& world) {
  // The usual case, without walking the scene: one camera qualifies. Several go by the
  // scene's order, as below.
  Camera* only = nullptr;
  int qualified = 0;
  for (Camera* c : world.cameras()) {
    GameObject& o = c->gameObject();
    if (o.tag != "MainCamera" || !c->isActiveAndEnabled() || o.GetComponent<Camera>() != c)
      continue;
    only = c;
    ++qualified;
  }
  if (qualified <= 1) return only;
  thread_local std::vector<GameObject*> tagged;  // kept: asked several times a frame
  world.FindAllWithTag("MainCamera", tagged);
  for (GameObject* o : tagged)
    if (auto* c = o->GetComponent<Camera>(); c && c->isActiveAndEnabled()) return c;
  return nullptr;
}

}  // namespace mp
