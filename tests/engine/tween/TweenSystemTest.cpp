// The tween system inside a World: tweens advance in the frame's tween phase, after the
// behaviours' updates, and the manager's warnings reach the World's log.
#include "engine/tween/TweenSystem.h"

#include <gtest/gtest.h>

#include <memory>

namespace mp {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Starts a linear tween of `value` from its first per-frame update.
struct Starter : Behaviour {
  float value = 0;
  int frame = 0;
  int doneAt = 0;
  void OnUpdate() override {
    ++frame;
    if (frame == 1)
      Tweens().To(&value, 1, 0.5f).SetEase(EaseType::Linear).OnComplete([this] { doneAt = frame; });
  }
};

TEST(TweenSystem, ATweenMadeInAnUpdateGetsThatFramesTweenPhase) {
  World world;
  world.AddSystem(std::make_unique<TweenSystem>(world));
  Starter& s = world.CreateObject("starter").AddComponent<Starter>();
  world.Frame(kFrame);
  EXPECT_NEAR(s.value, kFrame / 0.5f, 1e-6f);
  for (int i = 0; i < 40; ++i) world.Frame(kFrame);
  EXPECT_EQ(s.doneAt, 30);
  EXPECT_EQ(s.value, 1);
}

TEST(TweenSystem, WarningsGoToTheWorldsLog) {
  World world;
  world.AddSystem(std::make_unique<TweenSystem>(world));
  float a = 0, b = 0;
  Tweens().SetCapacity(1);
  Tweens().To(&a, 1, 1.0f);
  Tweens().To(&b, 1, 1.0f);
  EXPECT_EQ(world.log.Count("tween: capacity of 1 tweens exceeded; growing"), 1);
}

TEST(TweenSystem, ShakesRepeatWithTheWorldsSeed) {
  auto run = [](uint32_t seed) {
    World world;
    world.AddSystem(std::make_unique<TweenSystem>(world));
    world.random.Seed(seed);
    Transform& t = world.CreateObject("cam").transform();
    Tweens().ShakePosition(t, 0.5f, vec3(1));
    for (int i = 0; i < 10; ++i) world.Frame(kFrame);
    return t.localPosition();
  };
  EXPECT_EQ(run(3), run(3));
  EXPECT_NE(run(3), run(4));
}

}  // namespace
}  // namespace mp
