// The fixture levels under tests/fixtures/flow, loaded from their JSON files: they pass the
// asset check, and a level's timeline and end events as written in JSON play as they should.
#include <gtest/gtest.h>

#include "engine/data/data.h"
#include "engine/render/Camera.h"
#include "support/LevelWorld.h"

namespace mp::test {
namespace {

const std::string kFixture = std::string(MAGPILE_FIXTURES_DIR) + "/flow";

class FixtureLevel : public ::testing::Test {
 protected:
  // The component types are registered before a level is loaded, since the JSON refers to them by
  // name. The static manager pointers outlive a test, so they are reset to keep one test's level
  // out of the next.
  void SetUp() override {
    RegisterRenderTypes();
    game::RegisterGameTypes();
    scrGameManager::ResetStaticState();
    scrCanvasManager::manager = nullptr;
    library_ = std::make_unique<AssetLibrary>(kFixture);
    ASSERT_TRUE(InstallSceneBuilder(tw_.world(), *library_)) << Lines();
  }
  std::string Lines() {
    std::string out;
    for (auto& l : tw_.log().lines()) out += l + "\n";
    return out;
  }
  // Throws instead of returning null, so a wrong path fails the test with the path in the message.
  GameObject& Obj(std::string_view path) {
    GameObject* o = tw_.world().FindPath(path);
    if (!o) throw std::runtime_error("no object " + std::string(path));
    return *o;
  }
  // Valid only once a level has been loaded, because SetUp leaves no manager behind.
  scrGameManager& gm() { return *scrGameManager::manager; }

  TestWorld tw_;
  std::unique_ptr<AssetLibrary> library_;
};

TEST_F(FixtureLevel, EveryFixtureFilePassesTheCheck) {
  CheckReport report = CheckAssetFolder(kFixture);
  // A wrong or empty folder would have no faults either, so the number of files is checked too.
  EXPECT_GT(report.files, 10);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(report.faults.empty()) << report.faults.front();
}

TEST_F(FixtureLevel, StartUpReadsTheHudAndTheUpgradeAssets) {
  // Stored before the load, because the level's start reads the upgrade level and the button then
  // shows the matching cost.
  tw_.engine().store().SetInt("power", 2);
  ASSERT_TRUE(tw_.world().LoadSceneNow(1)) << Lines();
  tw_.Frame();
  EXPECT_EQ(gm().currentLevelID, 1);
  EXPECT_FLOAT_EQ(gm().pointRequiredForLevel, 57);
  EXPECT_EQ(Obj("Canvas/OutGameUI/PowerButton/Cost").GetComponent<Text>()->text, "200$");
  EXPECT_EQ(Obj("Canvas/PermaUpgradeUI/GasTankButton/Cost").GetComponent<Text>()->text, "1000$");
  // The label counts from 1, so build index 1 reads as level 2.
  EXPECT_EQ(Obj("Canvas/LevelLabel").GetComponent<Text>()->text, "Level 2");
  EXPECT_EQ(Obj("Canvas/MoneyHolder/Money").GetComponent<Text>()->text, "$0");
  ASSERT_TRUE(gm().engineSpeaker);
  EXPECT_EQ(gm().engineSpeaker->clip, "engine");
  EXPECT_TRUE(gm().moneyPool);
}

TEST_F(FixtureLevel, TimelineAndEndEventsFromJson) {
  ASSERT_TRUE(tw_.world().LoadSceneNow(1)) << Lines();
  // The steps add up: the checks look at the timeline at 0.55 s, 1.75 s and 5.75 s after the load.
  tw_.Step(0.55f);
  EXPECT_TRUE(Obj("Sign").activeSelf());
  tw_.Step(1.2f);
  EXPECT_EQ(Obj("Sign").GetComponent<Text>()->text, "HELLO");
  EXPECT_EQ(Obj("Shredder").GetComponent<Animator>()->GetFloat("Speed"), 2);
  EXPECT_EQ(Obj("Truck").transform().position(), vec3(1, 0, 2));
  tw_.Step(4);
  EXPECT_TRUE(gm().isInvokeSystemStopped);
  EXPECT_TRUE(Obj("Sign").activeSelf()) << "the Disable after the stop never fires";

  gm().LoseButton();
  EXPECT_TRUE(Obj("LoseFlag").activeSelf());
  EXPECT_FALSE(Obj("WinFlag").activeSelf());
  EXPECT_FALSE(Obj("Sign").activeSelf()) << "the onEnd event";
  // A win still goes through after a loss, so the same run can check the onWin event as well.
  gm().Win();
  EXPECT_TRUE(Obj("WinFlag").activeSelf());
}

}  // namespace
}  // namespace mp::test
