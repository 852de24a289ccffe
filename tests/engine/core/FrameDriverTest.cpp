#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "engine/FrameDriver.h"
#include "support/HookRecorder.h"

using mp::test::HookRecorder;

namespace {

// Writes the end-of-frame phase into the hook list.
class EndOfFrameMark : public mp::System {
 public:
  void OnEndOfFrame() override { HookRecorder::Calls().push_back("endOfFrame"); }
};

// Destroys its own object in OnLateUpdate: the removal falls due at the frame's end.
class SelfDestroyer : public mp::Behaviour {
 public:
  void OnLateUpdate() override { world().Destroy(gameObject()); }
};

class FrameDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HookRecorder::Register();
    HookRecorder::Calls().clear();
    world().AddSystem(std::make_unique<EndOfFrameMark>());
  }
  mp::World& world() { return engine_.world(); }
  std::vector<std::string>& calls() { return HookRecorder::Calls(); }

  mp::Engine engine_{mp::EngineOptions{"", ":memory:", 1}};
};

// The host draws after OnLateUpdate and before the end-of-frame phase and the removal of
// objects destroyed during the frame; its end-of-frame step comes after World::Frame.
TEST_F(FrameDriverTest, RendersAtTheRenderStageOfTheFrame) {
  world().CreateObject("r").AddComponent<HookRecorder>();
  mp::Ref<mp::GameObject> doomed = &world().CreateObject("doomed");
  doomed->AddComponent<SelfDestroyer>();
  bool doomedDrawn = false;
  mp::FrameSteps steps;
  steps.input = [&](int frame) {
    calls().push_back("input " + std::to_string(frame));
    return true;
  };
  steps.render = [&] {
    calls().push_back("render");
    doomedDrawn = bool(doomed);
  };
  steps.endFrame = [&](int frame) {
    calls().push_back("endFrame " + std::to_string(frame) + (doomed ? " doomed" : " gone"));
  };
  mp::FrameDriver driver(world(), std::move(steps));
  calls().clear();
  ASSERT_TRUE(driver.Step(world().time.fixedDeltaTime));  // one fixed step
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"input 0", "r.start", "r.fixed", "r.update", "r.late",
                                      "render", "endOfFrame", "endFrame 0 gone"}));
  EXPECT_TRUE(doomedDrawn);
  EXPECT_EQ(driver.frame(), 1);
  EXPECT_EQ(world().time.frameCount, 1);
}

// A host that is closing refuses the frame in its input step: nothing of the frame runs.
TEST_F(FrameDriverTest, AnInputStepThatRefusesRunsNoFrame) {
  world().CreateObject("r").AddComponent<HookRecorder>();
  int renders = 0, ends = 0;
  mp::FrameSteps steps;
  steps.input = [](int) { return false; };
  steps.render = [&] { ++renders; };
  steps.endFrame = [&](int) { ++ends; };
  mp::FrameDriver driver(world(), std::move(steps));
  calls().clear();
  EXPECT_FALSE(driver.Step(1.0f / 60));
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(renders + ends, 0);
  EXPECT_EQ(driver.frame(), 0);
  EXPECT_EQ(world().time.frameCount, 0);
}

// The render stage belongs to the driver while it lives; frames run without one draw nothing.
TEST_F(FrameDriverTest, TheRenderStageIsReleasedWithTheDriver) {
  int renders = 0;
  {
    mp::FrameSteps steps;
    steps.render = [&] { ++renders; };
    mp::FrameDriver driver(world(), std::move(steps));
    driver.Step(1.0f / 60);
  }
  world().Frame(1.0f / 60);
  EXPECT_EQ(renders, 1);
  EXPECT_FALSE(world().renderStage);
}

}  // namespace
