// `magpile author create-cubes`: writes a creator's cubes into a scene file, which still
// passes the check, in the file's own key order and layout; refuses a non-positive offset or
// cube size, or a grid beyond a scene's object limit, with a message naming the file, the
// object and the field; and leaves the file byte for byte as it was when refused or when the
// write fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "devtools/Author.h"
#include "engine/Engine.h"
#include "engine/data/data.h"
#include "game/Register.h"
#include "support/MagpileRun.h"

namespace mp::test {
namespace {

namespace fs = std::filesystem;
// The same directory supplies the scene that gets copied and the asset root passed to the command
// and to `AssetLibrary`, so a scene is checked against the assets it was written with.
const std::string kDir = std::string(MAGPILE_FIXTURES_DIR) + "/forklift";

// Runs the command on a private copy of the `cubes.json` fixture, because the command rewrites its
// input in place. SetUp overwrites leftovers at the path and TearDown removes the copy, so tests
// within one process can share the name without seeing each other's edits.
class CreateCubesCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterEngineTypes();
    game::RegisterGameTypes();
    // The process id keeps test processes running at the same time from writing to one another's
    // scene.
    file_ = (fs::temp_directory_path() / ("magpile_cubes_" + std::to_string(::getpid()) + ".json"))
                .string();
    fs::copy_file(kDir + "/authoring/cubes.json", file_, fs::copy_options::overwrite_existing);
  }
  void TearDown() override { fs::remove(file_); }
  // Reads the whole file into a string, so comparing two results shows a change in layout as well
  // as in content. A file that cannot be opened reads as an empty string.
  std::string Text() {
    std::ifstream in(file_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The fixture as ordered JSON, `edit`ed, written back with `indent` (-1: one line).
  void Rewrite(const std::function<void(nlohmann::ordered_json&)>& edit, int indent = 2,
               char indentChar = ' ') {
    // The text is parsed in full before the stream below truncates the same file. `ordered_json`
    // keeps the keys as they stood, so the edit alone can move them. The temporary stream closes
    // at the end of its statement, so a command run next sees the complete file.
    auto scene = nlohmann::ordered_json::parse(Text());
    edit(scene);
    std::ofstream(file_, std::ios::trunc) << scene.dump(indent, indentChar) << "\n";
  }
  // Returns a reference into `scene`, so assignments through it change the document. The position
  // is fixed: first root, first child, first component, which has to stay in step with the
  // fixture's "Yard/Creator".
  static nlohmann::ordered_json& Creator(nlohmann::ordered_json& scene) {
    return scene["objects"][0]["children"][0]["components"][0];
  }
  // Lists the names in the temporary directory that begin with the scene's own file name, the
  // scene included. One entry therefore means nothing was left beside it. `rfind(stem, 0) == 0` is
  // a prefix test, as the search may match at position 0 alone.
  std::vector<std::string> FilesBeside() {
    std::vector<std::string> names;
    std::string stem = fs::path(file_).filename().string();
    for (auto& e : fs::directory_iterator(fs::path(file_).parent_path()))
      if (e.path().filename().string().rfind(stem, 0) == 0)
        names.push_back(e.path().filename().string());
    return names;
  }
  std::string file_;
};

// The expected positions follow from three cells per axis, 2 apart: 0, 2 and 4, giving 3 x 3 x 3 =
// 27. Cube 1 at [2, 0, 0] pins x as the axis that advances first, and cube 26 at [4, 4, 4] is the
// far corner.
TEST_F(CreateCubesCommand, WritesTwentySevenCubesEachWithAHiddenStandStill) {
  testing::internal::CaptureStdout();
  int code = app::RunCreateCubes({file_, "Yard/Creator", kDir});
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(code, 0);
  EXPECT_NE(out.find("27 cubes written"), std::string::npos);

  nlohmann::json scene = nlohmann::json::parse(Text());
  auto& cubes = scene["objects"][0]["children"][0]["children"];
  // Fatal on a mismatch, since the lines below index up to cube 26.
  ASSERT_EQ(cubes.size(), 27u);
  EXPECT_EQ(cubes[0]["position"], nlohmann::json::parse("[0, 0, 0]"));
  EXPECT_EQ(cubes[1]["position"], nlohmann::json::parse("[2, 0, 0]"));
  EXPECT_EQ(cubes[26]["position"], nlohmann::json::parse("[4, 4, 4]"));
  for (auto& cube : cubes) {
    ASSERT_EQ(cube["children"].size(), 1u);
    auto& still = cube["children"][0];
    // The hidden child must be inactive and carry no components, while its cube keeps two.
    EXPECT_EQ(still["active"], false);
    EXPECT_TRUE(still["components"].empty());
    EXPECT_EQ(cube["components"].size(), 2u);
  }
  AssetLibrary library(kDir, true);
  std::vector<std::string> faults = library.CheckSceneText(Text(), file_);
  // `faults.front()` is evaluated only if the expectation fails, that is, when the list has an
  // entry; on an empty list it would be undefined.
  EXPECT_TRUE(faults.empty()) << faults.front();
}

// "Yard/BadCreator" has an offset of 0, the nearest whole number that is refused. The message is
// matched from the file path through to the value, so a change to its wording has to be made here
// too.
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

// The limit counts two objects per cube: size 30 gives 27,000 cubes and 54,000 objects, above
// 50,000, and size 1000 would give 2,000,000,000. The last case fails earlier, because 3000000000
// does not fit a 32-bit int. The fields are held as JSON values so that this number can reach the
// file unchanged.
TEST_F(CreateCubesCommand, RefusesGridsBeyondASceneBeforeBuildingThem) {
  struct Case {
    nlohmann::ordered_json offset, cubeSize;
    const char* message;
  } cases[] = {
      {65536, 65536, "field \"cubeSize\": 65536 x 65536 x 65536 cubes of 2 objects each"},
      {1, 1000, "more than the 50000 objects a scene may hold"},
      {1, 30, "more than the 50000 objects a scene may hold"},
      {1, 3000000000LL, "field \"cubeSize\" must be at most 2147483647, got 3000000000"},
  };
  for (const Case& c : cases) {
    // Both fields are set in every case, so nothing carries over from the case before, although
    // the same file is edited again.
    Rewrite([&](nlohmann::ordered_json& scene) {
      Creator(scene)["offset"] = c.offset;
      Creator(scene)["cubeSize"] = c.cubeSize;
    });
    // Taken after the rewrite: the file must match the edited scene, not the original fixture.
    std::string before = Text();
    testing::internal::CaptureStderr();
    int code = app::RunCreateCubes({file_, "Yard/Creator", kDir});
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 1) << c.message;
    EXPECT_NE(err.find(file_ + ": object \"Yard/Creator\", component scrCubeLevelCreator, "),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(Text(), before);
  }
}

// The lines of `before`, a trailing comma aside, appear in `after` in the same order.
bool OnlyAddsLines(const std::string& before, const std::string& after) {
  // Splits into lines without their trailing comma. An element that was last in its list gains a
  // comma once something follows it, and that must not count as a changed line.
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == ',') line.pop_back();
      out.push_back(line);
    }
    return out;
  };
  std::vector<std::string> a = lines(before), b = lines(after);
  size_t j = 0;
  // Greedy subsequence match: for each old line, `j` skips ahead to the next equal new line. With
  // old lines A, B, the new lines A, X, B pass, while B, A fail, because B is sought after A's
  // match.
  for (const std::string& line : a) {
    while (j < b.size() && b[j] != line) ++j;
    if (j == b.size()) return false;
    // Steps past the matched line, so that two equal old lines, such as closing brackets, need two
    // lines in the new text.
    ++j;
  }
  return true;
}

// Runs the command on the same scene in five layouts. The indented ones are compared line by line,
// which covers key order and indentation together.
TEST_F(CreateCubesCommand, KeepsTheFilesKeyOrderAndLayout) {
  struct Case {
    const char* what;
    int indent;
    char indentChar;
  } cases[] = {
      {"two spaces", 2, ' '}, {"one space", 1, ' '}, {"four spaces", 4, ' '},
      {"tabs", 1, '\t'},      {"one line", -1, ' '},
  };
  for (const Case& c : cases) {
    // Keys in an order of the author's, not sorted: "position" after "children".
    Rewrite(
        [](nlohmann::ordered_json& scene) {
          // Erasing the key and assigning it again appends it, since `ordered_json` keeps
          // insertion order. The value is copied out first because `erase` destroys it.
          auto& yard = scene["objects"][0];
          auto position = yard["position"];
          yard.erase("position");
          yard["position"] = position;
        },
        c.indent, c.indentChar);
    std::string before = Text();
    testing::internal::CaptureStdout();
    ASSERT_EQ(app::RunCreateCubes({file_, "Yard/Creator", kDir}), 0) << c.what;
    testing::internal::GetCapturedStdout();
    std::string after = Text();
    // An unchanged file would also pass `OnlyAddsLines`, so the growth shows that cubes were
    // really written.
    EXPECT_GT(after.size(), before.size() * 5) << c.what;
    // In the one-line layout the whole scene is a single line that must change, so the line
    // comparison says nothing. The one newline expected is the one `Rewrite` puts at the end.
    if (c.indent < 0)
      EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 1) << c.what;
    else
      EXPECT_TRUE(OnlyAddsLines(before, after)) << c.what << ":\n" << after.substr(0, 400);
    // Starts the next layout from the fixture instead of from a scene that already holds this
    // case's cubes.
    fs::copy_file(kDir + "/authoring/cubes.json", file_, fs::copy_options::overwrite_existing);
  }
}

// Runs the real binary in a child process, because the size limit and its signal would otherwise
// hit the test program itself.
TEST_F(CreateCubesCommand, AFailedWriteLeavesTheFileByteForByte) {
  // The edited scene is about 30 KiB; the shell's file-size limit is 4 KiB.
  struct Case {
    const char* what;
    const char* shell;  // run before the command, in the same shell
    // Tells whether the command survives the failed write. If it does, it must report the error
    // and remove its temporary file; if it is killed, it can do neither, and only the scene's
    // content is checked.
    bool signalIgnored;
  } cases[] = {
      {"size limit, its signal ignored", "trap '' XFSZ; ulimit -f 4", true},
      {"size limit, killed by its signal", "ulimit -f 4", false},
  };
  for (const Case& c : cases) {
    std::string before = Text();
    // An ignored signal stays ignored across `exec`, so with the trap the write returns an error
    // instead of ending the process. `exec` puts the binary in the shell's place, under the same
    // limit.
    std::string command = std::string("env -u MAGPILE_ASSETS bash -c \"") + c.shell + "; exec '" +
                          MAGPILE_BINARY + "' author create-cubes --scene '" + file_ +
                          "' --object Yard/Creator --assets '" + kDir + "'\" >/dev/null 2>'" +
                          file_ + ".err'";
    int status = std::system(command.c_str());
    std::string err = ReadFile(file_ + ".err");
    // The error file's name starts with the scene's name, so left in place it would show up in
    // `FilesBeside`.
    fs::remove(file_ + ".err");
    // Kept loose on purpose for both cases: a killed command may show as a signal or as a non-zero
    // exit code from the outer shell, and either counts as failure.
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.what;
    EXPECT_EQ(Text(), before) << c.what;
    if (c.signalIgnored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << c.what;
      EXPECT_NE(err.find("cannot write the file"), std::string::npos) << err;
      EXPECT_NE(err.find("the file is as it was"), std::string::npos) << err;
      EXPECT_EQ(FilesBeside(), std::vector<std::string>{fs::path(file_).filename().string()})
          << "no temporary file is left";
    }
    for (const std::string& name : FilesBeside())  // a killed run leaves its temporary file
      if (name != fs::path(file_).filename().string())
        fs::remove(fs::path(file_).parent_path() / name);
  }
}

TEST_F(CreateCubesCommand, StandStillCopyHasItsCubesWorldScale) {
  // Scales an object under the second root; the cube written below then shows scale 2, so this is
  // the creator's template.
  Rewrite([](nlohmann::ordered_json& scene) {
    scene["objects"][1]["children"][0]["scale"] = {2, 2, 2};
  });
  testing::internal::CaptureStdout();
  ASSERT_EQ(app::RunCreateCubes({file_, "Yard/Creator", kDir}), 0);
  testing::internal::GetCapturedStdout();
  auto scene = nlohmann::json::parse(Text());
  auto& cube = scene["objects"][0]["children"][0]["children"][0];
  // A missing "scale" is read as 1 on each axis, so the check holds whether or not the writer
  // leaves out that value.
  auto scale = [](const nlohmann::json& o) {
    return o.contains("scale") ? o["scale"].get<std::vector<float>>() : std::vector<float>{1, 1, 1};
  };
  EXPECT_EQ(scale(cube), (std::vector<float>{2, 2, 2}));
  // The copy is a child of its cube, so local scale 1 gives world scale 2 x 1 = 2. Had it kept the
  // template's 2, it would stand at 4.
  EXPECT_EQ(scale(cube["children"][0]), (std::vector<float>{1, 1, 1})) << "world scale 2 as well";
}

}  // namespace
}  // namespace mp::test
