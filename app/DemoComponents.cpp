/*
 * Sample behaviour and data asset that exercise the engine. On start the spinner logs its
 * greetings, schedules Shout by name and starts an endless bob; from then on each update adds a
 * small turn. The name given to Invoke has to match the operation registered at the bottom.
 */
#include "app/DemoComponents.h"

#include "engine/tween/tween.h"
#include "engine/ui/Joystick.h"

namespace mp::app {

void DemoSettings::VisitFields(FieldVisitor& v) {
  v("speedScale", speedScale);
  v("greeting", greeting);
}

void DemoSettings::OnLoaded() {
  ++loads;
}

void DemoSpinner::VisitFields(FieldVisitor& v) {
  v("speed", speed);
  v("axis", axis);
  v("message", message);
  v("shoutAfter", shoutAfter);
  v("settings", settings);
  v("partner", partner);
  v("stick", stick);
  v("bob", bob);
}

void DemoSpinner::OnStart() {
  LogLine("demo: " + message);
  if (settings) LogLine("demo: " + settings->greeting + " from " + gameObject().name);
  if (partner) LogLine("demo: " + gameObject().name + " spins with " + partner->gameObject().name);
  // 0 still schedules the call; only a negative delay turns it off.
  if (shoutAfter >= 0) Invoke("Shout", shoutAfter);
  // The tween engine is an engine system; without it the spinner only turns.
  if (TweenSystem* tweens = world().GetSystem<TweenSystem>(); tweens && bob != 0) {
    // Measured once from the starting position: with y at 1 and bob 2 it swings between 1 and 3.
    vec3 top = transform().localPosition() + vec3(0, bob, 0);
    tweens->tweens()
        .LocalMove(transform(), top, 1.0f)
        .SetEase(EaseType::InOutSine)
        .SetLoops(-1, LoopType::Yoyo);
  }
}

void DemoSpinner::OnUpdate() {
  // A zero axis cannot be normalized; the division would put NaN into the rotation.
  if (glm::length(axis) <= 0) return;
  float scale = settings ? settings->speedScale : 1.0f;
  if (stick) scale *= 1 + stick->Horizontal();
  // 90 degrees per second at scale 1 and 1/60 s is 1.5 degrees a frame.
  float degrees = speed * scale * world().time.deltaTime;
  quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  transform().SetLocalRotation(transform().localRotation() * turn);
}

void DemoSpinner::Shout() {
  LogLine("demo: shout");
}

void RegisterDemoTypes() {
  Types().Add<DemoSpinner>("DemoSpinner").Operation("Shout", &DemoSpinner::Shout);
  Types().Add<DemoSettings>("DemoSettings");
}

}  // namespace mp::app
