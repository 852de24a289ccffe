// Crane cost: (1) one magnet physics step pulling 200 listed junk items, (2) one whole headless
// frame (World::Frame at 60 Hz) of a crane scene with 300 junk items around the magnet's
// trigger, each beside the bare physics step of the same scene, timed turn about in one run.
// Prints microseconds per step / frame. No game manager: the magnet's calls into it are skipped.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "engine/Engine.h"
#include "engine/FrameDriver.h"
#include "engine/core/core.h"
#include "engine/physics/physics.h"
#include "game/Register.h"
#include "game/junk/scrJunk.h"
#include "game/crane/scrMagnet.h"

namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::micro>(b - a).count();
}

struct Scene {
  mp::Engine engine{mp::EngineOptions{"", ":memory:", 1}};
  mp::scrMagnet* magnet = nullptr;
  std::vector<mp::scrJunk*> junk;

  explicit Scene(int items) {
    mp::World& w = engine.world();
    mp::GameObject& m = w.CreateObject("Magnet");
    m.transform().SetPosition({0, 2, 0});
    auto& trigger = m.AddComponent<mp::SphereCollider>();
    trigger.isTrigger = true;
    trigger.radius = 6;
    mp::GameObject& p = w.CreateObject("Point", &m.transform());
    p.transform().SetLocalPosition({0, -1, 0});
    magnet = &m.AddComponent<mp::scrMagnet>();
    magnet->mainPoints = {&p.transform()};
    magnet->itemWeightLimit = 1e9f;
    magnet->power = 40;
    for (int i = 0; i < items; ++i) {
      mp::GameObject& j = w.CreateObject("Junk" + std::to_string(i));
      j.tag = "Junk";
      float a = float(i) * 0.7f;
      j.transform().SetPosition(
          {std::cos(a) * (3 + float(i % 30)), 0.5f, std::sin(a) * (3 + float(i % 30))});
      j.AddComponent<mp::BoxCollider>();
      auto& s = j.AddComponent<mp::scrJunk>();
      s.maxHoldDistance = 0;  // never caught: every step pulls every item
      junk.push_back(&s);
    }
    w.Frame(1.0f / 60);
  }
};

// Prints the figures, and a `row|...` line for scripts/bench.sh.
template <class A, class B>
void TurnAbout(const char* what, const char* bare, int rounds, A&& a, B&& b) {
  std::vector<double> ta, tb;
  for (int i = 0; i < rounds; ++i) {
    auto t0 = Clock::now();
    a();
    auto t1 = Clock::now();
    b();
    auto t2 = Clock::now();
    ta.push_back(Micros(t0, t1));
    tb.push_back(Micros(t1, t2));
  }
  std::sort(ta.begin(), ta.end());
  std::sort(tb.begin(), tb.end());
  std::printf("%-44s median %8.1f us   %-30s median %8.1f us\n", what, ta[ta.size() / 2], bare,
              tb[tb.size() / 2]);
  std::printf("row|%s|median %.1f us, p99 %.1f us|%s median %.1f us|\n", what, ta[ta.size() / 2],
              ta[ta.size() * 99 / 100], bare, tb[tb.size() / 2]);
}

}  // namespace

int main() {
  mp::game::RegisterGameTypes();
  {
    Scene s(200);
    for (mp::scrJunk* j : s.junk) s.magnet->junks.push_back(j);
    mp::PhysicsWorld& physics = mp::Physics();
    float step = s.engine.world().time.fixedDeltaTime;
    TurnAbout(
        "magnet step, 200 listed items", "bare physics step", 500,
        [&] { s.magnet->OnFixedUpdate(); }, [&] { physics.OnPhysicsStep(step); });
  }
  {
    Scene s(300);
    mp::PhysicsWorld& physics = mp::Physics();
    float step = s.engine.world().time.fixedDeltaTime;
    mp::FrameDriver driver(s.engine.world(), {});
    TurnAbout(
        "whole frame, crane scene, 300 junk", "bare physics step", 500,
        [&] { driver.Step(1.0f / 60); }, [&] { physics.OnPhysicsStep(step); });
    std::printf("listed by the magnet at the end: %zu\n", s.magnet->junks.size());
  }
  return 0;
}
