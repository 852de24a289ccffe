// The nine stages of a frame (the order written at the top of engine/core/Component.h), seen
// across the engine's systems in one frame run by the frame driver: input, starts, fixed steps
// with the physics events, updates, calls by name and sequences, tweens, late updates and the
// host's drawing, end-of-frame sequences, removal of the destroyed, then the host's end step.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/FrameDriver.h"
#include "engine/physics/physics.h"
#include "engine/sequence/Sequence.h"
#include "engine/tween/TweenSystem.h"
#include "support/TestWorld.h"

namespace mp::test {
namespace {

std::vector<std::string>& Stages() {
  static std::vector<std::string> stages;
  return stages;
}

// Starts in the measured frame and is destroyed during it.
class Doomed : public Behaviour {
 public:
  void OnStart() override {
    Stages().push_back(world().input.GetKeyDown('k') ? "2 start, key down" : "2 start");
  }
  void OnDestroy() override { Stages().push_back("9 destroyed"); }
};

// In its first late update it arms the next frame: a call by name, a sequence, a tween, a
// trigger it overlaps and an object to destroy. Then it writes what it receives.
class StageProbe : public Behaviour {
 public:
  float tweened = 0;
  Ref<GameObject> doomed;

  void OnFixedUpdate() override { Stages().push_back("3 fixed step"); }
  void OnTriggerEnter(Collider&) override { Stages().push_back("3 trigger enter"); }
  void OnUpdate() override {
    Stages().push_back("4 update");
    if (doomed) world().Destroy(*doomed);
  }
  void Call() { Stages().push_back("5 call by name"); }
  void OnLateUpdate() override {
    Stages().push_back("7 late update");
    if (!std::exchange(armed_, true)) Arm();
  }

 private:
  void Arm() {
    Invoke("Call", 0.01f);
    StartSequence(*this, Waits());
    Tweens().To(&tweened, 1, 1).OnUpdate([] { Stages().push_back("6 tween"); });
    gameObject().AddComponent<BoxCollider>().isTrigger = true;
    GameObject& body = world().CreateObject("Body");
    body.AddComponent<BoxCollider>();
    body.AddComponent<Rigidbody>().useGravity = false;
    GameObject& d = world().CreateObject("Doomed");
    d.AddComponent<Doomed>();
    doomed = &d;
  }
  Sequence Waits() {
    co_await NextFrame();
    Stages().push_back("5 sequence");
    co_await EndOfFrame();
    Stages().push_back("8 end of frame");
  }

  bool armed_ = false;
};

TEST(FrameStages, RunInTheirWrittenOrderAcrossSystems) {
  Types().Add<StageProbe>("StageProbe").Operation("Call", &StageProbe::Call);
  TestWorld tw(0.02f);
  World& w = tw.world();
  w.time.fixedDeltaTime = 0.02f;  // one fixed step a frame
  w.CreateObject("Probe").AddComponent<StageProbe>();
  tw.Frame();  // the probe starts and arms the next frame
  Stages().clear();

  // The measured frame, as a host runs it.
  FrameSteps steps;
  steps.input = [&w](int) {
    w.input.PressKey('k');
    Stages().push_back("1 input sampled");
    return true;
  };
  steps.render = [] { Stages().push_back("7 host renders"); };
  steps.endFrame = [](int) { Stages().push_back("after the frame"); };
  FrameDriver(w, std::move(steps)).Step(0.02f);
  EXPECT_EQ(Stages(), (std::vector<std::string>{
                          "1 input sampled", "2 start, key down", "3 fixed step", "3 trigger enter",
                          "4 update", "5 call by name", "5 sequence", "6 tween", "7 late update",
                          "7 host renders", "8 end of frame", "9 destroyed", "after the frame"}));
}

}  // namespace
}  // namespace mp::test
