// The shared store keys are the names a player's stored progress sits under: a key that
// changed its text would lose every player's money or progress on the next start.
#include <gtest/gtest.h>

#include <string>

#include "game/common/StoreKeys.h"

namespace mp::test {
namespace {

TEST(StoreKeys, KeepTheStoredNames) {
  struct Case {
    std::string key, stored;
  };
  const Case cases[] = {
      {store_keys::kMoney, "Money"},
      {store_keys::kLastPlayedLevel, "lastPlayedLevel"},
      {store_keys::kCompletedLevelCount, "complatedLevelCount"},
      {store_keys::kGameLoopFinished, "isGameLoopFinished"},
      {store_keys::kSoundOn, "isSoundOn"},
      {store_keys::kMusicOn, "isMusicOn"},
      {store_keys::kVibrationOn, "isVibrationOn"},
      {store_keys::LevelWon(0), "lvl0"},
      {store_keys::LevelWon(12), "lvl12"},
      {store_keys::LevelAttempts(3), "lvl3attempt"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, c.stored);
}

}  // namespace
}  // namespace mp::test
