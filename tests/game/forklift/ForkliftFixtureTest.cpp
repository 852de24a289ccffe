// The fixture forklift level under tests/fixtures/forklift, run headless by the `magpile`
// binary with a scripted joystick: play, drive right over the junk, on into the drop zone;
// the load is shredded, scored and the level is won.
#include <gtest/gtest.h>

#include "support/MagpileRun.h"

#include <string>

#include "engine/Engine.h"
#include "engine/data/data.h"
#include "game/Register.h"

namespace {

const std::string kDir = std::string(MAGPILE_FIXTURES_DIR) + "/forklift";

using mp::test::RunMagpile;

TEST(ForkliftFixture, EveryFixtureFilePassesTheCheck) {
  mp::RegisterEngineTypes();
  mp::game::RegisterGameTypes();
  mp::CheckReport report = mp::CheckAssetFolder(kDir);
  EXPECT_TRUE(report.faults.empty()) << report.faults.front();
}

TEST(ForkliftFixture, ScriptedDriveCollectsDropsAndScores) {
  int code = -1;
  std::string out =
      RunMagpile("run --assets " + kDir + " --store :memory: --seconds 12 --input " + kDir +
                     "/input/drive_to_drop.json --dump scrGameManager.currentPoint"
                     " --dump scrGameManager.isGameOver --dump @Forklift.position",
                 code);
  EXPECT_EQ(code, 0) << out;
  // Three items of 10 points: the goal (95% of 30) is reached, so the level is won.
  EXPECT_NE(out.find("scrGameManager.currentPoint = 30"), std::string::npos) << out;
  EXPECT_NE(out.find("scrGameManager.isGameOver = true"), std::string::npos) << out;
  EXPECT_NE(out.find("ShowInterstitialAd"), std::string::npos) << out;
  EXPECT_NE(out.find("@Forklift.position = [13.75"), std::string::npos) << out;
}

TEST(ForkliftFixture, WithoutDrivingNothingScores) {
  int code = -1;
  std::string out = RunMagpile(
      "run --assets " + kDir + " --store :memory: --seconds 3 --dump scrGameManager.currentPoint",
      code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("scrGameManager.currentPoint = 0"), std::string::npos) << out;
}

}  // namespace
