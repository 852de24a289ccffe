// Camera: the view the renderer draws from and the audio listener hears from. The object tagged
// "MainCamera" that has an active, enabled Camera is the main one; it looks along its transform's
// forward (+Z), Y up. Owned by its GameObject. Screen points are pixels from the top left.
#pragma once

#include <glm/mat4x4.hpp>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"
#include "engine/core/Math.h"

namespace mp {

class World;

struct Ray {
  vec3 origin{0};
  vec3 direction{0, 0, 1};  // unit length
};

class Camera final : public Component {
 public:
  float fieldOfView = 60;                        // vertical, degrees
  float nearClipPlane = 0.3f;                    // metres
  float farClipPlane = 1000;                     // metres
  vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1};  // the clear colour, RGBA 0..1
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in metres, when orthographic

  void VisitFields(FieldVisitor& v) override {
    v("fieldOfView", fieldOfView);
    v("nearClipPlane", nearClipPlane);
    v("farClipPlane", farClipPlane);
    v("backgroundColor", backgroundColor);
    v("orthographic", orthographic);
    v("orthographicSize", orthographicSize);
  }

  void OnCreate() override;
  void OnDestroy() override;

  // World to view space (GL convention: the camera looks down -Z).
  glm::mat4 ViewMatrix() const;
  glm::mat4 ProjectionMatrix(float aspect) const;
  // Pixel position (from the top left) and depth in metres in front of the camera.
  vec3 WorldToScreenPoint(vec3 world, vec2 screenSize) const;
  Ray ScreenPointToRay(vec2 pixel, vec2 screenSize) const;

  // The main camera of `world`, or nullptr.
  static Camera* Main(const World& world);
  // The size of the screen the host draws to, in pixels (540 x 960 until a window opens).
  static vec2 screenSize;
};

}  // namespace mp
