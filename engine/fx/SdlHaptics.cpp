/*
 * Plays rumbles through SDL on a single open device, either a haptic device or a game controller.
 * OpenSdlHaptics searches once at creation; Rumble searches again whenever nothing is open. Close
 * returns to that empty state, which is how a failed device leads to a new search.
 */
#include <SDL.h>

#include "engine/fx/Haptics.h"

namespace mp {
namespace {

constexpr Uint32 kSubsystems = SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER;
constexpr float kStrength = 0.75f;  // of the motor's full strength

class SdlHaptics final : public Haptics {
 public:
  SdlHaptics() : initialised_(SDL_InitSubSystem(kSubsystems) == 0) {}
  ~SdlHaptics() override {
    Close();
    // Devices are closed before their subsystems shut down, and SDL counts subsystem starts, so
    // only a successful start is paired with a quit.
    if (initialised_) SDL_QuitSubSystem(kSubsystems);
  }
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  std::string name() const override { return name_; }

  bool Rumble(int milliseconds) override {
    if (!initialised_) return false;
    // Closing a detached controller here lets this same call find a replacement.
    if (controller_ && SDL_GameControllerGetAttached(controller_) != SDL_TRUE) Close();
    if (!haptic_ && !controller_) Find();
    // Clamped before the unsigned cast, which would turn -1 into 4294967295 ms.
    Uint32 ms = Uint32(milliseconds > 0 ? milliseconds : 0);
    if (haptic_ && SDL_HapticRumblePlay(haptic_, kStrength, ms) == 0) return true;
    // 0.75 of 65535, cut to 49151, for both motors.
    Uint16 level = Uint16(kStrength * 0xFFFF);
    if (controller_ && SDL_GameControllerRumble(controller_, level, level, ms) == 0) return true;
    Close();  // unplugged, or it stopped answering: look again next time
    return false;
  }

  void Find() {
    for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
      SDL_Haptic* h = SDL_HapticOpen(i);
      if (!h) continue;
      // SDL needs the rumble effect initialised before SDL_HapticRumblePlay can work, so a device
      // failing either step is closed again.
      if (SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0) {
        haptic_ = h;
        const char* n = SDL_HapticName(i);
        name_ = n ? n : "haptic device";
      } else {
        SDL_HapticClose(h);
      }
    }
    // Controllers are tried only when no haptic device was kept, so the two handles are never both
    // open.
    for (int i = 0; i < SDL_NumJoysticks() && !haptic_ && !controller_; ++i) {
      if (!SDL_IsGameController(i)) continue;
      SDL_GameController* c = SDL_GameControllerOpen(i);
      if (!c) continue;
      if (SDL_GameControllerHasRumble(c) == SDL_TRUE) {
        controller_ = c;
        const char* n = SDL_GameControllerName(c);
        name_ = n ? n : "game controller";
      } else {
        SDL_GameControllerClose(c);
      }
    }
  }

 private:
  void Close() {
    if (haptic_) SDL_HapticClose(haptic_);
    if (controller_) SDL_GameControllerClose(controller_);
    haptic_ = nullptr;
    controller_ = nullptr;
    name_.clear();
  }

  bool initialised_;
  SDL_Haptic* haptic_ = nullptr;
  SDL_GameController* controller_ = nullptr;
  std::string name_;
};

}  // namespace

std::unique_ptr<Haptics> OpenSdlHaptics() {
  auto haptics = std::make_unique<SdlHaptics>();
  haptics->Find();
  return haptics;
}

}  // namespace mp
