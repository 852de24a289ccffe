#include "app/HeadlessRun.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>

#include <fmt/format.h>

#include "app/Autoplay.h"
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

std::optional<std::vector<InputEvent>> LoadScript(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    fmt::print(stderr, "run: input script {}: cannot read the file\n", path);
    return std::nullopt;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error;
  auto events = ParseInputScript(text, error);
  if (!events) fmt::print(stderr, "run: input script {}: {}\n", path, error);
  return events;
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

int FrameCount(const HostOptions& o) {
  if (o.frames >= 0) return o.frames;
  double seconds = o.seconds >= 0 ? o.seconds : kDefaultRunSeconds;
  return int(std::lround(seconds / o.dt));
}

}  // namespace

int RunHeadless(const HostOptions& options) {
  if (!(options.dt > 0) || options.dt > 1) {
    fmt::print(stderr, "run: --dt must be seconds per frame in (0, 1], got {}\n", options.dt);
    return 2;
  }
  std::vector<InputEvent> events;
  if (!options.inputScript.empty()) {
    auto loaded = LoadScript(options.inputScript);
    if (!loaded) return 2;
    events = std::move(*loaded);
  }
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
  FrameSteps steps;
  steps.input = [&](int frame) {
    if (bot) bot->BeforeFrame(world, player, frame);
    player.BeginFrame(world, frame);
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
  for (int frames = FrameCount(options); driver.frame() < frames;) driver.Step(float(options.dt));
  int code = 0;
  if (!options.screenshot.empty() &&
      !RenderScreenshot(world, kReferenceWidth, kReferenceHeight, options.screenshot, assetsDir)) {
    fmt::print(stderr, "run: could not write the screenshot {}\n", options.screenshot);
    code = 1;
  }
  world.Quit();
  if (!player.finished())
    fmt::print(stderr, "run: {} input events come after the last frame and were not applied\n",
               player.pending());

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
