// The campaign as the player is told it: the shipped campaign names every level of the build
// with the machine its scene really uses; the level after each one (the loop after the last);
// the win panel's "NEXT" line, which names a new machine and otherwise the place; and the
// menu's strip, built only for a level the campaign knows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "game/flow/soCampaign.h"
#include "game/ui/CampaignStrip.h"
#include "support/LevelWorld.h"

namespace mp::test {
namespace {

namespace fs = std::filesystem;
// Two parents up from tests/fixtures is the project root, which holds the assets folder. The
// fixtures path must not end in a slash, as parent_path would then strip only the slash.
const fs::path kAssets = fs::path(MAGPILE_FIXTURES_DIR).parent_path().parent_path() / "assets";

// A missing or malformed file makes parse throw, which fails the calling test.
nlohmann::json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in);
}

// The machine a level file sets on its game manager.
std::string MachineOf(const nlohmann::json& level) {
  for (const auto& object : level["objects"])
    for (const auto& c : object.value("components", nlohmann::json::array()))
      if (c.value("type", "") == "scrGameManager") {
        // The fork lift flag is looked at first, so it wins if both are set; a manager with
        // neither flag is a crane.
        if (c.value("isForkLift", false)) return "FORKLIFT";
        if (c.value("isWreckingBall", false)) return "WRECKING BALL";
        return "CRANE";
      }
  // No game manager was found among the level's objects. The "?" then fails the comparison with
  // the campaign's machine name.
  return "?";
}

TEST(ShippedCampaign, NamesEveryLevelOfTheBuildWithItsRealMachine) {
  nlohmann::json campaign = ReadJson(kAssets / "data/campaign.json");
  nlohmann::json build = ReadJson(kAssets / "build.json");
  // The loop below reads both lists by the same index, so a difference in length has to stop the
  // test here.
  ASSERT_EQ(campaign["levels"].size(), build["scenes"].size());
  for (size_t i = 0; i < build["scenes"].size(); ++i) {
    std::string path = build["scenes"][i];
    const auto& entry = campaign["levels"][i];
    // Campaign entries are matched to build scenes by position, and the scene name is the file
    // name without folder and extension.
    EXPECT_EQ(entry["scene"], fs::path(path).stem().string()) << i;
    EXPECT_FALSE(entry["place"].get<std::string>().empty()) << i;
    EXPECT_EQ(entry["machine"], MachineOf(ReadJson(kAssets / path))) << path;
  }
}

// Each entry is scene, place and machine. The last two levels share a machine and the loop returns
// to index 1, so one step changes the machine and both others keep it.
void ThreeLevels(soCampaign& c) {
  c.levels = {
      {"a", "YARD", "CRANE"}, {"b", "LANE", "WRECKING BALL"}, {"c", "DOCK", "WRECKING BALL"}};
  c.loopStart = 1;
}

TEST(Campaign, TheLevelAfterEachOneLoopsAfterTheLast) {
  soCampaign c;
  ThreeLevels(c);
  struct Case {
    int index, count, loopStart, next;
  };
  // The last level goes to loopStart: index 8 of 9 goes to 3. A loopStart outside the build falls
  // back to 0, as with 3 in a build of two levels or -1. The count comes from the argument, not
  // from the three entries in the list.
  for (Case k : {Case{0, 3, 1, 1}, Case{1, 3, 1, 2}, Case{2, 3, 1, 1}, Case{8, 9, 3, 3},
                 Case{1, 2, 3, 0}, Case{0, 1, -1, 0}}) {
    c.loopStart = k.loopStart;
    EXPECT_EQ(c.NextIndex(k.index, k.count), k.next) << k.index << " of " << k.count;
  }
}

TEST(Campaign, TheNextLineNamesANewMachineElseThePlace) {
  soCampaign c;
  ThreeLevels(c);
  struct Case {
    int level;
    const char* line;
  };
  // From level 0 the machine changes from crane to wrecking ball, so the line carries machine and
  // place. Level 1 to 2 keeps it, and level 2 loops back to 1 with the same machine, so only the
  // place is named.
  for (Case k :
       {Case{0, "NEXT: WRECKING BALL - LANE"}, Case{1, "NEXT: DOCK"}, Case{2, "NEXT: LANE"}}) {
    LevelWorld lw(3);
    std::vector<SceneInfo> build = lw.world().buildList();
    ASSERT_EQ(build.size(), 3u);
    const char* names[] = {"a", "b", "c"};
    for (size_t i = 0; i < 3; ++i) build[i].name = names[i];
    // The campaign knows levels by scene name, so the build list is renamed to a, b and c before
    // the level starts.
    lw.world().SetBuildList(build);
    lw.Start(k.level);
    EXPECT_EQ(c.NextLine(lw.world()), k.line) << k.level;
  }
}

TEST(Campaign, AnUnknownLevelHasNoNextLineAndNoStrip) {
  soCampaign c;
  ThreeLevels(c);
  // The build list keeps its own scene names here, and none of them is in the campaign.
  LevelWorld lw(3);
  lw.Start(1);
  EXPECT_EQ(c.NextLine(lw.world()), "");
  EXPECT_FALSE(BuildCampaignStrip(lw.hud(), &c));
  EXPECT_FALSE(BuildCampaignStrip(lw.hud(), nullptr));
}

TEST(Campaign, TheStripMarksTheCurrentLevelAndTheLoop) {
  soCampaign c;
  ThreeLevels(c);
  LevelWorld lw(3);
  std::vector<SceneInfo> build = lw.world().buildList();
  const char* names[] = {"a", "b", "c"};
  for (size_t i = 0; i < 3; ++i) build[i].name = names[i];
  lw.world().SetBuildList(build);
  // Level 0 is stored as won and level 2 is about to be the current one. Level 1 is neither, which
  // makes its box the plain one that the other two are compared with.
  lw.store().SetInt("lvl0", 1);
  lw.Start(2);
  ASSERT_TRUE(BuildCampaignStrip(lw.hud(), &c));
  Transform* strip = lw.hud().OutGameUI->transform().Find("CampaignStrip");
  ASSERT_TRUE(strip);
  std::vector<std::pair<std::string, vec4>> boxes;
  for (Transform* child : strip->children())
    if (child->gameObject().name == "Level")
      boxes.push_back({child->gameObject().GetComponent<Text>()->text,
                       child->gameObject().GetComponent<Image>()->color});
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].first, "1");
  EXPECT_EQ(boxes[2].first, "3");
  EXPECT_NE(boxes[0].second, boxes[1].second) << "a won level looks won";
  EXPECT_NE(boxes[2].second, boxes[1].second) << "the current one is marked";
  Text* loop = strip->Find("LoopLabel")->gameObject().GetComponent<Text>();
  // The label counts from 1: the last index 2 reads as 3, and loopStart 1 reads as 2.
  EXPECT_EQ(loop->text, "LOOP: AFTER 3 BACK TO 2");
  Text* place = strip->Find("Place")->gameObject().GetComponent<Text>();
  EXPECT_EQ(place->text, "DOCK - WRECKING BALL");
}

}  // namespace
}  // namespace mp::test
