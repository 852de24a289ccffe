// `magpile author create-cubes`: writes a creator's cubes into a scene file, which still
// passes the check, and refuses a non-positive offset or cube size with a message naming the
// file, the object and the field, leaving the file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "devtools/Author.h"
#include "engine/Engine.h"
#include "engine/data/data.h"
#include "game/Register.h"

namespace mp::test {
namespace {

namespace fs = std::filesystem;
const std::string kDir = std::string(MAGPILE_FIXTURES_DIR) + "/forklift";

class CreateCubesCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterEngineTypes();
    game::RegisterGameTypes();
    file_ = (fs::temp_directory_path() / ("magpile_cubes_" + std::to_string(::getpid()) + ".json"))
                .string();
    fs::copy_file(kDir + "/authoring/cubes.json", file_, fs::copy_options::overwrite_existing);
  }
  void TearDown() override { fs::remove(file_); }
  std::string Text() {
    std::ifstream in(file_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string file_;
};

TEST_F(CreateCubesCommand, WritesTwentySevenCubesEachWithAHiddenStandStill) {
  testing::internal::CaptureStdout();
  int code = app::RunCreateCubes({file_, "Yard/Creator", kDir});
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(code, 0);
  EXPECT_NE(out.find("27 cubes written"), std::string::npos);

  nlohmann::json scene = nlohmann::json::parse(Text());
  auto& cubes = scene["objects"][0]["children"][0]["children"];
  ASSERT_EQ(cubes.size(), 27u);
  EXPECT_EQ(cubes[0]["position"], nlohmann::json::parse("[0, 0, 0]"));
  EXPECT_EQ(cubes[1]["position"], nlohmann::json::parse("[2, 0, 0]"));
  EXPECT_EQ(cubes[26]["position"], nlohmann::json::parse("[4, 4, 4]"));
  for (auto& cube : cubes) {
    ASSERT_EQ(cube["children"].size(), 1u);
    auto& still = cube["children"][0];
    EXPECT_EQ(still["active"], false);
    EXPECT_TRUE(still["components"].empty());
    EXPECT_EQ(cube["components"].size(), 2u);
  }
  AssetLibrary library(kDir, true);
  std::vector<std::string> faults = library.CheckSceneText(Text(), file_);
  EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST_F(CreateCubesCommand, RefusesNonPositiveValuesAndLeavesTheFile) {
  std::string before = Text();
  testing::internal::CaptureStderr();
  int code = app::RunCreateCubes({file_, "Yard/BadCreator", kDir});
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  EXPECT_NE(err.find(file_ + ": object \"Yard/BadCreator\", component scrCubeLevelCreator, "
                             "field \"offset\" must be above 0, got 0"),
            std::string::npos)
      << err;
  EXPECT_EQ(Text(), before);
}

TEST_F(CreateCubesCommand, RefusesAMissingObject) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(app::RunCreateCubes({file_, "Yard/Nobody", kDir}), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no object \"Yard/Nobody\""),
            std::string::npos);
}

}  // namespace
}  // namespace mp::test
