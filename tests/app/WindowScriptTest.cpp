// A scripted window run: the script's pointer goes through the platform's event queue, as a
// player's mouse does, presses play and drags the on-screen stick; the crane swings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/MagpileRun.h"

namespace mp::test {
namespace {

class WindowScript : public MagpileRunTest {};

TEST_F(WindowScript, PressesPlayDragsTheStickAndTheCraneSwings) {
  std::string menu = (dir_ / "menu.png").string();
  std::string play = (dir_ / "shots" / "play.png").string();
  std::filesystem::create_directories(dir_ / "shots");
  std::string script = (dir_ / "script.json").string();
  std::ofstream(script) << R"([
    {"time": 2.5, "screenshot": "menu.png"},
    {"time": 2.6, "pointer": "down", "on": "Canvas/OutGameUI/PlayHolder/PlayButton"},
    {"time": 2.7, "pointer": "up", "on": "Canvas/OutGameUI/PlayHolder/PlayButton"},
    {"time": 3.0, "pointer": "down", "on": "Canvas/JoystickHolder/Joystick"},
    {"time": 3.1, "pointer": "move", "on": "Canvas/JoystickHolder/Joystick", "at": [150, 0]},
    {"time": 4.5, "screenshot": "shots/play.png"},
    {"time": 4.6, "pointer": "up", "on": "Canvas/JoystickHolder/Joystick", "at": [150, 0]}])";
  setenv("SDL_VIDEODRIVER", "offscreen", 1);  // no display needed
  int code = 0;
  std::string out =
      Run("play --assets '" MAGPILE_FIXTURES_DIR
          "/window' --store :memory: "
          "--seconds 5 --input '" +
              script + "' --dump @Crane/Main.localRotation --dump @Canvas/OutGameUI.active",
          code);
  unsetenv("SDL_VIDEODRIVER");
  if (code == 1 && Err().find("window") != std::string::npos)
    GTEST_SKIP() << "no GL context here: " << Err();
  ASSERT_EQ(code, 0) << Err();
  EXPECT_THAT(out, ::testing::HasSubstr("@Canvas/OutGameUI.active = false"))
      << "the play button was pressed";
  // The crane starts at 0 degrees and swings out toward negative angles, read back in [0, 360).
  size_t at = out.find("@Crane/Main.localRotation = [");
  ASSERT_NE(at, std::string::npos) << out;
  float yaw = std::strtof(out.c_str() + out.find(',', at) + 1, nullptr);
  EXPECT_GT(yaw, 180) << out;
  EXPECT_LT(yaw, 350) << out;
  EXPECT_TRUE(std::filesystem::exists(menu));
  EXPECT_TRUE(std::filesystem::exists(play));
}

}  // namespace
}  // namespace mp::test
