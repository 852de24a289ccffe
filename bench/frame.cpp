// Cost of an empty frame over 1,000 objects with one behaviour each, beside a bare loop
// that makes the same virtual calls, in the same run.
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/FrameDriver.h"
#include "engine/core/core.h"

namespace {

class Idle : public mp::Behaviour {
 public:
  int ticks = 0;
  // The body is a bare increment, so the timings show mostly the cost of reaching it.
  void OnUpdate() override { ++ticks; }
};

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main() {
  constexpr int kObjects = 1000;
  constexpr int kFrames = 5000;
  mp::Engine engine(mp::EngineOptions{"", ":memory:", 1});
  mp::World& world = engine.world();
  for (int i = 0; i < kObjects; ++i) world.CreateObject(std::to_string(i)).AddComponent<Idle>();
  mp::FrameDriver driver(world, {});  // the hosts' frame: input, World::Frame, end of frame
  // One untimed step first, so that first-frame work for the new objects stays out of the average.
  driver.Step(1.0f / 60);

  auto t0 = std::chrono::steady_clock::now();
  for (int f = 0; f < kFrames; ++f) driver.Step(1.0f / 60);
  // Seconds per frame: 5000 frames in 0.5 s give 0.0001, printed below as 100 us.
  double engineCost = Seconds(std::chrono::steady_clock::now() - t0) / kFrames;

  // Held through base pointers and allocated one by one, so the loop calls OnUpdate through the
  // base class on scattered objects.
  std::vector<std::unique_ptr<mp::Behaviour>> bare;
  for (int i = 0; i < kObjects; ++i) bare.push_back(std::make_unique<Idle>());
  t0 = std::chrono::steady_clock::now();
  for (int f = 0; f < kFrames; ++f)
    for (auto& b : bare) b->OnUpdate();
  double bareCost = Seconds(std::chrono::steady_clock::now() - t0) / kFrames;

  std::printf("empty frame, %d objects with one behaviour: %.2f us per frame\n", kObjects,
              engineCost * 1e6);
  std::printf("bare loop of the same %d update calls:      %.2f us per frame\n", kObjects,
              bareCost * 1e6);
  // How many times dearer the engine's whole frame is than the calls alone: 30 us against 2 us
  // prints 15.0x.
  std::printf("ratio: %.1fx\n", engineCost / bareCost);
  // Both costs again as one `row|` line for scripts/bench.sh.
  std::printf(
      "row|empty frame, %d objects with one behaviour|%.1f us/frame|bare virtual calls %.1f "
      "us/frame|\n",
      kObjects, engineCost * 1e6, bareCost * 1e6);
  return 0;
}
