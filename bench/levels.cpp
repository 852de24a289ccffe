// Level costs, for every scene of an assets folder's build list (assets/build.json):
//  - load: scene load to the end of the first frame, cold (a fresh engine each time) and warm
//    (loaded again in one engine), beside reading and parsing the same scene file as bare JSON;
//  - play: the whole headless frame (UI events from the input, World::Frame) over one attempt
//    at the level, from the play button to its end (at most --seconds of play), with the
//    machine working: the autoplay bot plays, or with --pattern the play button is pressed and
//    the joystick follows a fixed pattern. Beside it, the physics step of the very same frames
//    (the PhysicsWorld's step, timed from inside the frame: one run of one scene). The player's
//    stand-in runs outside the timed part.
// Heap allocations are counted in every measured frame (operator new, replaced by
// tests/support/AllocationCounter.cpp; the physics library's memory comes through it too, from
// the engine's pool), and apart in the steady ones: frames in which no object was made or
// destroyed, no component switched on or off, no tween started, no physics pair began and
// nothing joined the physics (a shred, a drop, a knock, a new scrap bar are events and may
// allocate; a steady frame should not). MAGPILE_BENCH_ALLOC_TRACE=N prints the stacks of the
// first N allocations of measured frames on stderr, each frame closed by a "=== frame" line
// (its count, and "steady" when it is one); addr2line turns the addresses into names.
// Frame and step figures are this thread's CPU time, so that another process sharing the core
// does not count (a preempted frame shows only in the wall-clock p99 printed beside it); loads
// and parses likewise. Reading that clock is a system call: its cost is measured and taken off
// the frames and steps that contain readings (see ClockCostMs). Prints one `row|...` line per
// figure for scripts/bench.sh, and a readable summary line per level.
// Usage: bench_levels [--assets DIR] [--seconds S] [--loads N] [--level N] [--pattern]
// [--loads-only]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/DemoComponents.h"
#include "app/HeadlessRun.h"
#include "app/InputScript.h"
#include "bot/Autoplay.h"
#include "engine/Engine.h"
#include "engine/FrameDriver.h"
#include "engine/core/core.h"
#include "engine/data/data.h"
#include "engine/physics/physics.h"
#include "engine/tween/tween.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Joystick.h"
#include "game/Register.h"
#include "game/ui/scrCanvasManager.h"
#include "support/AllocationCounter.h"

namespace {

using Clock = std::chrono::steady_clock;

// This thread's CPU time in ms: what a frame cost, whatever else ran on the core meanwhile.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// What one CpuMs() call costs (ms; a system call, about half a microsecond here): the time
// between two readings in a row, the median of many. A frame holds two readings per physics
// step and the cost of one more around it, a step the cost of one: both are taken off, so that
// the benchmark's own clock does not count as the game's work.
double ClockCostMs() {
  std::vector<double> d;
  for (int i = 0; i < 2001; ++i) {
    double a = CpuMs();
    d.push_back(CpuMs() - a);
  }
  std::nth_element(d.begin(), d.begin() + long(d.size() / 2), d.end());
  return d[d.size() / 2];
}

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = size_t(p * double(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

struct Options {
  std::string assets;
  double seconds = 60;  // most play measured per level, from the play button to the level's end
  int loads = 5;        // fresh loads per level
  int level = -1;       // one build index only, or every level
  bool bot = true;      // the autoplay bot plays; else the fixed joystick pattern
  bool play = true;     // false (--loads-only): loads and parse only, for profiling a load
};

// The joystick pattern: swing one way, lower, wait, raise, swing back, then a diagonal
// drive both ways (what a forklift needs), over and over. Axes and seconds held.
struct Stroke {
  float x, y;
  double seconds;
};
constexpr Stroke kPattern[] = {{1, 0, 2.2},  {0, -1, 0.4}, {0, 0, 2.0},       {0, 1, 0.4},
                               {-1, 0, 2.5}, {0, 0, 0.5},  {0.7f, 0.7f, 1.0}, {-0.7f, -0.7f, 1.0}};
constexpr double kPatternSeconds = 10.0;  // the strokes' sum

// The player's stand-in without the bot (--pattern): presses the play button 2.5 s into the level
// (after the HUD's loading bar; the button may still be hidden by the first level's camera trailer,
// as a tap on the screen would go through) and again whenever it shows later (a retry), and holds
// the joystick at the pattern's stroke for the game time since play began.
class Driver {
 public:
  // Call before each frame, outside the timed part: it stands for the player's finger.
  void BeginFrame(mp::World& world) {
    Find(world);
    mp::GameObject* play = play_.get();
    bool due = startedAt_ < 0 ? world.time.time >= kFirstClick : play && play->activeInHierarchy();
    if (play && due && world.time.time >= nextClick_) {
      mp::UiEvents(world).Click(*play);
      nextClick_ = world.time.time + 0.5;
      if (startedAt_ < 0) startedAt_ = world.time.time;
    }
    if (startedAt_ < 0) return;
    double t = std::fmod(world.time.time - startedAt_, kPatternSeconds);
    for (const Stroke& s : kPattern) {
      if (t < s.seconds) {
        for (auto& j : sticks_)
          if (j) j->SetAxes(s.x, s.y);
        break;
      }
      t -= s.seconds;
    }
  }

 private:
  static constexpr double kFirstClick = 2.5;
  // The button and the sticks, looked up again once they are gone (a scene load).
  void Find(mp::World& world) {
    bool gone = !play_ || sticks_.empty() || !sticks_.front();
    if (!gone || world.time.time < nextSearch_) return;
    nextSearch_ = world.time.time + 0.25;
    play_ = world.FindPath("Canvas/OutGameUI/PlayHolder/PlayButton");
    if (!play_) play_ = world.Find("PlayButton");
    sticks_.clear();
    for (mp::Joystick* j : world.FindObjectsOfType<mp::Joystick>(true)) sticks_.push_back(j);
  }
  mp::Ref<mp::GameObject> play_;
  std::vector<mp::Ref<mp::Joystick>> sticks_;
  double nextSearch_ = 0;
  double nextClick_ = 0;
  double startedAt_ = -1;
};

// Brackets the physics step inside a frame: the behaviour runs last of the behaviours' physics
// hooks (created after the scene), the system runs after every system's step (added last).
struct StepClock {
  double start = 0;           // CpuMs()
  std::vector<double> steps;  // CPU ms, this frame's steps
};

class StepStart : public mp::Behaviour {
 public:
  StepClock* clock = nullptr;
  void OnFixedUpdate() override { clock->start = CpuMs(); }
};

class StepEnd : public mp::System {
 public:
  explicit StepEnd(StepClock& clock) : clock_(clock) {}
  void OnPhysicsStep(float) override { clock_.steps.push_back(CpuMs() - clock_.start); }

 private:
  StepClock& clock_;
};

// A fresh engine bound to the assets folder, its log kept quiet.
std::unique_ptr<mp::Engine> NewEngine(const std::string& assets) {
  auto engine = std::make_unique<mp::Engine>(mp::EngineOptions{assets, ":memory:", 12345});
  engine->world().log.keep = 1000;
  mp::Assets().SetRoot(assets);
  if (!mp::InstallSceneBuilder(engine->world())) return nullptr;
  return engine;
}

bool ErrorLine(const std::string& line) {
  return line.find("error") != std::string::npos || line.find("cannot") != std::string::npos;
}

struct LevelFigures {
  std::string name;
  bool loaded = false;
  std::vector<double> loads;      // wall ms, scene load to the end of the first frame, cold
  std::vector<double> warmLoads;  // the same, warm
  double parseMs = 0;             // bare JSON parse of the scene file, median
  std::vector<double> frames, wall, steps;  // CPU ms per frame, wall ms per frame, CPU ms per step
  std::vector<double> frameSteps;           // CPU ms of physics in each measured frame
  std::vector<double> allocs;               // heap allocations in each measured frame
  std::vector<double> steadyAllocs;         // the same, frames where nothing came, went or started
  double clockMs = 0;                       // one CpuMs() call, taken off frames and steps
  size_t objects = 0;
  int errors = 0;
  std::string play;  // what the play did, from the game manager: gas and points
};

double ParseMs(const std::string& path, int reps) {
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<double> t;
  for (int i = 0; i < reps; ++i) {
    double t0 = CpuMs();
    auto doc = nlohmann::json::parse(text, nullptr, false);
    t.push_back(CpuMs() - t0);
    if (doc.is_discarded()) return 0;
  }
  return Percentile(t, 0.5);
}

// This thread's CPU ms of one load and its first frame (a core shared with other programs
// does not count); -1 when the scene is refused.
double TimedLoad(mp::World& world, int index) {
  double t0 = CpuMs();
  bool ok = world.LoadSceneNow(index);
  if (ok) world.Frame(1.0f / 60);
  return ok ? CpuMs() - t0 : -1;
}

// The warm and cold loads under their own names, so that a profile can collect one kind only
// (valgrind --tool=callgrind --toggle-collect='*WarmLoad*'); each counts its loads, which
// keeps the compiler from folding the two into one.
int warmLoads = 0, coldLoads = 0;
[[gnu::noinline]] double WarmLoad(mp::World& world, int index) {
  ++warmLoads;
  return TimedLoad(world, index);
}
[[gnu::noinline]] double ColdLoad(mp::World& world, int index) {
  ++coldLoads;
  return TimedLoad(world, index);
}

// Cold: a fresh engine and asset library each time (the first level after start-up). Warm:
// the level loaded again over itself in one engine, its templates and assets already read
// (a retry or the next level), the old scene's unloading included.
void MeasureLoads(const Options& o, int index, LevelFigures& f) {
  for (int r = 0; r < o.loads; ++r) {
    auto engine = NewEngine(o.assets);
    if (!engine) return;
    double ms = ColdLoad(engine->world(), index);
    if (ms < 0) return;
    f.loads.push_back(ms);
  }
  auto engine = NewEngine(o.assets);
  if (!engine || TimedLoad(engine->world(), index) < 0) return;
  for (int r = 0; r < o.loads; ++r) f.warmLoads.push_back(WarmLoad(engine->world(), index));
  f.loaded = true;
}

void MeasurePlay(const Options& o, int index, LevelFigures& f) {
  auto engine = NewEngine(o.assets);
  if (!engine) return;
  mp::World& world = engine->world();
  StepClock clock;
  world.AddSystem(std::make_unique<StepEnd>(clock));
  const bool echo = std::getenv("MAGPILE_BENCH_LOG") != nullptr;  // the play's log on stderr
  world.log.sink = [&](const std::string& line) {
    f.errors += ErrorLine(line);
    if (echo) std::fprintf(stderr, "%.2f %s\n", double(world.time.time), line.c_str());
  };
  if (!world.LoadSceneNow(index)) return;
  // The clock's object goes with the scene, which tells a frame that ended in a load. Its
  // behaviour is made again whenever objects came or went, so that it stays the last one made
  // and no behaviour's physics hook is counted as physics.
  mp::Ref<mp::GameObject> holder;
  mp::Ref<StepStart> start;
  size_t objectsSeen = 0;
  auto keepStart = [&] {
    if (!holder) holder = &world.CreateObject("BenchStepClock");
    if (start && world.objectCount() == objectsSeen) return;
    if (start) world.Destroy(*start);
    start = &holder->AddComponent<StepStart>();
    start->clock = &clock;
    objectsSeen = world.objectCount();
  };
  // The player: the autoplay bot through the input-script path, as `magpile run --autoplay`
  // drives it, or the pattern. Either runs before the timed part of the frame.
  Driver pattern;
  mp::app::InputPlayer player({});
  std::optional<mp::app::AutoplaySession> bot;
  if (o.bot) bot.emplace();
  const float dt = 1.0f / 60;
  double measuredUntil = -1;
  // Warm up until play is pressed (at most 10 s of game time), then measure until the time is
  // up or the level ends in a scene load (a win or a retry).
  const int maxFrames = int((10 + o.seconds) / dt) + 1;
  double c0 = 0;
  uint64_t allocated = 0;
  Clock::time_point t0;
  mp::FrameSteps steps;
  steps.input = [&](int frame) {
    if (bot)
      bot->BeforeFrame(world, player, frame);
    else
      pattern.BeginFrame(world);
    player.BeginFrame(world, frame);
    allocated = mp::test::AllocationsOnThisThread();
    mp::test::TraceAllocations(measuredUntil >= 0);
    c0 = CpuMs();  // the timed part: the pointer to the interface and World::Frame
    t0 = Clock::now();
    return true;
  };
  mp::FrameDriver driver(world, std::move(steps));
  f.clockMs = ClockCostMs();
  for (int frame = 0; frame < maxFrames && (measuredUntil < 0 || world.time.time < measuredUntil);
       ++frame) {
    keepStart();
    clock.steps.clear();
    mp::PhysicsWorld* physics = world.GetSystem<mp::PhysicsWorld>();
    const uint64_t changes = world.changeCount(), tweens = mp::Tweens().madeCount(),
                   newcomers = physics ? physics->newcomerCount() : 0;
    driver.Step(dt);
    double ms = Ms(Clock::now() - t0);
    const double stepClocks = double(clock.steps.size());
    double cpu = CpuMs() - c0 - f.clockMs * (2 * stepClocks + 1);
    for (double& step : clock.steps) step -= f.clockMs;
    const uint64_t frameAllocs = mp::test::AllocationsOnThisThread() - allocated;
    mp::test::TraceAllocations(false);
    if (echo && ms > 1)  // over the goal: say whether the frame worked or waited for the core
      std::fprintf(stderr, "%.2f frame %d over 1 ms: wall %.3f ms, CPU %.3f ms, %zu steps\n",
                   double(world.time.time), frame, ms, cpu, clock.steps.size());
    if (bot)
      if (auto attempt = bot->AfterFrame(world)) f.play = " " + mp::app::DescribeAttempt(*attempt);
    if (!holder) break;  // this frame ended in a scene load
    auto* hud = mp::scrCanvasManager::manager.get();
    bool playing = hud && hud->isPlayButtonPressed;
    if (measuredUntil < 0 && (playing || world.time.time > 10))
      measuredUntil = world.time.time + o.seconds;
    if (measuredUntil < 0) continue;
    f.frames.push_back(cpu);
    f.wall.push_back(ms);
    f.steps.insert(f.steps.end(), clock.steps.begin(), clock.steps.end());
    f.frameSteps.push_back(std::accumulate(clock.steps.begin(), clock.steps.end(), 0.0));
    f.allocs.push_back(double(frameAllocs));
    // Steady: no object made or destroyed, no component switched on or off, no tween started.
    const bool steady = world.changeCount() == changes && mp::Tweens().madeCount() == tweens &&
                        (!physics || physics->newcomerCount() == newcomers);
    if (steady) f.steadyAllocs.push_back(double(frameAllocs));
    if (mp::test::AllocationTracesLeft() > 0)
      std::fprintf(stderr, "=== frame %d: %llu%s\n", frame, (unsigned long long)frameAllocs,
                   steady ? " steady" : "");
  }
  f.objects = world.objectCount();
  if (!f.play.empty() || !holder) return;  // the attempt said how it ended
  std::string error;
  for (const char* probe : {"scrGameManager.currentGas", "scrGameManager.currentPoint",
                            "scrGameManager.pointRequiredForLevel"})
    if (auto v = mp::ReadProbe(world, probe, error)) f.play += std::string(" ") + probe + "=" + *v;
}

void Row(const std::string& what, const std::string& measured, const std::string& baseline,
         const std::string& goal) {
  std::printf("row|%s|%s|%s|%s\n", what.c_str(), measured.c_str(), baseline.c_str(), goal.c_str());
}

std::string Fmt(const char* format, double a, double b = 0) {
  char buf[128];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

bool ReadOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (!std::strcmp(argv[i], "--assets") && (v = value()))
      o.assets = v;
    else if (!std::strcmp(argv[i], "--seconds") && (v = value()))
      o.seconds = std::atof(v);
    else if (!std::strcmp(argv[i], "--level") && (v = value()))
      o.level = std::atoi(v);
    else if (!std::strcmp(argv[i], "--pattern"))
      o.bot = false;
    else if (!std::strcmp(argv[i], "--loads-only"))
      o.play = false;
    else if (!std::strcmp(argv[i], "--loads") && (v = value()))
      o.loads = std::max(1, std::atoi(v));
    else
      return false;
  }
  if (!(o.seconds > 0)) o.seconds = 60;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ReadOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "usage: bench_levels [--assets DIR] [--seconds S] [--loads N] [--level N] "
                 "[--pattern] [--loads-only]\n");
    return 2;
  }
  if (o.assets.empty()) o.assets = mp::app::DefaultAssetsDir();
  mp::game::RegisterGameTypes();
  mp::app::RegisterDemoTypes();
  if (const char* n = std::getenv("MAGPILE_BENCH_ALLOC_TRACE"))
    mp::test::SetAllocationTraceBudget(std::atoi(n));

  std::vector<mp::SceneInfo> scenes;
  {
    auto engine = NewEngine(o.assets);
    if (!engine) {
      std::fprintf(stderr, "bench_levels: %s/build.json was refused\n", o.assets.c_str());
      return 1;
    }
    scenes = engine->world().buildList();
  }
  std::printf("levels of %s: %zu scenes, %d fresh loads each, %.1f s of play each by %s\n",
              o.assets.c_str(), scenes.size(), o.loads, o.seconds,
              o.bot ? "the autoplay bot" : "the joystick pattern");
  int code = 0;
  for (int i = 0; i < int(scenes.size()); ++i) {
    if (o.level >= 0 && i != o.level) continue;
    LevelFigures f;
    f.name = scenes[size_t(i)].name;
    MeasureLoads(o, i, f);
    if (!f.loaded) {
      std::printf("%s: the scene was refused; skipped\n", f.name.c_str());
      code = 1;
      continue;
    }
    f.parseMs = ParseMs(o.assets + "/" + scenes[size_t(i)].path, 20);
    if (o.play) MeasurePlay(o, i, f);
    double loadMed = Percentile(f.loads, 0.5), loadMax = Percentile(f.loads, 1);
    double warmMed = Percentile(f.warmLoads, 0.5);
    double med = Percentile(f.frames, 0.5), p99 = Percentile(f.frames, 0.99);
    double wallMed = Percentile(f.wall, 0.5), wallP99 = Percentile(f.wall, 0.99);
    double stepMed = Percentile(f.steps, 0.5), stepP99 = Percentile(f.steps, 0.99);
    // The whole frame against the physics of the very same frames, over the play.
    double frameSum = std::accumulate(f.frames.begin(), f.frames.end(), 0.0);
    double stepSum = std::accumulate(f.frameSteps.begin(), f.frameSteps.end(), 0.0);
    double ratio = stepSum > 0 ? frameSum / stepSum : 0;
    double allocMed = Percentile(f.allocs, 0.5), allocP99 = Percentile(f.allocs, 0.99);
    double allocFree = f.allocs.empty()
                           ? 0
                           : 100.0 * double(std::count(f.allocs.begin(), f.allocs.end(), 0.0)) /
                                 double(f.allocs.size());
    double steadyMax = f.steadyAllocs.empty() ? 0 : Percentile(f.steadyAllocs, 1);
    double steadyShare =
        f.allocs.empty() ? 0 : 100.0 * double(f.steadyAllocs.size()) / double(f.allocs.size());
    double steadyFree =
        f.steadyAllocs.empty()
            ? 100
            : 100.0 * double(std::count(f.steadyAllocs.begin(), f.steadyAllocs.end(), 0.0)) /
                  double(f.steadyAllocs.size());
    std::printf(
        "%s: cold load median %.2f ms (max %.2f), warm %.2f ms, JSON parse %.3f ms; %zu frames: "
        "CPU median %.3f "
        "ms, p99 %.3f ms, wall median %.3f ms, p99 %.3f ms; %zu physics steps: CPU median %.3f "
        "ms, p99 %.3f ms; frame/physics %.2fx (clock reading %.2f us taken off); allocations "
        "per frame median %.0f, p99 %.0f, %.0f%% of frames none, %zu steady frames of which "
        "%.1f%% none; %zu objects at the end, %d error lines;%s\n",
        f.name.c_str(), loadMed, loadMax, warmMed, f.parseMs, f.frames.size(), med, p99, wallMed,
        wallP99, f.steps.size(), stepMed, stepP99, ratio, f.clockMs * 1e3, allocMed, allocP99,
        allocFree, f.steadyAllocs.size(), steadyFree, f.objects, f.errors, f.play.c_str());
    if (!f.frames.empty()) {  // none with --loads-only
      Row("headless frame, " + f.name + Fmt(", %.0f s of play", double(f.frames.size()) / 60),
          Fmt("median %.3f ms, p99 %.3f ms", med, p99) + Fmt(" (wall p99 %.2f)", wallP99) +
              Fmt("; %.2fx its physics", ratio),
          Fmt("physics step median %.3f ms, p99 %.3f ms", stepMed, stepP99),
          std::string("<= 1.15x the physics of the same frames: ") +
              (ratio > 0 && ratio <= 1.15 ? "met" : "MISSED"));
      Row("allocations per play frame, " + f.name,
          Fmt("median %.0f, p99 %.0f", allocMed, allocP99) +
              Fmt(", %.0f%% of frames none", allocFree) +
              Fmt("; steady frames (%.0f%% of them) %.1f%% none", steadyShare, steadyFree) +
              Fmt(", most %.0f", steadyMax),
          "none in a steady frame (nothing made, destroyed, switched, started or touched anew)",
          std::string("steady frames all none: ") +
              (!f.steadyAllocs.empty() && steadyMax == 0 ? "met" : "MISSED"));
    }
    Row("level load, " + f.name,
        Fmt("cold median %.1f ms (max %.1f)", loadMed, loadMax) + Fmt(", warm %.1f ms", warmMed),
        Fmt("bare JSON parse of the file %.2f ms", f.parseMs),
        std::string("<= 8 ms cold, <= 5 ms warm: ") +
            (loadMed <= 8 && warmMed <= 5 ? "met" : "MISSED"));
  }
  return code;
}
