// `magpile balance`, `magpile soak` and `magpile run --autoplay` as a user runs them, on
// build lists made from the fixture levels under tests/fixtures/autoplay.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include <nlohmann/json.hpp>

#include "support/MagpileRun.h"

namespace mp::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const fs::path kFixture = fs::path(MAGPILE_FIXTURES_DIR) / "autoplay";

class Balance : public MagpileRunTest {
 protected:
  // The fixture copied into the test's folder, with this build list. "hopeless" is the crane
  // level with a junk item worth more than the rest far out of reach; "broken" names a
  // component type that does not exist.
  std::string Assets(const std::vector<std::string>& scenes) {
    fs::path assets = dir_ / "assets";
    fs::copy(kFixture, assets, fs::copy_options::recursive);
    nlohmann::json crane = nlohmann::json::parse(std::ifstream(assets / "levels/crane.json"));
    nlohmann::json hopeless = crane;
    for (auto& o : hopeless["objects"])
      if (o["name"] == "Junk")
        o["children"].push_back(nlohmann::json::parse(R"(
        {"name": "OutOfReach", "tag": "Junk", "position": [40, 0.5, -40],
         "components": [{"type": "BoxCollider"}, {"type": "scrJunk", "myPoint": 500}]})"));
    std::ofstream(assets / "levels/hopeless.json") << hopeless.dump(1);
    nlohmann::json broken = crane;
    broken["objects"][0]["components"].push_back({{"type", "scrNoSuchThing"}});
    std::ofstream(assets / "levels/broken.json") << broken.dump(1);
    nlohmann::json build = {{"scenes", nlohmann::json::array()}};
    for (const std::string& s : scenes) build["scenes"].push_back("levels/" + s + ".json");
    std::ofstream(assets / "build.json") << build.dump(1);
    return assets.string();
  }
  // The table row of one level: "    1  hopeless  crane ..." split into words.
  static std::vector<std::string> Row(const std::string& out, int level) {
    std::regex row("^ +" + std::to_string(level) + "  .*$", std::regex::multiline);
    std::smatch m;
    if (!std::regex_search(out, m, row)) return {};
    std::istringstream words(m.str());
    std::vector<std::string> out_words;
    for (std::string w; words >> w;) out_words.push_back(w);
    return out_words;
  }
};

struct BalanceCase {
  const char* name;
  std::vector<std::string> scenes;
  int code;
  std::vector<std::string> says;
  std::vector<std::string> failedLevels;  // scene names whose row reads "failed"
};

class BalanceRuns : public Balance, public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(BalanceRuns, PrintsItsTableAndExitCode) {
  const BalanceCase& c = GetParam();
  int code = -1;
  std::string out =
      Run("balance --assets '" + Assets(c.scenes) + "' --max-attempts 2 --max-seconds 15", code);
  EXPECT_EQ(code, c.code) << out << Err();
  EXPECT_THAT(out, HasSubstr("level  scene            kind           junk    goal attempts "
                             "bought lasting  seconds gas left     money"));
  for (const std::string& s : c.says) EXPECT_THAT(out, HasSubstr(s)) << out;
  for (size_t i = 0; i < c.scenes.size(); ++i) {
    std::vector<std::string> row = Row(out, int(i));
    ASSERT_GE(row.size(), 11u) << "no row for level " << i << "\n" << out;
    EXPECT_EQ(row[1], c.scenes[i]);
    bool failed = std::find(c.failedLevels.begin(), c.failedLevels.end(), c.scenes[i]) !=
                  c.failedLevels.end();
    EXPECT_EQ(row[row.size() - 6] == "failed", failed) << out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    BuildLists, BalanceRuns,
    ::testing::Values(
        BalanceCase{"EveryLevelWon",
                    {"crane", "forklift"},
                    0,
                    {"balance: level 0 crane (crane): won on attempt 1",
                     "balance: level 1 forklift (forklift): won on attempt 1"},
                    {}},
        // The hopeless level fails after its two attempts; the campaign goes on to the next.
        BalanceCase{"ALevelNotWon",
                    {"crane", "hopeless", "forklift"},
                    1,
                    {"balance: level 1 hopeless (crane): NOT WON: 2 attempts lost",
                     "balance: level 2 forklift (forklift): won on attempt 1",
                     "balance: 1 of 3 levels not won"},
                    {"hopeless"}},
        BalanceCase{"ARefusedLevel",
                    {"broken", "forklift"},
                    1,
                    {"balance: level 0 broken (?): NOT WON: refused",
                     "balance: level 1 forklift (forklift): won on attempt 1"},
                    {"broken"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The shipped campaign: the bot wins every level from an empty store within five attempts,
// the first on its first attempt without buying anything, and buys permanent upgrades on
// the way.
TEST_F(Balance, EveryShippedLevelIsWonTheFirstAtOnce) {
  int code = -1;
  std::string out = Run("balance --assets '" + std::string(MAGPILE_ASSETS_DIR) + "'", code);
  EXPECT_EQ(code, 0) << out << Err();
  EXPECT_THAT(out, Not(HasSubstr("NOT WON"))) << out;
  std::vector<std::string> first = Row(out, 0);
  ASSERT_GE(first.size(), 11u) << out;
  EXPECT_EQ(first[first.size() - 6], "1") << "attempts\n" << out;
  EXPECT_EQ(first[first.size() - 5], "0") << "purchases\n" << out;
  int lasting = 0;
  for (int level = 1; !Row(out, level).empty(); ++level) {
    std::vector<std::string> row = Row(out, level);
    lasting += std::stoi(row[row.size() - 4]);
  }
  EXPECT_GT(lasting, 0) << "no permanent upgrade bought over the campaign\n" << out;
}

TEST_F(Balance, WithoutABuildListStopsAtOnce) {
  fs::create_directories(dir_ / "empty");
  int code = -1;
  Run("balance --assets '" + (dir_ / "empty").string() + "'", code);
  EXPECT_EQ(code, 2);
  EXPECT_THAT(Err(), HasSubstr("balance: the build list"));
}

TEST_F(Balance, RunAutoplayLogsALinePerAttempt) {
  int code = -1;
  std::string out = Run("run --autoplay --assets '" + Assets({"crane", "forklift"}) +
                            "' --store '" + store_ + "' --seconds 60",
                        code);
  EXPECT_EQ(code, 0) << Err();
  EXPECT_THAT(out, HasSubstr("autoplay: level 0 crane (crane): won after"));
  EXPECT_THAT(out, HasSubstr("autoplay: level 1 forklift (forklift): won after"));
  EXPECT_THAT(Err(), Not(HasSubstr("autoplay")));
}

TEST_F(Balance, SoakReportsMemoryAfterTheTenthAndTheLastPlay) {
  // Under AddressSanitizer freed memory waits in a quarantine that counts as resident; a small
  // one keeps the figure about the game's memory (the child inherits this environment).
  const char* before = std::getenv("ASAN_OPTIONS");
  std::string saved = before ? before : "";
  setenv("ASAN_OPTIONS", (saved.empty() ? "" : saved + ":").append("quarantine_size_mb=16").c_str(),
         1);
  int code = -1;
  std::string out = Run("soak --plays 12 --max-seconds 15 --assets '" +
                            Assets({"crane", "hopeless", "forklift"}) + "'",
                        code);
  EXPECT_EQ(code, 0) << out << Err();
  EXPECT_THAT(out, HasSubstr("soak: resident memory after play 10: "));
  EXPECT_THAT(out, HasSubstr("soak: resident memory after play 12: "));
  EXPECT_THAT(out, HasSubstr("soak: 12 plays, "));
  EXPECT_THAT(out, HasSubstr("soak: play 12: level "));
  if (before)
    setenv("ASAN_OPTIONS", saved.c_str(), 1);
  else
    unsetenv("ASAN_OPTIONS");
}

}  // namespace
}  // namespace mp::test
