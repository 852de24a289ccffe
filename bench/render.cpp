// Frame time of a junkyard-like scene (150 junk boxes, cylinders and tyres on a floor with
// a fence, a crane and a HUD) drawn at 540 x 960 in a headless window, beside an empty frame
// (clear and swap) of the same window in the same run. It runs on 2 cores (the target:
// Mesa's software renderer on 2 cores) unless MAGPILE_BENCH_CORES says another count or
// "all". `bench_render out.png` also writes the frame it measured.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "engine/Engine.h"
#include "engine/core/core.h"
#include "engine/fx/fx.h"
#include "engine/render/Camera.h"
#include "engine/render/GlWindow.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/ui.h"

#ifndef MAGPILE_ASSETS_DIR
#define MAGPILE_ASSETS_DIR ""
#endif

namespace {

using mp::vec2;
using mp::vec3;
using mp::vec4;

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

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Mean seconds per frame of `draw` + finish + swap over `frames`, after a warm-up. Also the
// best 10-frame stretch, which shows the cost without other processes' interference.
struct Timing {
  double mean, best;
  double cpu;  // processor time of every thread per frame: what 2 free cores must supply
};

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
template <class F>
Timing Time(mp::render::GlWindow& window, int frames, F&& draw) {
  for (int i = 0; i < 20; ++i) {
    draw();
    window.Finish();
    window.Swap();
  }
  Timing t{0, 1e9, 0};
  double cpu0 = CpuSeconds();
  for (int done = 0; done < frames; done += 10) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) {
      draw();
      window.Finish();
      window.Swap();
    }
    double s = Seconds(std::chrono::steady_clock::now() - t0) / 10;
    t.mean += s * 10 / frames;
    t.best = std::min(t.best, s);
  }
  t.cpu = (CpuSeconds() - cpu0) / frames;
  return t;
}

void Print(const char* what, Timing t) {
  std::printf("%-58s %6.2f ms mean (%3.0f fps), %6.2f ms best, %6.2f ms CPU\n", what, t.mean * 1e3,
              1 / t.mean, t.best * 1e3, t.cpu * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
  constexpr int kW = 540, kH = 960, kFrames = 300;
  int cores = LimitCores();
  mp::RegisterEngineTypes();
  mp::Engine engine(mp::EngineOptions{MAGPILE_ASSETS_DIR, ":memory:", 7});
  mp::World& world = engine.world();
  BuildScene(world);
  world.Frame(1.0f / 60);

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
  ro.assetsDir = MAGPILE_ASSETS_DIR;
  ro.log = [](const std::string& line) { std::printf("log: %s\n", line.c_str()); };
  ro.pipelinedShadows = true;
  auto renderer = mp::render::Renderer::Create(ro, error);
  if (!renderer) {
    std::printf("renderer: %s\n", error.c_str());
    return 1;
  }
  if (cores > 0)
    std::printf("GL renderer: %s, on %d cores\n", window->renderer().c_str(), cores);
  else
    std::printf("GL renderer: %s, on every core\n", window->renderer().c_str());

  Timing piped = Time(*window, kFrames, [&] { renderer->Render(world, kW, kH); });
  const mp::render::RenderStats st = renderer->stats();
  if (argc > 1) {
    renderer->Render(world, kW, kH);
    mp::PixelImage img{kW, kH, mp::render::ReadPixels(kW, kH)};
    mp::WritePng(img, argv[1]);
  }
  ro.pipelinedShadows = false;
  auto syncRenderer = mp::render::Renderer::Create(ro, error);
  Timing sync = Time(*window, kFrames, [&] { syncRenderer->Render(world, kW, kH); });
  Timing empty = Time(*window, kFrames, [] { mp::render::ClearFrame(0.2f, 0.3f, 0.4f); });

  std::printf(
      "%d meshes: %d drawn, %d culled, %d in the shadow map; %d scene + %d interface draws\n",
      st.meshInstances + st.culled, st.meshInstances, st.culled, st.shadowInstances,
      st.sceneDrawCalls, st.interfaceDrawCalls);
  Print("scene frame (as the window draws: shadows one frame behind)", piped);
  Print("scene frame, shadows drawn and read in the same frame", sync);
  Print("empty frame (clear and swap), same window", empty);
  return 0;
}
