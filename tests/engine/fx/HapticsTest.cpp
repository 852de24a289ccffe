/*
 * Puts a fake motor behind the vibration calls and checks two counters that can drift apart: count
 * goes up with each vibration asked for, rumbled only when the motor accepted it. SetHaptics takes
 * ownership of the fake, so the tests steer and read it through variables of their own that it
 * refers to.
 */
#include <gtest/gtest.h>

#include "engine/fx/fx.h"
#include "support/TestWorld.h"

namespace {

using mp::test::TestWorld;

// A rumble motor that records what it was asked, and can be unplugged.
class FakeHaptics final : public mp::Haptics {
 public:
  explicit FakeHaptics(std::vector<int>& played, bool& plugged)
      : played_(played), plugged_(plugged) {}
  // An empty name means that no device is there, which SetHaptics reports in the log.
  std::string name() const override { return plugged_ ? "Test Pad" : ""; }
  bool Rumble(int milliseconds) override {
    if (!plugged_) return false;
    played_.push_back(milliseconds);
    return true;
  }

 private:
  std::vector<int>& played_;
  bool& plugged_;
};

TEST(FxHaptics, VibrationsRumbleTheDeviceAndStillLog) {
  TestWorld tw;
  std::vector<int> played;
  bool plugged = true;
  mp::Fx().SetHaptics(std::make_unique<FakeHaptics>(played, plugged));
  EXPECT_TRUE(tw.log().Contains("vibration: rumbles Test Pad"));
  // SetHaptics has already logged a line, so the comparison below starts after it.
  size_t before = tw.log().lines().size();

  mp::Vibrate();
  mp::Vibrate(200);
  mp::Vibrate(-5);
  // The motor gets a real length for the default call, and -5 arrives as 0.
  const std::vector<int> expected = {mp::kDefaultVibrationMilliseconds, 200, 0};
  EXPECT_EQ(played, expected);
  EXPECT_EQ(mp::Vibration().count, 3);
  EXPECT_EQ(mp::Vibration().rumbled, 3);
  const std::vector<std::string> lines = {"vibrate", "vibrate 200 ms", "vibrate 0 ms"};
  EXPECT_EQ(
      std::vector<std::string>(tw.log().lines().begin() + long(before), tw.log().lines().end()),
      lines)
      << "the log reads the same with or without a motor";

  plugged = false;  // unplugged: the vibration is still counted and shown, not rumbled
  mp::Vibrate(100);
  EXPECT_EQ(mp::Vibration().count, 4);
  EXPECT_EQ(mp::Vibration().rumbled, 3);
  EXPECT_EQ(tw.log().lines().back(), "vibrate 100 ms");
}

TEST(FxHaptics, WithoutADeviceVibrationIsShownOnly) {
  TestWorld tw;
  std::vector<int> played;
  // Unplugged from the start, the fake gives the same message as having no haptics object at all.
  bool plugged = false;
  mp::Fx().SetHaptics(std::make_unique<FakeHaptics>(played, plugged));
  EXPECT_EQ(tw.log().lines().back(), "vibration: no rumble device; shown on screen");
  mp::Fx().SetHaptics(nullptr);
  EXPECT_EQ(tw.log().lines().back(), "vibration: no rumble device; shown on screen");
  mp::Vibrate();
  EXPECT_EQ(mp::Vibration().count, 1);
  EXPECT_EQ(mp::Vibration().rumbled, 0);
}

}  // namespace
