#include "app/Window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <thread>

#include <fmt/format.h>

#include "app/HostOptions.h"
#include "app/InputRecorder.h"
#include "app/InputScript.h"
#include "app/Overlay.h"
#include "app/RefusedScene.h"
#include "engine/Engine.h"
#include "engine/FrameDriver.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/core.h"
#include "engine/data/data.h"
#include "engine/fx/FxSystem.h"
#include "engine/render/GlWindow.h"
#include "engine/render/HostInput.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/store/Store.h"

namespace mp::app {
namespace {

using Clock = std::chrono::steady_clock;

void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// The engine's key code of an SDL key, or -1 for keys the game does not read.
int KeyCode(SDL_Keycode k) {
  if (k >= 'a' && k <= 'z') return int(k);
  if (k >= '0' && k <= '9') return int(k);
  switch (k) {
    case SDLK_SPACE:
      return int(Key::Space);
    case SDLK_ESCAPE:
      return int(Key::Escape);
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return int(Key::Return);
    case SDLK_LEFT:
      return int(Key::Left);
    case SDLK_RIGHT:
      return int(Key::Right);
    case SDLK_UP:
      return int(Key::Up);
    case SDLK_DOWN:
      return int(Key::Down);
    case SDLK_F1:
      return int(Key::F1);
    default:
      return -1;
  }
}

// A desktop with no display server: SDL would fall back to its offscreen driver and the game
// would run unseen, at full speed, until killed. An explicit SDL_VIDEODRIVER (offscreen for
// scripted runs, or a console driver) is the player's own choice.
bool NoDisplay() {
#ifdef __EMSCRIPTEN__
  return false;  // the browser's canvas is the display
#else
  auto unset = [](const char* name) {
    const char* v = std::getenv(name);
    return !v || !*v;
  };
  return unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER");
#endif
}

class Host {
 public:
  Host(const HostOptions& o, Engine& engine, render::GlWindow& window, render::Renderer& renderer,
       InputPlayer& player)
      : o_(o),
        world_(engine.world()),
        window_(window),
        renderer_(renderer),
        player_(player),
        input_(world_),
        driver_(world_, Steps()) {
    overlay_ = Overlay::Create(window_.sdl(), window_.glContext());
    if (overlay_ && o_.overlay) overlay_->Toggle();
    last_ = Clock::now();
  }

  // One frame on the real frame time; false once the window closed or the run's limit is
  // reached. With `pace` it sleeps out the rest of the frame (a browser paces by itself).
  bool Tick(bool pace) {
    if (!running_ || (o_.frames >= 0 && driver_.frame() >= o_.frames)) return false;
    Clock::time_point start = Clock::now();
    float dt = std::chrono::duration<float>(start - last_).count() - float(loadSeconds_);
    dt_ = driver_.frame() == 0 ? 1.0f / 60 : std::clamp(dt, 0.0f, 1.0f);
    last_ = start;
    loadSeconds_ = 0;
    if (!driver_.Step(dt_)) return false;
    // The frame's own work, the wait for the next one left out: it sets the 3D's resolution.
    renderer_.ReportFrameTime(
        std::chrono::duration<float, std::milli>(Clock::now() - start).count());
    if (pace && running_) Cap(start);
    return running_;
  }

  // Writes the session's input (--record) for the frames run; 1 when it cannot.
  int SaveRecording() {
    std::string error;
    if (!recorder_ || recorder_->Save(o_.recordPath, driver_.frame(), error)) return 0;
    fmt::print(stderr, "play: --record: {}\n", error);
    return 1;
  }

  // Called by the scene builder: keeps the window answering while a level loads.
  void DuringLoad(const std::function<bool()>& build, bool& ok) {
    Clock::time_point t0 = Clock::now();
    SDL_PumpEvents();
    ok = build();
    SDL_PumpEvents();
    loadSeconds_ += std::chrono::duration<double>(Clock::now() - t0).count();
  }

 private:
  FrameSteps Steps() {
    FrameSteps steps;
    steps.pointerToUi = false;  // HostInput::EndFrame hands the pointer over
    steps.input = [this](int frame) {
      screen_ = vec2(window_.drawableWidth(), window_.drawableHeight());
      input_.BeginFrame();
      SetPlayerHooks(screen_);
      player_.BeginFrame(world_, frame);  // its pointer events join the platform's queue
      PumpEvents();
      if (!running_ || player_.ended()) return false;
      input_.EndFrame(screen_);
      if (recorder_)
        recorder_->Record(
            {frame, dt_, &world_.input, screen_, &player_.applied(), input_.KeyboardAxes()});
      return true;
    };
    steps.render = [this] {
      renderer_.Render(world_, int(screen_.x), int(screen_.y), dt_);
      if (overlay_ && overlay_->visible())
        overlay_->Draw(world_, dt_, renderer_.stats().resolutionScale);
    };
    steps.endFrame = [this](int frame) {
      bool last = (o_.frames >= 0 && frame + 1 == o_.frames) ||
                  (o_.seconds >= 0 && world_.time.time >= o_.seconds);
      if (last) running_ = false;
      if (last && !o_.screenshot.empty())
        SaveScreenshot(int(screen_.x), int(screen_.y), o_.screenshot);
      for (const std::string& png : player_.TakeScreenshots())
        SaveScreenshot(int(screen_.x), int(screen_.y), png);
      window_.Swap();
    };
    return steps;
  }

 private:
  void PumpEvents() {
    SDL_Event e;
    float sx = float(window_.drawableWidth()) / std::max(window_.windowWidth(), 1);
    float sy = float(window_.drawableHeight()) / std::max(window_.windowHeight(), 1);
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) {
        running_ = false;
        continue;
      }
      if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1 && !e.key.repeat && overlay_) {
        overlay_->Toggle();
        continue;
      }
      if (overlay_ && overlay_->visible() && overlay_->ProcessEvent(e)) continue;
      switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
          if (e.button.which == SDL_TOUCH_MOUSEID) break;  // the finger events carry it
          int b = e.button.button == SDL_BUTTON_LEFT     ? 0
                  : e.button.button == SDL_BUTTON_RIGHT  ? 1
                  : e.button.button == SDL_BUTTON_MIDDLE ? 2
                                                         : -1;
          if (b >= 0)
            input_.MouseButton(b, e.type == SDL_MOUSEBUTTONDOWN,
                               vec2(e.button.x * sx, e.button.y * sy));
          break;
        }
        case SDL_MOUSEMOTION:
          if (e.motion.which != SDL_TOUCH_MOUSEID)
            input_.MouseMove(vec2(e.motion.x * sx, e.motion.y * sy));
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          vec2 p(e.tfinger.x * window_.drawableWidth(), e.tfinger.y * window_.drawableHeight());
          if (e.type == SDL_FINGERDOWN)
            input_.FingerDown(e.tfinger.fingerId, p);
          else if (e.type == SDL_FINGERMOTION)
            input_.FingerMove(e.tfinger.fingerId, p);
          else
            input_.FingerUp(e.tfinger.fingerId, p);
          break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
          if (e.key.repeat) break;
          int code = KeyCode(e.key.keysym.sym);
          if (code >= 0) input_.Key(code, e.type == SDL_KEYDOWN);
          break;
        }
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input_.ReleaseAll();
          break;
        default:
          break;
      }
    }
  }

  // Sleeps out the rest of the frame: the World's target rate, or 60 when it sets none.
  void Cap(Clock::time_point start) {
    int rate = world_.time.targetFrameRate > 0 ? world_.time.targetFrameRate : 60;
    Clock::time_point due = start + std::chrono::microseconds(1000000 / rate);
    auto left = due - Clock::now();
    if (left > std::chrono::milliseconds(1))
      std::this_thread::sleep_for(left - std::chrono::milliseconds(1));
    while (Clock::now() < due) std::this_thread::yield();
  }

  void SaveScreenshot(int w, int h, const std::string& path) {
    PixelImage img{w, h, render::ReadPixels(w, h)};
    if (!WritePng(img, path))
      world_.log.Write("screenshot: cannot write " + path);
    else
      world_.log.Write("screenshot: " + path);
  }

  // A script's pointer becomes the platform's mouse events, so it takes the path a player's
  // mouse takes (event queue, HostInput, EventSystem).
  void SetPlayerHooks(vec2 screen) {
    if (screen == hooksScreen_) return;  // set again only when the window was resized
    hooksScreen_ = screen;
    InputHooks hooks;
    hooks.screenSize = screen;
    hooks.screenshot = [](const std::string&) {};
    hooks.pointer = [this](InputEvent::Phase phase, vec2 pixel) { PushMouse(phase, pixel); };
    player_.SetHooks(std::move(hooks));
  }

  void PushMouse(InputEvent::Phase phase, vec2 pixel) {
    float sx = float(std::max(window_.windowWidth(), 1)) / std::max(window_.drawableWidth(), 1);
    float sy = float(std::max(window_.windowHeight(), 1)) / std::max(window_.drawableHeight(), 1);
    SDL_Event e{};
    int x = int(pixel.x * sx), y = int(pixel.y * sy);
    if (phase == InputEvent::Phase::Move) {
      e.type = SDL_MOUSEMOTION;
      e.motion.windowID = SDL_GetWindowID(window_.sdl());
      e.motion.state = pointerDown_ ? SDL_BUTTON_LMASK : 0;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      pointerDown_ = phase == InputEvent::Phase::Down;
      e.type = pointerDown_ ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.windowID = SDL_GetWindowID(window_.sdl());
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = pointerDown_ ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }

  const HostOptions& o_;
  World& world_;
  render::GlWindow& window_;
  render::Renderer& renderer_;
  InputPlayer& player_;
  HostInput input_;
  FrameDriver driver_;
  std::unique_ptr<Overlay> overlay_;
  std::optional<InputRecorder> recorder_ =
      o_.recordPath.empty() ? std::nullopt : std::optional<InputRecorder>(std::in_place);
  Clock::time_point last_;
  vec2 screen_{0};  // this frame's drawn size in pixels
  float dt_ = 0;    // this frame's time in seconds
  double loadSeconds_ = 0;
  bool running_ = true;
  bool pointerDown_ = false;  // a script's pointer is pressed
  vec2 hooksScreen_{-1};      // the drawn size the player's hooks were set for
};

}  // namespace

struct WindowSession::Parts {
  HostOptions options;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<render::GlWindow> window;
  std::unique_ptr<render::Renderer> renderer;
  std::unique_ptr<InputPlayer> player;
  std::unique_ptr<Host> host;
  std::function<bool(World&, const SceneInfo&)> build;  // the data layer's scene builder
};

WindowSession::WindowSession() : parts_(std::make_unique<Parts>()) {}
WindowSession::~WindowSession() {
  // The host's driver lets go of the world before the engine goes.
  parts_->host.reset();
}

Engine& WindowSession::engine() {
  return *parts_->engine;
}

std::unique_ptr<WindowSession> WindowSession::Open(const HostOptions& options, int& exitCode) {
  const HostOptions& o = options;
  exitCode = 2;
  if (o.width <= 0 || o.height <= 0 || o.width > 8192 || o.height > 8192) {
    fmt::print(stderr, "play: window size {}x{} is out of range\n", o.width, o.height);
    return nullptr;
  }
  if (!std::isfinite(o.seconds)) {
    fmt::print(stderr, "play: --seconds must be a finite number of seconds, got {}\n", o.seconds);
    return nullptr;
  }
  std::vector<InputEvent> events;
  if (!o.inputScript.empty()) {
    std::string error;
    auto loaded = LoadInputScript(o.inputScript, error);
    if (!loaded) {
      fmt::print(stderr, "play: input script {}: {}\n", o.inputScript, error);
      return nullptr;
    }
    events = std::move(*loaded);
  }
  if (!o.headless && NoDisplay()) {
    fmt::print(stderr, "no display: set DISPLAY, or run under xvfb-run\n");
    exitCode = 1;
    return nullptr;
  }
  std::unique_ptr<WindowSession> session(new WindowSession());
  Parts& p = *session->parts_;
  p.options = o;
  std::string storePath = o.storePath.empty() ? Store::DefaultPath() : o.storePath;
  if (storePath.empty()) storePath = ":memory:";
  std::string assetsDir = o.assetsDir.empty() ? DefaultAssetsDir() : o.assetsDir;

  p.engine = std::make_unique<Engine>(EngineOptions{assetsDir, storePath, o.seed});
  World& world = p.engine->world();
  for (const std::string& line : world.log.lines()) PrintLine(line);
  world.log.sink = PrintLine;
  // Sound and rumble reach the player in a shown window; an offscreen one stays silent.
  if (!o.headless) {
    if (o.soundsLater)
      Audio(world).AwaitSounds();
    else
      Audio(world).UseBackend(AudioOutput::Device);
    Fx(world).SetHaptics(OpenSdlHaptics());
  }

  exitCode = 1;
  render::WindowSettings ws;
  ws.title = "Magpile";
  ws.width = o.width;
  ws.height = o.height;
  ws.headless = o.headless;
  std::string error;
  p.window = render::GlWindow::Open(ws, error);
  if (!p.window) {
    fmt::print(stderr, "play: {}\n", error);
    return nullptr;
  }
  render::RendererOptions ro;
  ro.assetsDir = assetsDir;
  ro.pipelinedShadows = true;
  ro.primeDrawWays = true;
  ro.log = [&world](const std::string& line) { world.log.Write(line); };
  p.renderer = render::Renderer::Create(ro, error);
  if (!p.renderer) {
    fmt::print(stderr, "play: the renderer cannot start: {}\n", error);
    return nullptr;
  }

  Assets().SetRoot(assetsDir);
  if (!InstallSceneBuilder(world)) return nullptr;
  ShowRefusedScenes(world);  // a refused level shows its faults on screen
  if (o.level < 0 || o.level >= world.sceneCount()) {
    fmt::print(stderr, "play: no level {}: the build lists {} scenes\n", o.level,
               world.sceneCount());
    exitCode = 2;
    return nullptr;
  }
  p.player = std::make_unique<InputPlayer>(std::move(events));
  p.host = std::make_unique<Host>(p.options, *p.engine, *p.window, *p.renderer, *p.player);
  // Scene loads go through the host, which keeps the window answering meanwhile.
  p.build = world.sceneBuilder;
  world.sceneBuilder = [host = p.host.get(), build = p.build](World& w, const SceneInfo& scene) {
    bool ok = false;
    host->DuringLoad([&] { return build(w, scene); }, ok);
    return ok;
  };
  world.LoadSceneNow(o.level);  // refused: the faults are on screen and in the log
  exitCode = 0;
  return session;
}

bool WindowSession::Tick(bool pace) {
  return parts_->host->Tick(pace);
}

void WindowSession::SoundsArrived() {
  AudioSystem& audio = Audio(parts_->engine->world());
  if (!audio.awaitingSounds()) return;
  audio.UseBackend(AudioOutput::Device);
  audio.SoundsArrived();
}

int WindowSession::Finish() {
  World& world = parts_->engine->world();
  world.Quit();
  int code = parts_->host->SaveRecording();
  world.sceneBuilder = parts_->build;
  std::string error;
  for (const std::string& probe : parts_->options.probes) {
    if (auto value = ReadProbe(world, probe, error)) {
      PrintLine(probe + " = " + *value);
    } else {
      fmt::print(stderr, "play: --dump {}: {}\n", probe, error);
      code = 1;
    }
  }
  return code;
}

int RunWindow(const HostOptions& options) {
  int code = 0;
  std::unique_ptr<WindowSession> session = WindowSession::Open(options, code);
  if (!session) return code;
  while (session->Tick(true)) {
  }
  return session->Finish();
}

}  // namespace mp::app
