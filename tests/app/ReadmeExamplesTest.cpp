// The README's examples run as written: its input script plays a shipped level with every
// event carried out, its level file passes the scene check against the shipped assets, and
// its command lines are accepted.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "engine/Engine.h"
#include "engine/data/data.h"
#include "game/Register.h"
#include "support/MagpileRun.h"

namespace mp::test {
namespace {

namespace fs = std::filesystem;
const std::string kShipped = MAGPILE_ASSETS_DIR;

std::string Readme() {
  return ReadFile(fs::path(MAGPILE_ASSETS_DIR).parent_path() / "README.md");
}

// The first ```json block after `lead` in the README.
std::string JsonBlockAfter(const std::string& lead) {
  std::string readme = Readme();
  size_t at = readme.find(lead);
  if (at == std::string::npos) return "";
  size_t open = readme.find("```json\n", at);
  if (open == std::string::npos) return "";
  open += 8;
  size_t close = readme.find("```", open);
  return close == std::string::npos ? "" : readme.substr(open, close - open);
}

class ReadmeExamples : public MagpileRunTest {};

TEST_F(ReadmeExamples, InputScriptPlaysAShippedLevelWithEveryEventCarriedOut) {
  std::string script = JsonBlockAfter("An input script is a JSON list");
  ASSERT_FALSE(script.empty());
  std::ofstream(dir_ / "script.json") << script;
  for (int level : {0, 5}) {
    int code = -1;
    std::string out = Run("run --assets '" + kShipped + "' --store :memory: --level " +
                              std::to_string(level) + " --seconds 5 --input script.json",
                          code);
    EXPECT_EQ(code, 0) << "level " << level << "\n" << out << Err();
    EXPECT_EQ(out.find("input:"), std::string::npos) << "level " << level << "\n" << out;
    EXPECT_TRUE(fs::exists(dir_ / "play.png")) << "level " << level;
    fs::remove(dir_ / "play.png");
  }
}

TEST_F(ReadmeExamples, LevelFilePassesTheSceneCheck) {
  std::string level = JsonBlockAfter("A level is a JSON scene");
  ASSERT_FALSE(level.empty());
  RegisterEngineTypes();
  game::RegisterGameTypes();
  AssetLibrary library(kShipped, true);
  std::vector<std::string> faults = library.CheckSceneText(level, "README.md");
  EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST_F(ReadmeExamples, CommandLinesRunAsWritten) {
  // The Command line section's examples with their placeholders filled in.
  struct Case {
    std::string args;
    std::string shows;  // in stdout
  } cases[] = {
      {"run --store :memory: --frames 3 --dump scrGameManager.currentMoney",
       "scrGameManager.currentMoney = "},
      {"run --store :memory: --frames 3 --screenshot out.png", ""},
      {"check --assets '" + kShipped + "'", ""},
      {"store dump --store '" + store_ + "'", ""},
  };
  for (const Case& c : cases) {
    int code = -1;
    std::string out = Run(c.args, code);
    EXPECT_EQ(code, 0) << c.args << "\n" << out << Err();
    EXPECT_NE(out.find(c.shows), std::string::npos) << c.args << "\n" << out;
  }
  EXPECT_TRUE(fs::exists(dir_ / "out.png"));
}

}  // namespace
}  // namespace mp::test
