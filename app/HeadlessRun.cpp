#include "app/HeadlessRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "app/InputRecorder.h"
#include "bot/Autoplay.h"
#include "app/InputScript.h"
#include "app/RefusedScene.h"
#include "engine/Engine.h"
#include "engine/FrameDriver.h"
#include "engine/data/data.h"
#include "engine/render/Screenshot.h"
#include "engine/store/Store.h"

namespace mp::app {

namespace {

void PrintLine(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

// Each settings write as two stdout lines, flushed at once so a killed run leaves every line it
// printed: "store writing KEY (TYPE) = VALUE" just before the write starts, "store write KEY
// (TYPE) = VALUE" once it is committed. Deletes show the type "delete" (or "delete-all").
void LogStoreWrites(Store& store) {
  auto line = [](const char* what) {
    return [what](const std::string& key, const std::string& type, const std::string& value) {
      PrintLine(fmt::format("store {} {} ({}) = {}", what, key, type, value));
      std::fflush(stdout);
    };
  };
  store.SetWriteStartObserver(line("writing"));
  store.SetWriteObserver(line("write"));
}

// The frames to run, or -1 (after saying why) when the seconds asked for are not a finite
// number or come to more frames than a run counts. A script with an "end" (a recording) runs
// to its end unless a length is given.
int FrameCount(const HostOptions& o, const std::vector<InputEvent>& events) {
  if (o.frames >= 0) return o.frames;
  bool ends = std::any_of(events.begin(), events.end(),
                          [](const InputEvent& e) { return e.kind == InputEvent::Kind::End; });
  if (ends && o.seconds < 0) return std::numeric_limits<int>::max();
  if (!std::isfinite(o.seconds)) {
    fmt::print(stderr, "run: --seconds must be a finite number of seconds, 0 or more, got {}\n",
               o.seconds);
    return -1;
  }
  double seconds = o.seconds >= 0 ? o.seconds : kDefaultRunSeconds;
  double frames = std::round(seconds / o.dt);
  if (!(frames <= double(std::numeric_limits<int>::max()))) {
    fmt::print(stderr, "run: --seconds {} at --dt {} is {} frames, more than the {} a run counts\n",
               seconds, o.dt, frames, std::numeric_limits<int>::max());
    return -1;
  }
  return int(frames);
}

}  // namespace

int RunHeadless(const HostOptions& options) {
  if (!(options.dt > 0) || options.dt > 1) {
    fmt::print(stderr, "run: --dt must be seconds per frame in (0, 1], got {}\n", options.dt);
    return 2;
  }
  std::vector<InputEvent> events;
  if (!options.inputScript.empty()) {
    std::string error;
    auto loaded = LoadInputScript(options.inputScript, error);
    if (!loaded) {
      fmt::print(stderr, "run: input script {}: {}\n", options.inputScript, error);
      return 2;
    }
    events = std::move(*loaded);
  }
  int frames = FrameCount(options, events);
  if (frames < 0) return 2;
  std::string storePath = options.storePath.empty() ? Store::DefaultPath() : options.storePath;
  if (storePath.empty()) {
    fmt::print(stderr, "run: no home folder for the settings store; keeping it in memory\n");
    storePath = ":memory:";
  }
  std::string assetsDir = options.assetsDir.empty() ? DefaultAssetsDir() : options.assetsDir;

  if (!options.banner.empty()) PrintLine(options.banner);
  Engine engine(EngineOptions{assetsDir, storePath, options.seed});
  World& world = engine.world();
  // Lines written while the engine started up come first, then every line as it is written.
  for (const std::string& line : world.log.lines()) PrintLine(line);
  world.log.sink = PrintLine;
  if (options.logStoreWrites) LogStoreWrites(engine.store());

  Assets().SetRoot(assetsDir);
  if (!InstallSceneBuilder(world)) {
    std::fflush(stdout);
    return 1;
  }
  ShowRefusedScenes(world);
  if (options.level < 0 || options.level >= world.sceneCount()) {
    std::fflush(stdout);
    fmt::print(stderr, "run: no level {}: the build lists {} scenes\n", options.level,
               world.sceneCount());
    return 2;
  }
  if (!world.LoadSceneNow(options.level)) {
    std::fflush(stdout);
    return 1;
  }

  InputPlayer player(std::move(events));
  InputHooks hooks;
  hooks.screenshot = [](const std::string&) {};  // taken below, after the frame
  player.SetHooks(std::move(hooks));
  std::optional<AutoplaySession> bot;
  if (options.autoplay) bot.emplace(BotOptions{options.autoplayMaxSeconds});
  std::optional<InputRecorder> recorder;
  if (!options.recordPath.empty()) recorder.emplace();
  float dt = float(options.dt);
  FrameSteps steps;
  steps.input = [&](int frame) {
    if (bot) bot->BeforeFrame(world, player, frame);
    player.BeginFrame(world, frame);
    if (player.ended()) return false;
    if (recorder)
      recorder->Record({frame, dt, &world.input, kReferenceScreen, &player.applied(), {}});
    return true;
  };
  steps.render = [&] {
    for (const std::string& png : player.TakeScreenshots())
      RenderScreenshot(world, kReferenceWidth, kReferenceHeight, png, assetsDir);
  };
  steps.endFrame = [&](int) {
    if (bot)
      if (auto attempt = bot->AfterFrame(world))
        world.log.Write("autoplay: " + DescribeAttempt(*attempt));
  };
  FrameDriver driver(world, std::move(steps));
  while (driver.frame() < frames) {
    // A recording's "dt" sets the frame time from its frame on.
    dt = player.FrameTimeAt(world, driver.frame()).value_or(float(options.dt));
    if (!driver.Step(dt)) break;
  }
  int code = 0;
  std::string recordError;
  if (recorder && !recorder->Save(options.recordPath, driver.frame(), recordError)) {
    fmt::print(stderr, "run: --record: {}\n", recordError);
    code = 1;
  }
  if (!options.screenshot.empty() &&
      !RenderScreenshot(world, kReferenceWidth, kReferenceHeight, options.screenshot, assetsDir)) {
    fmt::print(stderr, "run: could not write the screenshot {}\n", options.screenshot);
    code = 1;
  }
  world.Quit();
  if (!player.finished())
    fmt::print(stderr, "run: {} input events come after the last frame and were not applied\n",
               player.pending());
  if (player.failedCount() > 0) {
    fmt::print(stderr, "run: {} input events could not be carried out (see the \"input:\" lines)\n",
               player.failedCount());
    code = 1;
  }

  for (const std::string& probe : options.probes) {
    std::string error;
    if (auto value = ReadProbe(world, probe, error)) {
      PrintLine(probe + " = " + *value);
    } else {
      std::fflush(stdout);
      fmt::print(stderr, "run: --dump {}: {}\n", probe, error);
      code = 1;
    }
  }
  std::fflush(stdout);
  return code;
}

}  // namespace mp::app
