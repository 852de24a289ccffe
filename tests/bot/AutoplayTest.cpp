// The autoplay bot on the fixture levels under tests/fixtures/autoplay (a crane, a forklift
// and a wrecking-ball level, with a HUD whose shop buttons work): it wins them headless, shops,
// gives up and retries through the interface, and looks at the game without changing it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "bot/Autoplay.h"
#include "engine/Engine.h"
#include "engine/data/data.h"
#include "engine/store/Store.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiCall.h"
#include "game/Register.h"
#include "game/flow/scrGameManager.h"

namespace mp::test {
namespace {

namespace fs = std::filesystem;
using app::AttemptRecord;
using app::AutoplayCampaign;
using app::CampaignOptions;
using ::testing::Contains;

const std::string kFixture = std::string(MAGPILE_FIXTURES_DIR) + "/autoplay";

// The bot's whole interface: it reads a const World and answers with input. Nothing else.
static_assert(std::is_same_v<decltype(&app::AutoplayBot::Decide),
                             app::BotInput (app::AutoplayBot::*)(const World&)>);

class Autoplay : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterEngineTypes();
    game::RegisterGameTypes();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           (std::string("magpile-autoplay-") + info->name() + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    campaign_.reset();
    Assets().SetRoot("");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Starts a campaign at `level` of `assets`; the store is a file of the test's own.
  AutoplayCampaign& Start(const std::string& assets, int level, double maxSeconds = 60) {
    CampaignOptions o;
    o.assetsDir = assets;
    o.storePath = store_path();
    o.bot.maxPlaySeconds = maxSeconds;
    o.maxAttempts = 100;
    campaign_ = std::make_unique<AutoplayCampaign>(o);
    std::string error;
    EXPECT_TRUE(campaign_->Start(level, error)) << error;
    return *campaign_;
  }
  std::string store_path() const { return (dir_ / "settings.db").string(); }
  // Writes values into the test's store before a campaign opens it.
  void Store(const std::vector<std::pair<std::string, float>>& floats,
             const std::vector<std::pair<std::string, int>>& ints) {
    auto store = mp::Store::Open(store_path(), [](const std::string&) {});
    for (auto& [k, v] : floats) store->SetFloat(k, v);
    for (auto& [k, v] : ints) store->SetInt(k, v);
  }
  // A copy of the fixture in the test's folder, with `edit` applied to one JSON file of it.
  std::string EditedFixture(const std::string& file,
                            const std::function<void(nlohmann::json&)>& edit) {
    fs::path copy = dir_ / "assets";
    fs::copy(kFixture, copy, fs::copy_options::recursive);
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(copy / file));
    edit(doc);
    std::ofstream(copy / file) << doc.dump(1);
    return copy.string();
  }
  std::vector<std::string> Clicked() { return UiEvents(campaign_->world()).clicked; }

  fs::path dir_;
  std::unique_ptr<AutoplayCampaign> campaign_;
};

struct LevelCase {
  int level;
  const char* kind;
  const char* name;
};

class AutoplayWins : public Autoplay, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(AutoplayWins, TheFirstAttemptHeadless) {
  AutoplayCampaign& game = Start(kFixture, GetParam().level);
  std::optional<AttemptRecord> r = game.NextAttempt(60 * 120);
  ASSERT_TRUE(r) << "no attempt ended in two minutes of game time";
  EXPECT_EQ(r->level, GetParam().level);
  EXPECT_EQ(r->kind, GetParam().kind);
  EXPECT_TRUE(r->won) << app::DescribeAttempt(*r);
  EXPECT_GE(r->points, r->goal);
  EXPECT_GT(r->goal, 0);
  EXPECT_GT(r->gasLeft, 0);
  EXPECT_GT(r->playSeconds, 1);
  // After the win the bot tapped on, and the game went on to another level.
  EXPECT_THAT(Clicked(), Contains("Canvas/WinPanel"));
}

// The wrecking-ball level's junk stands in a lane out along the boom, beyond the bare boom's
// reach: the bot has to run the arm out while it swings the ball.
INSTANTIATE_TEST_SUITE_P(FixtureLevels, AutoplayWins,
                         ::testing::Values(LevelCase{0, "crane", "Crane"},
                                           LevelCase{1, "forklift", "Forklift"},
                                           LevelCase{2, "wrecking ball", "WreckingBall"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Autoplay, BuysWhatItCanAffordBeforePressingPlay) {
  // 500 money, and the first level's opening fly-over already seen, so the menu waits for play.
  Store({{"Money", 500}}, {{"0", 1}});
  AutoplayCampaign& game = Start(kFixture, 0);
  std::optional<AttemptRecord> r = game.NextAttempt(60 * 120);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->won) << app::DescribeAttempt(*r);
  std::vector<std::string> clicks = Clicked();
  ASSERT_THAT(clicks, Contains("Canvas/OutGameUI/PlayHolder/PlayButton"));
  size_t play = std::find(clicks.begin(), clicks.end(), "Canvas/OutGameUI/PlayHolder/PlayButton") -
                clicks.begin();
  std::vector<std::string> before(clicks.begin(), clicks.begin() + long(play));
  // Cheapest first: length (62.5) three times to its maximum, then power (100, then 150).
  EXPECT_EQ(before,
            (std::vector<std::string>{
                "Canvas/OutGameUI/LengthButton/Button", "Canvas/OutGameUI/LengthButton/Button",
                "Canvas/OutGameUI/LengthButton/Button", "Canvas/OutGameUI/PowerButton/Button",
                "Canvas/OutGameUI/PowerButton/Button"}));
}

TEST_F(Autoplay, BuysPermanentUpgradesFirstThenTheInLevelOnes) {
  // 2500: the gas tank twice (1000, 1250) in its panel, then length (62.5) to its maximum.
  Store({{"Money", 2500}}, {{"0", 1}});
  AutoplayCampaign& game = Start(kFixture, 0);
  ASSERT_TRUE(game.NextAttempt(60 * 120));
  std::vector<std::string> clicks = Clicked();
  std::vector<std::string> expected = {"Canvas/PermaUpgradeButton",
                                       "Canvas/PermaUpgradeUI/GasTankButton/Button",
                                       "Canvas/PermaUpgradeUI/GasTankButton/Button",
                                       "Canvas/PermaUpgradeUI/Close",
                                       "Canvas/OutGameUI/LengthButton/Button",
                                       "Canvas/OutGameUI/LengthButton/Button",
                                       "Canvas/OutGameUI/LengthButton/Button",
                                       "Canvas/OutGameUI/PlayHolder/PlayButton"};
  auto at = std::search(clicks.begin(), clicks.end(), expected.begin(), expected.end());
  EXPECT_NE(at, clicks.end()) << "clicks: " << ::testing::PrintToString(clicks);
}

// A level the bot cannot win (its goal needs more points than the level holds): when the
// attempt runs out of time the bot gives up through the HUD's give-up button if there is
// one, else it works the crane until the gas is gone; then it taps retry on the lose panel.
struct GiveUpCase {
  const char* name;
  bool keepGiveUpButton;
};

class AutoplayGivesUp : public Autoplay, public ::testing::WithParamInterface<GiveUpCase> {};

TEST_P(AutoplayGivesUp, ThenRetriesTheLevel) {
  bool keep = GetParam().keepGiveUpButton;
  std::string assets = EditedFixture("levels/crane.json", [](nlohmann::json& level) {
    for (auto& o : level["objects"])
      if (o["name"] == "Junk")
        o["children"].push_back(nlohmann::json::parse(R"(
        {"name": "OutOfReach", "tag": "Junk", "position": [40, 0.5, -40],
         "components": [{"type": "BoxCollider"}, {"type": "scrJunk", "myPoint": 500}]})"));
  });
  if (!keep) {
    fs::path hud = fs::path(assets) / "templates/hud.json";
    nlohmann::json doc = nlohmann::json::parse(std::ifstream(hud));
    for (auto& child : doc["children"])
      if (child["name"] == "InGameUI") child["children"].erase(1);  // ProgressBar, GiveUp
    std::ofstream(hud) << doc.dump(1);
  }
  AutoplayCampaign& game = Start(assets, 0, /*maxSeconds=*/20);
  std::optional<AttemptRecord> first = game.NextAttempt(60 * 200);
  ASSERT_TRUE(first);
  EXPECT_FALSE(first->won);
  EXPECT_TRUE(first->ended);
  std::vector<std::string> clicks = Clicked();
  if (keep) {
    EXPECT_THAT(clicks, Contains("Canvas/InGameUI/GiveUp"));
    EXPECT_GT(first->gasLeft, 0);
  } else {
    EXPECT_THAT(clicks, ::testing::Not(Contains("Canvas/InGameUI/GiveUp")));
    EXPECT_EQ(first->gasLeft, 0) << "the gas ran out";
  }
  EXPECT_THAT(clicks, Contains("Canvas/GameOverPanel/Retry"));
  std::optional<AttemptRecord> second = game.NextAttempt(60 * 200);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->level, 0) << "a loss retries the same level";
}

INSTANTIATE_TEST_SUITE_P(Paths, AutoplayGivesUp,
                         ::testing::Values(GiveUpCase{"WithGiveUpButton", true},
                                           GiveUpCase{"WithoutGiveUpButton", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every field of every component and data asset, as the dumps show them.
std::string Snapshot(World& world) {
  nlohmann::json all = nlohmann::json::array();
  for (Transform* root : world.roots())
    for (Component* c : root->gameObject().GetComponentsInChildren<Component>(true)) {
      const Transform& t = c->transform();
      vec3 p = t.localPosition(), s = t.localScale();
      quat q = t.localRotation();
      all.push_back({ObjectPath(c->gameObject()),
                     std::string(c->typeName()),
                     DumpFields(*c),
                     c->gameObject().activeSelf(),
                     {p.x, p.y, p.z, q.w, q.x, q.y, q.z, s.x, s.y, s.z}});
    }
  all.push_back({world.time.time, world.input.keysHeld.size(), world.activeSceneIndex()});
  return all.dump();
}

TEST_F(Autoplay, DecidingChangesNothingInTheGame) {
  // Plays a crane level to its end and back to the menu; every 20 frames the bot decides
  // five times over without the frame running: the scene must read the same before and after.
  Store({{"Money", 300}}, {{"0", 1}});
  AutoplayCampaign& game = Start(kFixture, 0);
  World& w = game.world();
  app::AutoplayBot bot;
  int looked = 0;
  for (int frame = 0; frame < 60 * 40; ++frame) {
    if (frame % 20 == 0) {
      std::string before = Snapshot(w);
      for (int i = 0; i < 5; ++i) bot.Decide(w);
      ASSERT_EQ(before, Snapshot(w)) << "at frame " << frame << ", bot " << bot.activity();
      ++looked;
    }
    if (game.NextAttempt(1)) break;
  }
  EXPECT_GT(looked, 20);
}

}  // namespace
}  // namespace mp::test
