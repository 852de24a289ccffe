// The bot's campaign: level after level in one engine, the host of balance and soak.
#include <cstdio>

#include <unistd.h>

#include <fmt/format.h>

#include "app/HeadlessRun.h"
#include "bot/Autoplay.h"
#include "engine/Engine.h"
#include "engine/FrameDriver.h"
#include "engine/data/data.h"
#include "game/flow/scrGameManager.h"
#include "game/ui/scrCanvasManager.h"

namespace mp::app {

AutoplayCampaign::AutoplayCampaign(CampaignOptions options) : options_(std::move(options)) {}

AutoplayCampaign::~AutoplayCampaign() {
  if (engine_) engine_->world().Quit();
}

World& AutoplayCampaign::world() {
  return engine_->world();
}

bool AutoplayCampaign::Start(int level, std::string& error) {
  std::string assets = options_.assetsDir.empty() ? DefaultAssetsDir() : options_.assetsDir;
  // A fresh process's game: no level started yet, no HUD.
  scrGameManager::ResetStaticState();
  scrCanvasManager::manager = nullptr;
  engine_ = std::make_unique<Engine>(EngineOptions{assets, options_.storePath, options_.seed});
  World& w = engine_->world();
  w.log.keep = 200;
  w.log.sink = options_.logSink;
  player_ = std::make_unique<InputPlayer>(std::vector<InputEvent>{});
  session_ = std::make_unique<AutoplaySession>(options_.bot);
  Assets().SetRoot(assets);
  if (!InstallSceneBuilder(w)) {
    error = "the build list " + assets + "/build.json was refused";
    if (!w.log.lines().empty()) error += ": " + w.log.lines().back();
    return false;
  }
  if (level < 0 || level >= w.sceneCount()) {
    error = fmt::format("no level {}: the build lists {} scenes", level, w.sceneCount());
    return false;
  }
  if (!w.LoadSceneNow(level)) {
    error = fmt::format("level {} was refused", level);
    if (!w.log.lines().empty()) error += ": " + w.log.lines().back();
    // Go on anyway: the campaign reports the level and moves to the next one.
  }
  return true;
}

// The next level in build order after `level`; past the last one the game's own loop (from
// build index 3, or from the start of a shorter list).
void AutoplayCampaign::LeaveLevel(int level) {
  World& w = world();
  int next = level + 1;
  if (next >= w.sceneCount()) next = w.sceneCount() > 3 ? 3 : 0;
  w.LoadScene(next);
}

std::optional<AttemptRecord> AutoplayCampaign::NextAttempt(long maxFrames) {
  World& w = world();
  float dt = float(options_.dt);
  FrameSteps steps;
  steps.input = [&](int) {
    session_->BeforeFrame(w, *player_, int(frame_ % 1000000000));
    player_->BeginFrame(w, int(frame_ % 1000000000));
    return true;
  };
  FrameDriver driver(w, std::move(steps));
  for (long n = 0; n < maxFrames; ++n, ++frame_) {
    driver.Step(dt);
    std::optional<AttemptRecord> r = session_->AfterFrame(w);
    if (!r) continue;
    if (r->won) {
      losses_ = 0;
      lossLevel_ = -1;
    } else {
      losses_ = r->level == lossLevel_ ? losses_ + 1 : 1;
      lossLevel_ = r->level;
      if (r->kind.empty() || losses_ >= options_.maxAttempts) {
        LeaveLevel(r->level);
        losses_ = 0;
        lossLevel_ = -1;
      }
    }
    ++frame_;
    return r;
  }
  return std::nullopt;
}

size_t ResidentBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  int got = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  if (got != 2) return 0;
  return size_t(resident) * size_t(sysconf(_SC_PAGESIZE));
}

}  // namespace mp::app
