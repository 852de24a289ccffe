// The settings-store keys that more than one subsystem reads or writes (the player's money
// and progress, the sound switches). The texts are the stored names and never change, or a
// player's progress is lost. Upgrade levels are stored under each asset's upgradeName and the
// ad pacing settings under their own names, each in one place.
#pragma once

#include <string>

namespace mp::store_keys {

inline constexpr const char* kMoney = "Money";
inline constexpr const char* kLastPlayedLevel = "lastPlayedLevel";
inline constexpr const char* kCompletedLevelCount = "complatedLevelCount";
inline constexpr const char* kGameLoopFinished = "isGameLoopFinished";
inline constexpr const char* kSoundOn = "isSoundOn";
inline constexpr const char* kMusicOn = "isMusicOn";
inline constexpr const char* kVibrationOn = "isVibrationOn";

// "lvlN": 1 once the level of build index N has been won.
inline std::string LevelWon(int level) {
  return "lvl" + std::to_string(level);
}
// "lvlMattempt": the attempts at level number M.
inline std::string LevelAttempts(int levelNumber) {
  return "lvl" + std::to_string(levelNumber) + "attempt";
}

}  // namespace mp::store_keys
