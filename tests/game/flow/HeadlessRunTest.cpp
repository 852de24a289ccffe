// The headless run of a fixture level through the magpile binary, as a user runs it: the
// play button is clicked, the player gives up, the lose screen and the interstitial decision
// are logged, and the settings store afterwards holds the attempt and the last level.
#include <gtest/gtest.h>

#include "support/MagpileRun.h"

#include <string>

#include <nlohmann/json.hpp>

namespace {

const std::string kFixtures = MAGPILE_FIXTURES_DIR;

class HeadlessFixtureRun : public mp::test::MagpileRunTest {};

TEST_F(HeadlessFixtureRun, PlayThenGiveUpLogsTheLoseScreenAndTheDecision) {
  int code = -1;
  std::string out = Run("run --assets '" + kFixtures + "/flow' --store '" + store_ +
                            "' --level 1 --seconds 6 --input '" + kFixtures +
                            "/flow-input/play_then_give_up.json' --dump "
                            "scrGameManager.isPlayButtonWorking --dump scrGameManager.isGameOver",
                        code);
  ASSERT_EQ(code, 0) << out << Err();
  out = "\n" + out;  // every line, the first one too, starts after a newline
  // The lose screen, then the decision for a level other than 0 with a short ad timer.
  size_t screen = out.find("\nDelayedGameOverScreen\n");
  size_t decision = out.find("\nShowInterstitialAd\n");
  ASSERT_NE(screen, std::string::npos) << out;
  ASSERT_NE(decision, std::string::npos) << out;
  EXPECT_LT(screen, decision);
  EXPECT_NE(out.find("\ncontrol: 1 : canceledAdCount 0 : adTimer"), std::string::npos) << out;
  EXPECT_NE(out.find("\nINTERSTITIAL_AD_INTERVAL_DEPENDENCY TRUE: 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("scrGameManager.isPlayButtonWorking = true"), std::string::npos) << out;
  EXPECT_NE(out.find("scrGameManager.isGameOver = true"), std::string::npos) << out;
  EXPECT_EQ(out.find("input:"), std::string::npos) << "every scripted event reached its target\n"
                                                   << out;

  std::string dump = Run("store dump --store '" + store_ + "'", code);
  ASSERT_EQ(code, 0) << dump << Err();
  nlohmann::json keys = nlohmann::json::parse(dump);
  EXPECT_EQ(keys["lvl1attempt"]["type"], "int");
  EXPECT_EQ(keys["lvl1attempt"]["value"], 1);
  EXPECT_EQ(keys["lastPlayedLevel"]["value"], 1);
  EXPECT_EQ(keys["1"]["value"], 1) << "the trailer's flag";
}

}  // namespace
