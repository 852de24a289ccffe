// A behaviour that writes each lifecycle hook it receives into a shared list, so tests
// can check the order of hooks within and across frames.
#pragma once

#include <string>
#include <vector>

#include "engine/core/core.h"

namespace mp::test {

class HookRecorder : public Behaviour {
 public:
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
  std::string label = "r";
  Ref<GameObject> other;  // a reference, for copy tests

  void VisitFields(FieldVisitor& v) override {
    v("label", label);
    v("other", other);
  }
  void OnCreate() override { Calls().push_back(label + ".create"); }
  void OnEnable() override { Calls().push_back(label + ".enable"); }
  void OnDisable() override { Calls().push_back(label + ".disable"); }
  void OnStart() override { Calls().push_back(label + ".start"); }
  void OnFixedUpdate() override { Calls().push_back(label + ".fixed"); }
  void OnUpdate() override { Calls().push_back(label + ".update"); }
  void OnLateUpdate() override { Calls().push_back(label + ".late"); }
  void OnDestroy() override { Calls().push_back(label + ".destroy"); }
  void Ping() { Calls().push_back(label + ".ping"); }

  static void Register() {
    Types().Add<HookRecorder>("HookRecorder").Operation("Ping", &HookRecorder::Ping);
  }
};

}  // namespace mp::test
