// The shipped campaign under assets/: `magpile check` finds no fault, the build order has the
// opening and the loop the game is designed around, and every level in build order starts,
// takes the play button and a few strokes of the stick without one error line in the log.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/MagpileRun.h"

namespace {

namespace fs = std::filesystem;
using mp::test::MagpileRunTest;

const std::string kShipped = MAGPILE_ASSETS_DIR;

nlohmann::json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  return nlohmann::json::parse(in, nullptr, /*allow_exceptions=*/false);
}

std::vector<std::string> BuildScenes() {
  std::vector<std::string> scenes;
  nlohmann::json build = ReadJson(fs::path(kShipped) / "build.json");
  if (build.is_object() && build["scenes"].is_array())
    for (const auto& s : build["scenes"])
      if (s.is_string()) scenes.push_back(s.get<std::string>());
  return scenes;
}

// A log line that reports trouble: a data fault naming its file, a component refusing its
// level data ("scrMagnet on Magnet: ...", "scrGameManager: magnet is not set"), a timeline or
// end-event entry that cannot run, or a resource that cannot be read.
bool IsErrorLine(const std::string& line) {
  static const std::regex fault(R"(^(levels|templates|data|upgrades|build)[^ ]*\.json: )"
                                R"(|^(scr\w+|MouseManager)( on [^:]+)?: )"
                                R"(|^(InvokeList|EventList)\[)"
                                R"(|cannot|refused|not set|no such|missing|warning|error)",
                                std::regex::icase);
  return std::regex_search(line, fault);
}

std::vector<std::string> ErrorLines(const std::string& out) {
  std::vector<std::string> bad;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (IsErrorLine(line)) bad.push_back(line);
  return bad;
}

TEST(ShippedAssetsLog, ErrorLinesAreTheGamesReportsOfTrouble) {
  struct Case {
    const char* line;
    bool error;
  };
  const Case cases[] = {
      {"levels/yard.json: object \"Crane\", component scrMagnet, field \"x\": unknown field", true},
      {"scrMagnet on Magnet: mainPoints is empty or has an empty entry; the magnet pulls nothing",
       true},
      {"scrGameManager: magnet is not set", true},
      {"scrGameManager: no particle system tagged \"lengthUpgrade\"", true},
      {"InvokeList[3] \"hint\" ChangeText: the subject has no Text", true},
      {"audio: clip music: assets/sounds/music.wav: cannot read (No such file or directory)", true},
      {"tween: capacity 30000 reached; growing (warning)", true},
      {"vibrate 200 ms", false},
      {"KnockThis", false},
      {"Magnet contact with Crate007", false},
      {"ShowInterstitialAd REQUEST", false},
      {"DelayedGameOverScreen", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsErrorLine(c.line), c.error) << c.line;
}

class ShippedAssets : public MagpileRunTest {};

TEST_F(ShippedAssets, CheckFindsNoFault) {
  int code = -1;
  std::string out = Run("check --assets '" + kShipped + "'", code);
  EXPECT_EQ(code, 0) << out << Err();
  EXPECT_NE(out.find("no faults"), std::string::npos) << out;
}

// Runs a generator under tools/ with an empty output folder and compares every file it
// writes with the shipped one; returns how many it compared.
int ExpectShippedAsGenerated(const fs::path& tool, const fs::path& out) {
  // The generator is not ours to sanitize: the sanitizer runs preload their runtime, which
  // must not reach python.
  fs::path script = fs::path(kShipped).parent_path() / tool;
  std::string command =
      "env -u LD_PRELOAD python3 '" + script.string() + "' '" + out.string() + "' >/dev/null";
  if (std::system(command.c_str()) != 0) {
    ADD_FAILURE() << command;
    return 0;
  }
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (!entry.is_regular_file()) continue;
    fs::path rel = fs::relative(entry.path(), out);
    EXPECT_EQ(mp::test::ReadFile(entry.path()), mp::test::ReadFile(fs::path(kShipped) / rel))
        << rel << " differs from what " << tool << " writes";
    ++compared;
  }
  return compared;
}

// The committed levels and junk templates are what their generator writes: a hand edit of a
// level file, or a generator change without its output, shows here.
TEST_F(ShippedAssets, LevelFilesMatchTheirGenerator) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  int compared = ExpectShippedAsGenerated("tools/levels/make_levels.py", dir_ / "generated");
  EXPECT_GT(compared, int(BuildScenes().size()));  // the levels, the junk and the build order
}

// Likewise the world textures: the generator writes the same bytes on every run.
TEST_F(ShippedAssets, TexturesMatchTheirGenerator) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  EXPECT_GT(ExpectShippedAsGenerated("tools/textures/make_textures.py", dir_ / "generated"), 10);
}

// The components of `object` and all below it that are not mesh renderers, as "Name: type".
void NonMeshComponents(const nlohmann::json& object, std::vector<std::string>& out) {
  for (const auto& c : object.value("components", nlohmann::json::array()))
    if (c.value("type", "") != "MeshRenderer")
      out.push_back(object.value("name", "") + ": " + c.value("type", ""));
  for (const auto& child : object.value("children", nlohmann::json::array()))
    NonMeshComponents(child, out);
}

// A level's look (its scenery and outer fence) is only seen: no collider, body or script
// that could change play.
TEST_F(ShippedAssets, SceneryIsOnlyMeshes) {
  for (const std::string& scene : BuildScenes()) {
    nlohmann::json level = ReadJson(fs::path(kShipped) / scene);
    ASSERT_TRUE(level.is_object()) << scene;
    int looks = 0;
    for (const auto& object : level["objects"]) {
      std::string name = object.value("name", "");
      if (name != "Scenery" && name != "Fence") continue;
      ++looks;
      std::vector<std::string> extra;
      NonMeshComponents(object, extra);
      EXPECT_TRUE(extra.empty()) << scene << " " << name << ": " << extra.front();
    }
    EXPECT_EQ(looks, 2) << scene;
  }
}

// What a level's scene says it is, read from its game manager.
struct LevelShape {
  std::string kind = "crane";
  int junk = 0;
};

void CountJunk(const nlohmann::json& object, int& junk) {
  std::string tmpl = object.value("template", "");
  if (object.value("tag", "") == "Junk" || tmpl.starts_with("templates/junk/")) ++junk;
  if (object.contains("children"))
    for (const auto& child : object["children"]) CountJunk(child, junk);
}

LevelShape ShapeOf(const std::string& scene) {
  LevelShape shape;
  nlohmann::json level = ReadJson(fs::path(kShipped) / scene);
  for (const auto& object : level["objects"]) {
    CountJunk(object, shape.junk);
    for (const auto& c : object.value("components", nlohmann::json::array())) {
      if (c.value("type", "") != "scrGameManager") continue;
      if (c.value("isForkLift", false))
        shape.kind = "forklift";
      else if (c.value("isWreckingBall", false))
        shape.kind = "wrecking";
    }
  }
  return shape;
}

TEST(ShippedCampaign, BuildOrderHasTheOpeningAndTheLoop) {
  std::vector<std::string> scenes = BuildScenes();
  ASSERT_GE(scenes.size(), 8u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ShapeOf(scenes[i]).kind, "crane") << scenes[i];
  int crane = 0, wrecking = 0, forklift = 0;
  for (size_t i = 3; i < scenes.size(); ++i) {
    std::string kind = ShapeOf(scenes[i]).kind;
    crane += kind == "crane";
    wrecking += kind == "wrecking";
    forklift += kind == "forklift";
  }
  EXPECT_GE(crane, 4);
  EXPECT_GE(wrecking, 1);
  EXPECT_GE(forklift, 1);
  // The first level is a short lesson, won on its first attempt; the rest are full yards.
  for (size_t i = 0; i < scenes.size(); ++i) {
    const std::string& scene = scenes[i];
    int junk = ShapeOf(scene).junk;
    EXPECT_GE(junk, i == 0 ? 12 : 30) << scene;
    EXPECT_LE(junk, 150) << scene;
  }
}

// Play pressed once the loading panel and the trailer are over, then the stick swings out,
// lowers, raises and comes home: every machine answers it (the forklift drives, the ball
// swings), so its components run on the level's data.
const char* kPlayScript = R"([
  {"time": 5.5, "click": "Canvas/OutGameUI/PlayHolder/PlayButton"},
  {"time": 6.0, "joystick": [1, 0]},
  {"time": 7.6, "joystick": [0, -1]},
  {"time": 8.4, "joystick": [0, 1]},
  {"time": 9.0, "joystick": [-1, 0]},
  {"time": 11.0, "joystick": [0, 0]}
])";

class ShippedLevel : public MagpileRunTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShippedLevel, PlaysAFewSecondsWithoutAnErrorLine) {
  fs::path script = dir_ / "play.json";
  std::ofstream(script) << kPlayScript;
  int code = -1;
  std::string out = Run("run --assets '" + kShipped + "' --store '" + store_ + "' --level " +
                            std::to_string(GetParam()) + " --seconds 13 --input '" +
                            script.string() + "' --dump scrGameManager.pointRequiredForLevel",
                        code);
  ASSERT_EQ(code, 0) << out << Err();
  std::vector<std::string> bad = ErrorLines(out + Err());
  EXPECT_TRUE(bad.empty()) << "level " << GetParam() << ": " << bad.size()
                           << " error lines, the first: " << bad.front();
  EXPECT_EQ(out.find("input:"), std::string::npos) << out;  // the script found its targets
  EXPECT_EQ(out.find("scrGameManager.pointRequiredForLevel = 0\n"), std::string::npos) << out;
}

std::vector<int> BuildIndices() {
  std::vector<int> indices;
  for (int i = 0; i < int(BuildScenes().size()); ++i) indices.push_back(i);
  return indices;
}

INSTANTIATE_TEST_SUITE_P(BuildOrder, ShippedLevel, ::testing::ValuesIn(BuildIndices()));

}  // namespace
