// The headless run of the crane fixture level through the magpile binary with a scripted
// joystick: play, swing out over the junk, lower, wait while the magnet pulls, raise, swing
// home. The load is caught, dropped into the shredder and shows as points, money, scrap bars
// in the rack and coins counted at the money hole.
#include <gtest/gtest.h>

#include "support/MagpileRun.h"

#include <string>

namespace {

using mp::test::RunMagpile;

double Probe(const std::string& out, const std::string& name) {
  size_t at = out.find("\n" + name + " = ");
  if (at == std::string::npos) return -1;
  return std::stod(out.substr(at + name.size() + 4));
}

TEST(CraneHeadlessRun, ScriptedSwingCatchesDropsAndScores) {
  const std::string fixtures = MAGPILE_FIXTURES_DIR;
  std::string base = "run --assets '" + fixtures + "/crane' --store :memory: --input '" + fixtures +
                     "/crane-input/swing_catch_drop.json'";
  std::string dumps =
      " --dump scrGameManager.currentPoint --dump scrGameManager.gainedMoney"
      " --dump scrScrapBarCreator.lastSelectedId --dump scrHole.count";
  int code = -1;
  std::string before = "\n" + RunMagpile(base + " --seconds 9" + dumps, code);
  ASSERT_EQ(code, 0) << before;
  std::string after = "\n" + RunMagpile(base + " --seconds 18" + dumps, code);
  ASSERT_EQ(code, 0) << after;

  EXPECT_EQ(Probe(before, "scrGameManager.currentPoint"), 0) << before;
  EXPECT_EQ(Probe(after, "scrGameManager.currentPoint"), 60) << after;  // the three in reach
  EXPECT_GT(Probe(after, "scrGameManager.gainedMoney"),
            Probe(before, "scrGameManager.gainedMoney"));
  EXPECT_EQ(Probe(before, "scrScrapBarCreator.lastSelectedId"), 0);
  EXPECT_EQ(Probe(after, "scrScrapBarCreator.lastSelectedId"), 3) << after;  // four bars: 1 + 1 + 2
  EXPECT_EQ(Probe(before, "scrHole.count"), 0);
  EXPECT_NE(after.find("\nvibrate 200 ms\n"), std::string::npos);  // the arrival buzz
  EXPECT_EQ(after.find("input:"), std::string::npos) << after;
}

}  // namespace
