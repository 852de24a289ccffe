// `magpile run --log-store-writes` against a store file: every settings write the game makes
// is printed before it starts and once committed, and what the store holds afterwards is what
// the run reported last. A store file that is not a store is moved aside and a fresh one made.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "support/MagpileRun.h"

namespace mp::test {
namespace {

using ::testing::HasSubstr;

const std::string kEconomy = std::string(MAGPILE_FIXTURES_DIR) + "/economy";
const std::string kBuy = std::string(MAGPILE_FIXTURES_DIR) + "/economy-input/buy_power.json";

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

class StoreWritesRun : public MagpileRunTest {};

TEST_F(StoreWritesRun, EachWriteIsAnnouncedThenReportedAndTheLastReportIsWhatIsStored) {
  int code = -1;
  Run("store --store '" + store_ + "' set Money float 500", code);  // enough for both upgrades
  ASSERT_EQ(code, 0) << Err();
  std::string out = Run("run --assets '" + kEconomy + "' --store '" + store_ +
                            "' --level 1 --log-store-writes --input '" + kBuy + "' --seconds 5",
                        code);
  ASSERT_EQ(code, 0) << Err();
  const std::regex line(R"(^store (writing|write) (.*) \((int|float|string)\) = (.*)$)");
  std::map<std::string, std::string> last;  // key -> "type value"
  std::string announced;
  int writes = 0;
  for (const std::string& l : Lines(out)) {
    std::smatch m;
    if (!std::regex_match(l, m, line)) {
      EXPECT_EQ(l.rfind("store writ", 0), std::string::npos) << l;
      continue;
    }
    std::string what = m[2].str() + " (" + m[3].str() + ") = " + m[4].str();
    if (m[1] == "writing") {
      EXPECT_EQ(announced, "") << "two writes started without a report between: " << l;
      announced = what;
    } else {
      EXPECT_EQ(announced, what) << "reported without being announced: " << l;
      announced.clear();
      last[m[2]] = m[4];
      ++writes;
    }
  }
  EXPECT_EQ(announced, "");
  EXPECT_GE(writes, 5) << out;  // the level start, and the two upgrades bought
  EXPECT_EQ(last["Money"], "337.5") << out;
  EXPECT_EQ(last["power"], "1") << out;
  for (auto& [key, value] : last) {
    std::string stored = Run("store --store '" + store_ + "' get '" + key + "'", code);
    EXPECT_EQ(code, 0) << key;
    EXPECT_EQ(stored, value + "\n") << key;
  }
}

TEST_F(StoreWritesRun, WithoutTheOptionNoWriteIsPrinted) {
  int code = -1;
  std::string out = Run(
      "run --assets '" + kEconomy + "' --store '" + store_ + "' --input '" + kBuy + "' --seconds 6",
      code);
  ASSERT_EQ(code, 0) << Err();
  EXPECT_THAT(out, ::testing::Not(HasSubstr("store writ")));
}

TEST_F(StoreWritesRun, AStoreFileThatIsNotAStoreIsMovedAsideAndAFreshOneMade) {
  { std::ofstream(store_, std::ios::binary) << "Money=999999\nthis is not a database\n"; }
  int code = -1;
  std::string out =
      Run("run --assets '" + kEconomy + "' --store '" + store_ + "' --log-store-writes --seconds 1",
          code);
  ASSERT_EQ(code, 0) << Err();
  EXPECT_THAT(out, HasSubstr("store: " + store_ + " is not a settings store; moved aside to " +
                             store_ + ".corrupt-1"));
  EXPECT_EQ(ReadFile(store_ + ".corrupt-1"), "Money=999999\nthis is not a database\n");
  EXPECT_THAT(out, HasSubstr("store write ")) << "the fresh store takes the game's writes";
  Run("store --store '" + store_ + "' dump", code);
  EXPECT_EQ(code, 0) << Err();
  EXPECT_THAT(Err(), ::testing::Not(HasSubstr("not a settings store")));
}

}  // namespace
}  // namespace mp::test
