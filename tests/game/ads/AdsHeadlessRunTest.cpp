// The test advertisement service end to end: `magpile run --ads test` on a shipped level, with
// the panel completing on game time. The rewarded offer watched to the end grants it (a loss
// that earned nothing offers FILL TANK, which refills and replays the level); closed early it
// grants nothing; a due interstitial shows and its close restarts the ad timer. Without `--ads`
// a headless run only logs, as it always did.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/MagpileRun.h"

namespace mp::test {
namespace {

class AdsHeadlessRun : public MagpileRunTest {
 protected:
  std::string Script(const std::string& name, const std::string& json) {
    std::string path = (dir_ / name).string();
    std::ofstream(path) << json;
    return path;
  }
  std::string RunLevel(const std::string& ads, const std::string& script, double seconds,
                       const std::string& dumps) {
    int code = -1;
    std::string out = Run("run --level 3 --store :memory: " + ads + " --input '" + script +
                              "' --seconds " + std::to_string(seconds) + " " + dumps,
                          code);
    EXPECT_EQ(code, 0) << out << Err();
    return out;
  }
  // Gives up at once, then presses the offer once the lose screen's count-up is over.
  static constexpr const char* kPressOffer =
      R"([{"frame": 10, "call": "scrGameManager.LoseButton"},
          {"time": 3.0, "click": "Canvas/GameOverPanel/FailAdsButton"})";
};

TEST_F(AdsHeadlessRun, ARewardedVideoWatchedToTheEndGrantsTheOfferAndReplaysTheLevel) {
  std::string script = Script("watch.json", std::string(kPressOffer) + "]");
  std::string out = RunLevel("--ads test", script, 9,
                             "--dump scrGameManager.isGameOver --dump scrGameManager.isWatchedRW");
  EXPECT_NE(out.find("FailAdCor RV_FillTank currentRewardType FillTank\n"), std::string::npos)
      << out;
  size_t shown = out.find("test ad: rewarded RV_FillTank shown\n");
  size_t watched = out.find("test ad: RV_FillTank watched\n");
  ASSERT_NE(shown, std::string::npos) << out;
  ASSERT_NE(watched, std::string::npos) << out;
  EXPECT_LT(shown, watched);
  EXPECT_NE(out.find("scrGameManager.isGameOver = false"), std::string::npos)
      << "the grant replayed the level\n"
      << out;
  EXPECT_NE(out.find("scrGameManager.isWatchedRW = true"), std::string::npos) << out;
}

TEST_F(AdsHeadlessRun, ARewardedVideoClosedEarlyGrantsNothing) {
  std::string script =
      Script("close.json",
             std::string(kPressOffer) + R"(, {"time": 4.0, "click": "Canvas/TestAdPanel/Close"}])");
  std::string out = RunLevel("--ads test", script, 9,
                             "--dump scrGameManager.isGameOver --dump scrGameManager.isWatchedRW");
  EXPECT_NE(out.find("test ad: RV_FillTank closed early\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("watched"), std::string::npos) << out;
  EXPECT_NE(out.find("scrGameManager.isGameOver = true"), std::string::npos) << out;
  EXPECT_NE(out.find("scrGameManager.isWatchedRW = false"), std::string::npos) << out;
}

TEST_F(AdsHeadlessRun, ADueInterstitialShowsAndItsCloseRestartsTheAdTimer) {
  // The ad timer passes its 30 s before the win, so the decision requests an interstitial.
  std::string script = Script("win.json", R"([{"time": 31, "call": "scrGameManager.Win"}])");
  // Shown 2.5 s after the win, it ends by itself 5 s later, about 1 s before the run does.
  std::string out = RunLevel("--ads test", script, 39.5, "--dump scrGameManager.adTimer");
  EXPECT_NE(out.find("ShowInterstitialAd REQUEST\ntest ad: interstitial Interstitial shown\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("test ad: Interstitial closed\n"), std::string::npos) << out;
  size_t at = out.find("scrGameManager.adTimer = ");
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_LT(std::stof(out.substr(at + 25)), 2) << "restarted about 1 s before the end";
}

TEST_F(AdsHeadlessRun, WithoutTheOptionRequestsAreOnlyLogged) {
  std::string script = Script("watch.json", std::string(kPressOffer) + "]");
  std::string out = RunLevel("", script, 9, "--dump scrGameManager.isGameOver");
  EXPECT_NE(out.find("FailAdCor RV_FillTank currentRewardType FillTank\n"), std::string::npos)
      << out;
  EXPECT_EQ(out.find("test ad:"), std::string::npos) << out;
  EXPECT_NE(out.find("scrGameManager.isGameOver = true"), std::string::npos) << out;
}

TEST_F(AdsHeadlessRun, AnUnknownServiceIsRefused) {
  int code = -1;
  Run("run --level 3 --store :memory: --ads real --frames 1", code);
  EXPECT_EQ(code, 2);
}

}  // namespace
}  // namespace mp::test
