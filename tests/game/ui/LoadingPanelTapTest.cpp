// A player's tap on the play button's place while the first-visit loading panel covers it
// (the wrecking-ball lane, build index 5, from an empty store) reaches nothing: play does not
// start under the panel, so the menu (OutGameUI) and the play interface (InGameUI) are never
// shown together. Once the panel and the fly-over are gone, the same tap starts play.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <string>

#include "support/MagpileRun.h"

namespace mp::test {
namespace {

const std::string kShipped = MAGPILE_ASSETS_DIR;
constexpr int kWreckingLane = 5;

std::string Tap(double at) {
  const std::string on = R"("on": "Canvas/OutGameUI/PlayHolder/PlayButton")";
  return "[{\"time\": " + std::to_string(at) + ", \"pointer\": \"down\", " + on + "},\n" +
         " {\"time\": " + std::to_string(at + 0.1) + ", \"pointer\": \"up\", " + on + "}]";
}

class LoadingPanelTap : public MagpileRunTest {
 protected:
  // The shown state of OutGameUI, InGameUI and the loading panel after `seconds`, as "mil"
  // letters (upper case when shown), from a fresh store.
  std::string ShownAfter(double tapAt, double seconds) {
    std::filesystem::remove(store_);
    std::ofstream(dir_ / "tap.json") << Tap(tapAt);
    int code = -1;
    std::string out =
        Run("run --assets '" + kShipped + "' --store '" + store_ + "' --level " +
                std::to_string(kWreckingLane) + " --seconds " + std::to_string(seconds) +
                " --input tap.json --dump @Canvas/OutGameUI.active"
                " --dump @Canvas/InGameUI.active --dump @Canvas/LoadingPanel.active",
            code);
    EXPECT_EQ(code, 0) << out << Err();
    std::string shown;
    for (auto [probe, letter] : {std::pair{"@Canvas/OutGameUI.active = ", 'm'},
                                 std::pair{"@Canvas/InGameUI.active = ", 'i'},
                                 std::pair{"@Canvas/LoadingPanel.active = ", 'l'}}) {
      size_t at = out.find(probe);
      EXPECT_NE(at, std::string::npos) << out;
      bool on = at != std::string::npos && out.compare(at + strlen(probe), 4, "true") == 0;
      shown += on ? char(std::toupper(letter)) : letter;
    }
    return shown;
  }
};

TEST_F(LoadingPanelTap, ATapDuringTheLoadingPanelReachesNothing) {
  struct Case {
    double tapAt, seconds;
    const char* shown;
  } cases[] = {
      {1.0, 1.5, "MiL"},   // the panel is up and the tap went nowhere
      {1.0, 4.0, "mil"},   // the fly-over: neither
      {1.0, 8.0, "Mil"},   // the menu, play not started
      {1.0, 14.0, "Mil"},  // and it stays so
      {8.0, 10.0, "mIl"},  // after the fly-over the tap starts play
  };
  for (const Case& c : cases) {
    std::string shown = ShownAfter(c.tapAt, c.seconds);
    EXPECT_EQ(shown, c.shown) << "tap at " << c.tapAt << " s, after " << c.seconds << " s";
    EXPECT_FALSE(shown[0] == 'M' && shown[1] == 'I') << "menu and play shown together";
  }
}

}  // namespace
}  // namespace mp::test
