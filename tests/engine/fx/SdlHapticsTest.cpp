// SDL's rumble devices, tried on a virtual game controller (SDL makes one without any
// hardware): found by name, rumbled, and looked for again once unplugged.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/fx/Haptics.h"

namespace {

struct Pad {
  std::vector<std::pair<Uint16, Uint16>> rumbles;  // low, high motor levels asked for
};

// SDL calls this in place of driving a motor; userdata is the Pad given in the descriptor, and 0
// reports success.
int SDLCALL RecordRumble(void* userdata, Uint16 low, Uint16 high) {
  static_cast<Pad*>(userdata)->rumbles.emplace_back(low, high);
  return 0;
}

// Attaches a virtual controller with a rumble motor; -1 when SDL cannot.
int AttachPad(Pad& pad) {
  // Zeroed, so the callbacks not set below stay null.
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = 6;
  desc.nbuttons = 15;
  desc.name = "Magpile Test Pad";
  // SDL keeps this pointer while the device is attached, so the Pad must outlive the attachment.
  desc.userdata = &pad;
  desc.Rumble = RecordRumble;
  return SDL_JoystickAttachVirtualEx(&desc);
}

class SdlHaptics : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC), 0) << SDL_GetError();
    // A real device could be picked instead of the virtual one. A skip here still runs TearDown,
    // which balances the init above.
    if (SDL_NumJoysticks() > 0 || SDL_NumHaptics() > 0)
      GTEST_SKIP() << "this machine has its own controller or haptic device";
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_HAPTIC); }
};

TEST_F(SdlHaptics, NoDeviceMeansNoRumble) {
  // An object comes back even with no device present; the empty name and the false from Rumble
  // tell the caller.
  auto haptics = mp::OpenSdlHaptics();
  ASSERT_NE(haptics, nullptr);
  EXPECT_EQ(haptics->name(), "");
  EXPECT_FALSE(haptics->Rumble(200));
}

TEST_F(SdlHaptics, AControllerWithAMotorRumblesAndIsFoundAgainAfterUnplugging) {
  Pad pad;
  int index = AttachPad(pad);
  ASSERT_GE(index, 0) << SDL_GetError();
  auto haptics = mp::OpenSdlHaptics();
  EXPECT_EQ(haptics->name(), "Magpile Test Pad");
  EXPECT_TRUE(haptics->Rumble(200));
  ASSERT_EQ(pad.rumbles.size(), 1u);
  EXPECT_GT(pad.rumbles[0].first, 0x8000) << "a firm buzz on both motors";
  EXPECT_EQ(pad.rumbles[0].first, pad.rumbles[0].second);

  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
  SDL_JoystickUpdate();
  EXPECT_FALSE(haptics->Rumble(200)) << "unplugged";
  EXPECT_EQ(haptics->name(), "");

  // A fresh record, so its one entry shows that the same haptics object reached the new device.
  Pad second;
  int again = AttachPad(second);
  ASSERT_GE(again, 0) << SDL_GetError();
  EXPECT_TRUE(haptics->Rumble(100)) << "plugged in again: found on the next vibration";
  EXPECT_EQ(second.rumbles.size(), 1u);
  EXPECT_EQ(haptics->name(), "Magpile Test Pad");
  // Let go before its device is detached, and before TearDown shuts down the SDL subsystems.
  haptics.reset();
  SDL_JoystickDetachVirtual(again);
}

}  // namespace
