// Demo types for the sample scenes under assets/: not game code, just enough to show the
// engine moving, logging and calling by name. Registered by the app (RegisterDemoTypes).
#pragma once

#include <string>

#include "engine/core/core.h"

namespace mp {
class Joystick;
}

namespace mp::app {

// A data asset shared by the demo spinners: a speed factor and a greeting.
class DemoSettings final : public Asset {
 public:
  float speedScale = 1;
  std::string greeting = "hello";
  int loads = 0;  // how many times OnLoaded ran

  void VisitFields(FieldVisitor& v) override;
  void OnLoaded() override;
};

// Turns its object about `axis` at `speed` degrees per second (times the settings' factor,
// and faster or backwards with the stick's horizontal axis), bobs up and down by `bob` units
// when the World has its tween engine, logs "demo: <message>" on its first frame and
// "demo: shout" from its operation "Shout".
class DemoSpinner final : public Behaviour {
 public:
  float speed = 90;  // degrees per second
  vec3 axis{0, 1, 0};
  std::string message = "spinning";
  float shoutAfter = -1;  // seconds after the first frame to call "Shout"; < 0 never
  Ref<DemoSettings> settings;
  Ref<Transform> partner;  // another spinner, named in the log on the first frame
  Ref<Joystick> stick;
  float bob = 0;  // units up and down, one second each way

  void VisitFields(FieldVisitor& v) override;
  void OnStart() override;
  void OnUpdate() override;
  void Shout();
};

// Registers DemoSpinner and DemoSettings. Safe to call more than once.
void RegisterDemoTypes();

}  // namespace mp::app
