// Rendered frame time at 540 x 960 in a headless window (SDL's offscreen driver), beside an
// empty frame (clear and swap) of the same window in the same run. Each frame is timed on
// its own (draw, finish, swap), every frame counted (those that redraw the shadow map too),
// and reported to the renderer as the window does, so its 3D resolution scale adapts; the
// median, the 99th percentile, the worst frame and the scale at the end are printed, one
// line per scene:
//   render <name> 540x960: median X ms p99 Y ms worst Z ms scale S | empty frame median A ms
// With no --level, the scene is built here: 150 junk items (boxes, cylinders, tyres) on a
// floor with a fence, a crane, a shredder and a HUD; once still ("junk150") and once with
// the crane and a load of junk moving every frame ("junk150-moving"), so the shadow map is
// redrawn each frame. `--level N` (a build index) or `--level levels/x.json` (a path in the
// assets folder) draws that level instead, twice: its menu ("<level> menu", after it has run
// for --settle seconds, 3) and its play ("<level> play": the play button pressed and the
// autoplay bot working the machine, so junk moves and is shredded with its effects), the
// world stepping between frames; repeatable. `--phase menu|play` measures one of the two,
// `--phase win` or `--phase effects` only "NAME+win" or "NAME+effects" (below) after the
// play's warm-up;
// `--fixed-scale` keeps the 3D at full resolution (for instruction counts under callgrind),
// `--scale S` at S; `--samples N` draws the 3D with N samples a pixel (0: one). With --effects each
// level is measured twice more: "NAME+effects" with the game's feedback in play at its busiest (a
// load of three items shredded every second: bursts, rising earnings, the money label's pulse; a
// wrecking-ball knock and a vibration glow every second), and "NAME+win" with the win panel shown
// as the game's win shows it: its count-up and confetti (MAGPILE_BENCH_NO_CONFETTI=1: the panel
// only). Runs on 2 cores (the target: Mesa's software renderer on 2 cores) unless
// MAGPILE_BENCH_CORES says another count or "all". `--frame-log OUT.txt` writes each measured frame on a line: its time, the scale, the
// shadow map redrawn or kept (and the casters drawn), the picture kept or drawn, the draws.
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/DemoComponents.h"
#include "app/InputScript.h"
#include "bot/Autoplay.h"
#include "engine/Engine.h"
#include "engine/core/ReferenceScreen.h"
#include "engine/core/core.h"
#include "engine/data/data.h"
#include "engine/fx/Device.h"
#include "engine/fx/fx.h"
#include "engine/render/Camera.h"
#include "engine/render/GlWindow.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ui.h"
#include "game/Register.h"
#include "game/flow/scrGameManager.h"
#include "game/ui/scrCanvasManager.h"
#include "game/ui/scrFeedback.h"

// Under `valgrind --tool=callgrind --instr-atstart=no` only the measured scene frames are
// instrumented: their instruction count is a cost figure that a busy machine does not blur.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif

#ifndef MAGPILE_ASSETS_DIR
#define MAGPILE_ASSETS_DIR ""
#endif

namespace {

using mp::vec2;
using mp::vec3;
using mp::vec4;

constexpr int kW = mp::kReferenceWidth, kH = mp::kReferenceHeight;

mp::MeshRenderer& Mesh(mp::World& w, const char* name, mp::MeshKind kind, vec3 pos, vec3 scale,
                       vec4 color, vec3 euler = vec3(0)) {
  mp::GameObject& g = w.CreateObject(name);
  g.transform().SetPosition(pos);
  g.transform().SetEulerAngles(euler);
  g.transform().SetLocalScale(scale);
  auto& mr = g.AddComponent<mp::MeshRenderer>();
  mr.mesh = kind;
  mr.material.color = color;
  return mr;
}

void BuildScene(mp::World& w) {
  mp::GameObject& cam = w.CreateObject("Main Camera");
  cam.tag = "MainCamera";
  cam.transform().SetPosition({0, 14, -16});
  cam.transform().SetEulerAngles({40, 0, 0});
  cam.AddComponent<mp::Camera>().backgroundColor = {0.55f, 0.72f, 0.9f, 1};
  mp::GameObject& sun = w.CreateObject("Sun");
  sun.transform().SetEulerAngles({50, -30, 0});
  sun.AddComponent<mp::Light>();

  Mesh(w, "Floor", mp::MeshKind::Plane, {0, 0, 0}, vec3(4), {0.55f, 0.5f, 0.42f, 1});
  for (int i = 0; i < 16; ++i) {  // the fence
    float x = -20 + i * 2.6f;
    Mesh(w, "Fence", mp::MeshKind::Box, {x, 1, 18}, {2.4f, 2, 0.2f}, {0.4f, 0.4f, 0.45f, 1});
  }
  Mesh(w, "CraneBase", mp::MeshKind::Cylinder, {-6, 1, 4}, {2, 1, 2}, {0.95f, 0.7f, 0.1f, 1});
  Mesh(w, "CraneArm", mp::MeshKind::Box, {-2, 6, 4}, {9, 0.6f, 0.6f}, {0.95f, 0.7f, 0.1f, 1});
  Mesh(w, "Shredder", mp::MeshKind::Box, {7, 1.5f, 8}, {4, 3, 4}, {0.25f, 0.28f, 0.3f, 1});

  mp::Random& rnd = w.random;
  const vec4 palette[] = {{0.8f, 0.2f, 0.15f, 1},
                          {0.2f, 0.45f, 0.8f, 1},
                          {0.3f, 0.7f, 0.3f, 1},
                          {0.85f, 0.85f, 0.8f, 1},
                          {0.15f, 0.15f, 0.15f, 1}};
  for (int i = 0; i < 150; ++i) {
    int k = i % 3;
    mp::MeshKind kind = k == 0   ? mp::MeshKind::Box
                        : k == 1 ? mp::MeshKind::Cylinder
                                 : mp::MeshKind::Torus;
    vec3 pos{rnd.Range(-10.0f, 10.0f), rnd.Range(0.3f, 2.5f), rnd.Range(-4.0f, 12.0f)};
    vec3 euler{rnd.Range(0.0f, 360.0f), rnd.Range(0.0f, 360.0f), 0};
    vec3 scale = kind == mp::MeshKind::Torus ? vec3(1.2f) : vec3(rnd.Range(0.5f, 1.3f));
    Mesh(w, "Junk", kind, pos, scale, palette[i % 5], euler);
  }

  mp::GameObject& canvasObj = w.CreateObject("Canvas");
  canvasObj.AddComponent<mp::Canvas>();
  mp::GameObject& label = w.CreateObject("Money", &canvasObj.transform());
  auto& rt = label.AddComponent<mp::RectTransform>();
  rt.anchorMin = rt.anchorMax = {0.5f, 0};
  rt.pivot = {0.5f, 0};
  rt.anchoredPosition = {0, 30};
  rt.sizeDelta = {500, 80};
  auto& text = label.AddComponent<mp::Text>();
  text.text = "<color=#FFD700>$</color> 12,480";
  text.fontSize = 56;
  mp::GameObject& bar = w.CreateObject("Gas", &canvasObj.transform());
  auto& brt = bar.AddComponent<mp::RectTransform>();
  brt.anchorMin = brt.anchorMax = {0.5f, 0};
  brt.pivot = {0.5f, 0};
  brt.anchoredPosition = {0, 120};
  brt.sizeDelta = {400, 28};
  bar.AddComponent<mp::Slider>().SetValue(0.6f);
  mp::GameObject& stick = w.CreateObject("Joystick", &canvasObj.transform());
  auto& srt = stick.AddComponent<mp::RectTransform>();
  srt.anchorMin = srt.anchorMax = {0.5f, 1};
  srt.anchoredPosition = {0, -170};
  srt.sizeDelta = {220, 220};
  stick.AddComponent<mp::Joystick>().SetAxes(0.4f, 0.3f);
}

// The crane swings and carries a load of 12 junk items around with it, as in play.
std::function<void(int)> MoveLoad(mp::World& w) {
  mp::Transform* arm = &w.Find("CraneArm")->transform();
  std::vector<mp::Transform*> load;
  for (mp::MeshRenderer* m : w.FindObjectsOfType<mp::MeshRenderer>())
    if (m->gameObject().name == "Junk" && load.size() < 12) load.push_back(&m->transform());
  return [arm, load](int frame) {
    float a = frame * 0.02f;
    arm->SetEulerAngles({0, a * 57.3f, 0});
    for (size_t i = 0; i < load.size(); ++i) {
      float b = a + float(i) * 0.5f;
      load[i]->SetPosition({-6 + 7 * std::cos(b), 3 + 0.5f * std::sin(3 * b), 4 + 7 * std::sin(b)});
      load[i]->SetEulerAngles({b * 40, b * 70, 0});
    }
  };
}

// Keeps the process (and the renderer's threads, made later) on `cores` of the allowed CPUs.
int LimitCores() {
  const char* env = std::getenv("MAGPILE_BENCH_CORES");
  std::string want = env ? env : "2";
  if (want == "all") return 0;
  int cores = std::max(1, std::atoi(want.c_str()));
  cpu_set_t allowed, use;
  CPU_ZERO(&use);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 0;
  int picked = 0;
  for (int c = 0; c < CPU_SETSIZE && picked < cores; ++c)
    if (CPU_ISSET(c, &allowed)) {
      CPU_SET(c, &use);
      ++picked;
    }
  if (sched_setaffinity(0, sizeof use, &use) != 0) return 0;
  setenv("LP_NUM_THREADS", std::to_string(picked).c_str(), 1);
  return picked;
}

double CpuSeconds(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID) {
  timespec t{};
  clock_gettime(clock, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// What the last frame took besides wall time, for --frame-log: processor milliseconds of
// every thread and of the calling (main) thread, and page faults.
struct FrameCost {
  double cpuMs = 0, mainMs = 0;
  long faults = 0;
};
FrameCost lastFrameCost;

long PageFaults() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt + u.ru_majflt;
}

struct Timing {
  double median = 0, p99 = 0, worst = 0;  // milliseconds of wall time per frame
  double cpu = 0;                         // milliseconds of processor time per frame, every thread
};

int warmupFrames = 20;   // drawn before the timed ones
int measuredFrame = -1;  // of the frames being timed, the one drawn now; -1 in the warm-up

// Times `frames` frames of `draw` + finish + swap one by one, after a warm-up; `between`
// runs untimed before each frame (the world's step); `report` gets each frame's time.
Timing Time(mp::render::GlWindow& window, int frames, const std::function<void()>& draw,
            const std::function<void()>& between = {}, bool instrument = true,
            const std::function<void(double)>& report = {}) {
  auto frame = [&] {
    const double cpu0 = CpuSeconds(), main0 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const long faults0 = PageFaults();
    auto t0 = std::chrono::steady_clock::now();
    draw();
    window.Finish();
    window.Swap();
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    lastFrameCost = {(CpuSeconds() - cpu0) * 1e3,
                     (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - main0) * 1e3, PageFaults() - faults0};
    if (report) report(ms);
    return ms;
  };
  for (int i = 0; i < warmupFrames; ++i) {
    if (between) between();
    frame();
  }
  std::vector<double> ms;
  double cpu = 0;
  if (instrument) CALLGRIND_START_INSTRUMENTATION;
  for (int i = 0; i < frames; ++i) {
    if (between) between();
    double c0 = CpuSeconds();
    measuredFrame = i;
    ms.push_back(frame());
    cpu += CpuSeconds() - c0;
  }
  measuredFrame = -1;
  if (instrument) CALLGRIND_STOP_INSTRUMENTATION;
  std::sort(ms.begin(), ms.end());
  Timing t;
  t.median = ms[ms.size() / 2];
  t.p99 = ms[std::min(ms.size() - 1, size_t(std::ceil(ms.size() * 0.99)) - 1)];
  t.worst = ms.back();
  t.cpu = cpu * 1e3 / frames;
  return t;
}

void PrintLine(const std::string& name, const Timing& t, const Timing& empty,
               const mp::render::RenderStats& st) {
  std::printf(
      "render %s %dx%d: median %.2f ms p99 %.2f ms worst %.2f ms scale %.2f | empty frame "
      "median %.2f ms\n",
      name.c_str(), kW, kH, t.median, t.p99, t.worst, st.resolutionScale, empty.median);
  std::printf(
      "  %.2f ms CPU per frame; %d meshes drawn, %d culled, %d in the shadow map, shadow map "
      "%s (%d casters drawn); %d scene + %d interface draws; last picture %s\n",
      t.cpu, st.meshInstances, st.culled, st.shadowInstances,
      st.shadowMapRedrawn ? "redrawn" : "kept", st.shadowCastersDrawn, st.sceneDrawCalls,
      st.interfaceDrawCalls, st.pictureKept ? "kept" : "drawn");
  std::fflush(stdout);
}

// The feedback at its busiest, on frame `frame` of a measurement (see --effects): in play,
// or (`win`) over the win panel with its confetti.
void PlayEffects(mp::World& world, int frame, bool win) {
  mp::scrGameManager* gm = mp::scrGameManager::manager.get();
  mp::scrCanvasManager* hud = mp::scrCanvasManager::manager.get();
  mp::scrFeedback& feedback = mp::scrFeedback::Get(world);
  if (win) {
    if (frame != 0) return;
    if (gm && !std::getenv("MAGPILE_BENCH_NO_CONFETTI")) {
      gm->Win();  // the game's own win: panel, count-up, confetti, the stick and notices gone
    } else if (hud && hud->winPanel) {
      hud->winPanel->gameObject().SetActive(true);
    }
    return;
  }
  mp::vec3 at = gm && gm->endPoint ? gm->endPoint->position() : mp::vec3(0);
  if (frame % 60 == 0)
    for (int i = 0; i < 3; ++i) feedback.ItemShredded(at, 120);
  if (frame % 60 == 30) {
    feedback.Knock(8);
    mp::Vibrate();
  }
}

struct Args {
  std::string assets = MAGPILE_ASSETS_DIR;
  std::vector<std::string> levels;
  int frames = 300;
  std::string shot;      // writes the last measured frame of the first scene
  std::string scene;     // one of the built-in scenes only
  float settle = 3;      // seconds a level runs before it is measured (past the opening camera)
  std::string phase;     // "menu" or "play" only; both when empty
  float fixedScale = 0;  // the 3D's resolution scale held there; 0: adaptive
  int samples = -1;      // per pixel of the 3D; -1: as the game draws
  bool effects = false;  // also measure each level with the feedback running
  std::string frameLog;  // each measured frame on a line of its own, into this file
};

bool ParseArgs(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--assets" && hasValue)
      a.assets = argv[++i];
    else if (arg == "--level" && hasValue)
      a.levels.push_back(argv[++i]);
    else if (arg == "--frames" && hasValue)
      a.frames = std::max(1, std::atoi(argv[++i]));
    else if (arg == "--shot" && hasValue)
      a.shot = argv[++i];
    else if (arg == "--scene" && hasValue)
      a.scene = argv[++i];
    else if (arg == "--settle" && hasValue)
      a.settle = std::max(0.0f, float(std::atof(argv[++i])));
    else if (arg == "--phase" && hasValue)
      a.phase = argv[++i];
    else if (arg == "--warmup" && hasValue)
      warmupFrames = std::max(0, std::atoi(argv[++i]));
    else if (arg == "--samples" && hasValue)
      a.samples = std::atoi(argv[++i]);
    else if (arg == "--fixed-scale")
      a.fixedScale = 1;
    else if (arg == "--scale" && hasValue)
      a.fixedScale = std::clamp(float(std::atof(argv[++i])), 0.25f, 1.0f);
    else if (arg == "--effects")
      a.effects = true;
    else if (arg == "--frame-log" && hasValue)
      a.frameLog = argv[++i];
    else {
      std::fprintf(stderr,
                   "usage: bench_render [--assets DIR] [--level N|PATH]... [--frames N] "
                   "[--shot OUT.png] [--scene junk150|junk150-moving] [--settle SECONDS] "
                   "[--phase menu|play|effects|win] [--warmup N] [--fixed-scale] [--scale S] "
                   "[--samples N] [--effects] [--frame-log OUT.txt]\n");
      return false;
    }
  }
  return true;
}

// The build index of `level`: a number, or a scene file in the assets folder (added to the
// build list when it is not on it). -1 with a message when there is no such level.
int LevelIndex(mp::World& world, const std::string& assets, const std::string& level) {
  if (!level.empty() && level.find_first_not_of("0123456789") == std::string::npos) {
    int index = std::atoi(level.c_str());
    if (index < world.sceneCount()) return index;
    std::fprintf(stderr, "bench_render: no level %d: the build lists %d scenes\n", index,
                 world.sceneCount());
    return -1;
  }
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path root = fs::weakly_canonical(assets, ec);
  fs::path file = fs::path(level).is_absolute() ? fs::path(level) : root / level;
  fs::path rel = fs::weakly_canonical(file, ec).lexically_relative(root);
  if (ec || rel.empty() || *rel.begin() == ".." || !fs::is_regular_file(root / rel)) {
    std::fprintf(stderr, "bench_render: %s is not a scene file in %s\n", level.c_str(),
                 root.c_str());
    return -1;
  }
  const auto& build = world.buildList();
  for (int i = 0; i < int(build.size()); ++i)
    if (build[i].path == rel.generic_string()) return i;
  auto list = build;
  list.push_back({rel.stem().string(), rel.generic_string()});
  world.SetBuildList(list);
  return world.sceneCount() - 1;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (!ParseArgs(argc, argv, args)) return 2;
  int cores = LimitCores();
  mp::RegisterEngineTypes();
  mp::game::RegisterGameTypes();
  mp::app::RegisterDemoTypes();
  mp::Engine engine(mp::EngineOptions{args.assets, ":memory:", 7});
  mp::World& world = engine.world();

  std::string error;
  mp::render::WindowSettings ws;
  ws.width = kW;
  ws.height = kH;
  ws.headless = true;
  auto window = mp::render::GlWindow::Open(ws, error);
  if (!window) {
    std::printf("no GL ES 3 context: %s\n", error.c_str());
    return 1;
  }
  mp::render::RendererOptions ro;
  ro.assetsDir = args.assets;
  ro.log = [](const std::string& line) { std::printf("log: %s\n", line.c_str()); };
  ro.pipelinedShadows = true;  // as the window draws
  ro.primeDrawWays = true;
  if (args.samples >= 0) ro.samples = args.samples;
  auto renderer = mp::render::Renderer::Create(ro, error);
  if (!renderer) {
    std::printf("renderer: %s\n", error.c_str());
    return 1;
  }
  if (cores > 0)
    std::printf("GL renderer: %s, on %d cores\n", window->renderer().c_str(), cores);
  else
    std::printf("GL renderer: %s, on every core\n", window->renderer().c_str());

  renderer->resolutionScale().adaptive = args.fixedScale == 0;
  renderer->resolutionScale().fixedScale = args.fixedScale == 0 ? 1 : args.fixedScale;
  const Timing empty = Time(
      *window, args.frames, [] { mp::render::ClearFrame(0.2f, 0.3f, 0.4f); }, {}, false);
  auto draw = [&] { renderer->Render(world, kW, kH); };
  // --frame-log: one line a measured frame, of the scene named in `logged`.
  std::FILE* frameLog = args.frameLog.empty() ? nullptr : std::fopen(args.frameLog.c_str(), "w");
  if (!args.frameLog.empty() && !frameLog)
    std::fprintf(stderr, "bench_render: cannot write %s\n", args.frameLog.c_str());
  std::string logged;
  auto report = [&](double ms) {
    const mp::render::RenderStats& st = renderer->stats();
    if (frameLog && measuredFrame >= 0)
      std::fprintf(frameLog,
                   "%s frame %d ms %.2f cpu %.2f main %.2f faults %ld scale %.4f shadow %s casters "
                   "%d picture %s %.2f draws %d+%d\n",
                   logged.c_str(), measuredFrame, ms, lastFrameCost.cpuMs, lastFrameCost.mainMs,
                   lastFrameCost.faults, st.resolutionScale,
                   st.shadowMapRedrawn ? "redrawn" : "kept", st.shadowCastersDrawn,
                   st.pictureKept ? "kept" : "drawn", st.pictureRedrawn, st.sceneDrawCalls,
                   st.interfaceDrawCalls);
    renderer->ReportFrameTime(float(ms));
  };
  bool shotDone = args.shot.empty();
  auto shoot = [&] {
    if (shotDone) return;
    shotDone = true;
    renderer->Render(world, kW, kH);
    mp::PixelImage img{kW, kH, mp::render::ReadPixels(kW, kH)};
    if (!mp::WritePng(img, args.shot))
      std::fprintf(stderr, "bench_render: cannot write %s\n", args.shot.c_str());
  };

  if (args.levels.empty()) {
    BuildScene(world);
    world.Frame(1.0f / 60);
    if (args.scene.empty() || args.scene == "junk150") {
      logged = "junk150";
      Timing still = Time(*window, args.frames, draw, {}, true, report);
      PrintLine("junk150", still, empty, renderer->stats());
      shoot();
    }
    if (args.scene.empty() || args.scene == "junk150-moving") {
      int frame = 0;
      auto move = MoveLoad(world);
      logged = "junk150-moving";
      Timing moving = Time(
          *window, args.frames, draw, [&] { move(frame++); }, true, report);
      PrintLine("junk150-moving", moving, empty, renderer->stats());
      shoot();
    }
    return 0;
  }

  mp::Assets().SetRoot(args.assets);
  if (!mp::InstallSceneBuilder(world)) return 1;
  int code = 0;
  for (const std::string& level : args.levels) {
    int index = LevelIndex(world, args.assets, level);
    if (index < 0 || !world.LoadSceneNow(index)) {
      code = 1;
      continue;
    }
    const std::string name = world.buildList()[index].name;
    renderer->resolutionScale().Reset();
    renderer->resolutionScale().adaptive = args.fixedScale == 0;
    renderer->resolutionScale().fixedScale = args.fixedScale == 0 ? 1 : args.fixedScale;
    for (int i = 0; i < int(args.settle * 60); ++i) world.Frame(1.0f / 60);
    if (args.phase.empty() || args.phase == "menu") {
      logged = name + " menu";
      Timing t = Time(
          *window, args.frames, draw, [&] { world.Frame(1.0f / 60); }, true, report);
      PrintLine(name + " menu", t, empty, renderer->stats());
      shoot();
    }
    const bool winOnly = args.phase == "win";
    const bool effectsOnly = args.phase == "effects";
    if (!args.phase.empty() && args.phase != "play" && !winOnly && !effectsOnly) continue;
    // Play: the bot presses play and works the machine through the input channels, as
    // `magpile run --autoplay` drives it; measured once the machine has been at work a while.
    mp::app::AutoplaySession bot;
    mp::app::InputPlayer player({});
    int frame = 0;
    auto step = [&] {
      world.input.BeginFrame();
      bot.BeforeFrame(world, player, frame);
      player.BeginFrame(world, frame++);
      mp::UiEvents(world).ProcessInput(world.input);
      world.Frame(1.0f / 60);
      bot.AfterFrame(world);
    };
    for (int i = 0; i < 5 * 60; ++i) step();
    if (!winOnly && !effectsOnly) {
      logged = name + " play";
      Timing t = Time(*window, args.frames, draw, step, true, report);
      PrintLine(name + " play", t, empty, renderer->stats());
      shoot();
    }
    if (!args.effects && !winOnly && !effectsOnly) continue;
    for (bool win : {false, true}) {
      if ((winOnly && !win) || (effectsOnly && win)) continue;
      int frame = 0;
      logged = name + (win ? "+win" : "+effects");
      Timing busy = Time(
          *window, args.frames, draw,
          [&] {
            PlayEffects(world, frame++, win);
            world.Frame(1.0f / 60);
          },
          true, report);
      PrintLine(name + (win ? "+win" : "+effects"), busy, empty, renderer->stats());
      if (winOnly || effectsOnly) shoot();
    }
  }
  if (frameLog) std::fclose(frameLog);
  return code;
}
