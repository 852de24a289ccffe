// Animator: named bool, int, float and trigger parameters set at run time (no state
// machine), and a few procedural motions driven by them: "spin" turns an object about a
// local axis at degreesPerSecond x a float parameter (a shredder's rollers with "Speed");
// "pulse" swells an object's scale briefly when a trigger fires (a character's "Win",
// "Lose"). Owned by its GameObject; the FxSystem advances the motions in the tween phase.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace mp {

enum class MotionKind { Spin, Pulse };
std::span<const char* const> EnumNames(MotionKind);  // "spin", "pulse"

struct AnimatorMotion {
  std::string parameter;  // the float (spin) or trigger (pulse) that drives it
  MotionKind kind = MotionKind::Spin;
  Ref<GameObject> target;        // the object moved; empty for the animator's own object
  vec3 axis{1, 0, 0};            // spin: local axis
  float degreesPerSecond = 360;  // spin: at a parameter value of 1
  float pulseScale = 1.2f;       // pulse: peak scale factor
  float pulseDuration = 0.3f;    // pulse: seconds

  void VisitFields(FieldVisitor& v);

  // Run-time state of a pulse (not a field).
  float pulseTime = -1;  // seconds into the pulse; < 0 when none runs
  vec3 baseScale{1};
  // Run-time state of a spin: the last frame's turn, the same for the same angle and axis.
  float turnDegrees = 0;
  vec3 turnAxis{0};
  quat turn{1, 0, 0, 0};
  bool turnKnown = false;
};

class Animator final : public Component {
 public:
  std::string controller;  // the animation set's name, for the renderer
  float speed = 1;         // multiplies every motion's rate
  std::vector<AnimatorMotion> motions;

  void VisitFields(FieldVisitor& v) override;

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetInteger(std::string_view name, int value);
  int GetInteger(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name) const;
  // A trigger stays set until a motion uses it or it is reset.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  bool GetTrigger(std::string_view name) const;
  bool HasParameter(std::string_view name) const { return params_.count(name) > 0; }

  // Moves the motions on by `dt` seconds (the FxSystem calls it each frame).
  void Advance(float dt);

  // Every Set/Reset call in order, as "SetFloat Speed 0.5", "SetTrigger Win" (the latest
  // kKeptCalls), and the number of calls since the start.
  static constexpr size_t kKeptCalls = 1024;
  std::vector<std::string> calls() const;
  int callCount = 0;
  int pulseCount = 0;  // pulses started by triggers

  void OnCreate() override;

 private:
  enum class Kind { Bool, Int, Float, Trigger };
  struct Param {
    Kind kind;
    double number = 0;  // bools and triggers as 0 / 1; a double holds every int exactly
  };
  struct Call;
  // Records "<call> <name>[ <value>]" and sets the parameter; returns the kept record.
  Call& Set(const char* call, std::string_view name, Kind kind, double number,
            std::string_view value);
  double Get(std::string_view name, Kind kind) const;
  void Spin(AnimatorMotion& m, Transform& t, float dt);
  void Pulse(AnimatorMotion& m, Transform& t, float dt, std::vector<Param*>& used);

  std::map<std::string, Param, std::less<>> params_;  // never erased: keys stay put
  // One kept call: the call's name (a literal), the parameter's name (a key of params_) and
  // the value's text, or for SetFloat the float (written out only when calls() is asked for,
  // as SetFloat runs every frame for some parameters). Put together as text by calls().
  struct Call {
    const char* call = "";
    const std::string* name = nullptr;
    char value[24] = {};
    uint8_t valueLength = 0;
    bool isFloat = false;
    float floatValue = 0;
  };
  // The kept calls, a ring once full (`nextCall_` the oldest): a steady stream of calls
  // allocates nothing.
  std::vector<Call> calls_;
  size_t nextCall_ = 0;
  std::vector<Param*> used_;  // Advance's triggers consumed this frame, kept for its storage
};

}  // namespace mp
