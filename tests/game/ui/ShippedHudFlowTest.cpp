// The shipped HUD in a headless run of the magpile binary, driven by input scripts as a
// player's taps: the win panel goes on to the next level, the lose panel's retry prompt and
// retry button load the level again, and neither answers before it is shown. The level is the
// crane fixture; the HUD, templates and data assets are the shipped ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/MagpileRun.h"

namespace mp::test {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = MAGPILE_FIXTURES_DIR;
const fs::path kAssets = kFixtures.parent_path().parent_path() / "assets";

class ShippedHudFlow : public MagpileRunTest {
 protected:
  // An assets folder of two copies of the crane fixture level with the shipped interface.
  void SetUp() override {
    MagpileRunTest::SetUp();
    assets_ = dir_ / "assets";
    fs::copy(kFixtures / "crane", assets_, fs::copy_options::recursive);
    for (const char* name : {"hud", "coin", "speaker_engine", "speaker_magnet", "speaker_shredder"})
      fs::copy_file(kAssets / "templates" / (std::string(name) + ".json"),
                    assets_ / "templates" / (std::string(name) + ".json"),
                    fs::copy_options::overwrite_existing);
    for (const char* folder : {"data", "upgrades", "sounds", "fonts"})
      fs::copy(kAssets / folder, assets_ / folder,
               fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(assets_ / "levels/yard0.json", assets_ / "levels/yard1.json");
    std::ofstream(assets_ / "build.json")
        << R"({"scenes": ["levels/yard0.json", "levels/yard1.json"]})";
  }

  // Runs `level` for `seconds` with `script`; the level in play at the end.
  std::string RunScript(int level, double seconds, const std::string& script) {
    std::ofstream(dir_ / "input.json") << script;
    int code = 0;
    std::string out =
        Run("run --assets '" + assets_.string() + "' --store '" + store_ + "' --level " +
                std::to_string(level) + " --seconds " + std::to_string(seconds) + " --input '" +
                (dir_ / "input.json").string() + "' --dump scrGameManager.currentLevelID",
            code);
    EXPECT_EQ(code, 0) << out << Err();
    EXPECT_EQ(out.find("input: "), std::string::npos) << "a scripted tap found no object:\n" << out;
    const std::string key = "scrGameManager.currentLevelID = ";
    size_t at = out.rfind(key);
    return at == std::string::npos
               ? "none"
               : out.substr(at + key.size(), out.find('\n', at) - at - key.size());
  }

  std::string Stored(const std::string& key) {
    int code = 0;
    std::string out = Run("store get " + key + " --store '" + store_ + "'", code);
    return out.substr(0, out.find('\n'));
  }

  fs::path assets_;
};

constexpr const char* kPlay = R"({"time": 5.0, "click": "Canvas/OutGameUI/PlayHolder/PlayButton"})";
constexpr const char* kGiveUp = R"({"time": 6.0, "click": "Canvas/InGameUI/GiveUp"})";

TEST_F(ShippedHudFlow, LosePanelRestartsTheLevelOnlyOnceItsPromptIsShown) {
  // The lose panel counts the money up for 2 s, then shows the retry prompt a second later.
  struct Case {
    const char* what;
    const char* tap;
    double seconds;
    const char* attempts;  // starts of the level
  };
  for (Case c : {
           Case{"prompt shown", R"({"time": 10.0, "click": "Canvas/GameOverPanel/TapToRetry"})", 11,
                "2"},
           Case{"prompt not yet shown",
                R"({"time": 6.5, "click": "Canvas/GameOverPanel/TapToRetry"})", 9, "1"},
           Case{"retry button", R"({"time": 6.5, "click": "Canvas/GameOverPanel/Retry"})", 8, "2"},
           Case{"a tap elsewhere", R"({"time": 7.0, "click": "Canvas/SettingButton"})", 11, "1"},
       }) {
    SCOPED_TRACE(c.what);
    fs::remove(store_);
    std::string script = std::string("[") + kPlay + ", " + kGiveUp + ", " + c.tap + "]";
    EXPECT_EQ(RunScript(1, c.seconds, script), "1");
    EXPECT_EQ(Stored("lvl1attempt"), c.attempts);
  }
}

TEST_F(ShippedHudFlow, WinPanelGoesOnToTheNextLevelOnlyAfterAWin) {
  struct Case {
    const char* what;
    const char* script;
    const char* levelAtEnd;
  };
  for (Case c : {
           Case{"tap after the win", R"([{"time": 2.0, "call": "scrGameManager.Win"},
                                         {"time": 3.0, "click": "Canvas/WinPanel"}])",
                "1"},
           Case{"tap before the win", R"([{"time": 2.0, "click": "Canvas/WinPanel"}])", "0"},
           Case{"win without a tap", R"([{"time": 2.0, "call": "scrGameManager.Win"}])", "0"},
       }) {
    SCOPED_TRACE(c.what);
    fs::remove(store_);
    EXPECT_EQ(RunScript(0, 4, c.script), c.levelAtEnd);
  }
}

}  // namespace
}  // namespace mp::test
