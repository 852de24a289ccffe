// A build list naming a broken level: the game refuses that level with its faults on screen
// and in the log, keeps running, and can still load the other levels.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/RefusedScene.h"
#include "engine/data/DataFixture.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/Text.h"
#include "support/MagpileRun.h"

namespace mp::test {
namespace {

using ::testing::HasSubstr;

// Must agree with the broken level written by the fixtures below: object "A" with a component of
// type Nope.
const char* const kFault = "levels/bad.json: object \"A\", component Nope: unknown component type";

class RefusedLevel : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    assets.Write("build.json", R"({"scenes": ["levels/good.json", "levels/bad.json"]})");
    assets.Write("levels/good.json", R"({"objects": [{"name": "Yard"}]})");
    assets.Write("levels/bad.json",
                 R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    // A fatal failure in SetUp keeps GoogleTest from running the test body, so no test goes on
    // without a scene builder.
    ASSERT_TRUE(InstallSceneBuilder(world()));
    app::ShowRefusedScenes(world());
  }
  // Gives an empty string when the message object or its Text is absent, so a test can read "" as
  // nothing being shown.
  std::string ScreenText() {
    GameObject* message = world().FindPath("RefusedLevel/Message");
    if (!message || !message->GetComponent<Text>()) return "";
    return message->GetComponent<Text>()->text;
  }
};

TEST_F(RefusedLevel, ShowsItsFaultsOnScreenAndInTheLogAndTheGameGoesOn) {
  ASSERT_TRUE(world().LoadSceneNow(0));
  EXPECT_EQ(ScreenText(), "");
  world().LoadScene(1);  // as the game does after a win
  // The queued load is carried out during these frames. The extra ones give a repeated report the
  // chance to show up in the log count below.
  tw->Frames(3);
  EXPECT_EQ(world().FindPath("Yard"), nullptr);
  EXPECT_THAT(ScreenText(), HasSubstr("Level \"bad\" (levels/bad.json) cannot be played:"));
  EXPECT_THAT(ScreenText(), HasSubstr(kFault));
  EXPECT_EQ(world().log.Count(kFault), 1);

  world().LoadScene(0);
  tw->Frames(1);
  EXPECT_NE(world().FindPath("Yard"), nullptr);
  // Loading a good level must also take the message away, not just add the level beside it.
  EXPECT_EQ(world().FindPath("RefusedLevel"), nullptr);
}

TEST_F(RefusedLevel, TheScreenListsTheFirstFaultsAsPlainOneLineText) {
  std::string many = R"({"objects": [)";
  // Twenty broken objects, more than the screen lists, each with a name that opens with a colour
  // tag.
  for (int i = 0; i < 20; ++i)
    many += (i ? "," : "") + std::string(R"({"name": "<color=#ff0000>o)") + std::to_string(i) +
            R"(", "components": [{"type": "Nope"}]})";
  assets.Write("levels/bad.json", many + "]}");
  EXPECT_FALSE(world().LoadSceneNow(1));
  std::string text = ScreenText();
  EXPECT_THAT(text, HasSubstr("< color=#ff0000>o0"));  // markup from the file is not applied
  EXPECT_THAT(text, HasSubstr("more in the log"));
  // Thirteen breaks make fourteen lines in all, though the file has twenty faults; the rest are
  // covered by the "more in the log" line.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 13) << text;
}

TEST_F(RefusedLevel, TheFaultsAreDrawn) {
  EXPECT_FALSE(world().LoadSceneNow(1));
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  PixelImage image;
  std::string error;
  bool drawn = RenderImage(world(), 270, 480, MAGPILE_ASSETS_DIR, image, error);
  unsetenv("SDL_VIDEODRIVER");
  if (!drawn) GTEST_SKIP() << "no GL ES 3 context: " << error;
  // The message's yellow on the black of a world with no camera.
  int lit = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      glm::u8vec4 p = image.At(x, y);
      // Adds 1 for each matching pixel. The low blue limit is what separates yellow from white or
      // grey: (255, 220, 60) counts, (255, 255, 255) does not.
      lit += p.r > 120 && p.g > 90 && p.b < 90;
    }
  // A small share of the 129600 pixels in a 270 by 480 image, enough to show that text was drawn
  // without fixing its exact shape.
  EXPECT_GT(lit, 200);
}

class RefusedLevelRun : public MagpileRunTest {};

// Starts the real play command directly on the broken level. The run must last its five frames and
// exit with 0, with the fault in its output.
TEST_F(RefusedLevelRun, PlayShowsTheRefusedLevelInsteadOfQuitting) {
  TempFolder assets;
  assets.Write("build.json", R"({"scenes": ["levels/good.json", "levels/bad.json"]})");
  assets.Write("levels/good.json", R"({"objects": [{"name": "Yard"}]})");
  assets.Write("levels/bad.json",
               R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
  int code = -1;
  setenv("SDL_VIDEODRIVER", "offscreen", 1);  // no display needed
  std::string out = Run(
      "play --assets '" + assets.str() + "' --level 1 --frames 5 --size 270x480 --store :memory:",
      code);
  unsetenv("SDL_VIDEODRIVER");
  // Without a GL context the window cannot open and play exits with 1, which says nothing about
  // refused levels, so the test is skipped.
  if (code == 1 && Err().find("window") != std::string::npos)
    GTEST_SKIP() << "no GL context here: " << Err();
  EXPECT_EQ(code, 0) << Err();
  EXPECT_THAT(out, HasSubstr(kFault));
}

}  // namespace
}  // namespace mp::test
