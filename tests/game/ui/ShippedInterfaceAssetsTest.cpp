// The shipped interface and data assets hold together: every sprite the HUD names is a PNG
// under assets/textures, every clip the prefab database, the speakers and the coin name is a
// 16-bit mono 22050 Hz WAV under assets/sounds, every button's handler is an operation its
// target has, and each shop button buys the asset of its own list entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Types.h"
#include "engine/data/data.h"
#include "engine/render/Camera.h"
#include "engine/ui/ui.h"
#include "game/Register.h"
#include "game/ui/scrUpgradeButton.h"
#include "game/economy/soGasTankPermaUpgrade.h"
#include "game/economy/soUpgrade.h"
#include "game/ui/scrCanvasManager.h"
#include "game/level/soPrefabDatabase.h"
#include "support/TestWorld.h"

namespace mp::test {
namespace {

namespace fs = std::filesystem;

// Loads the HUD, speaker and coin templates through the asset library into one world, then
// compares what the built components name with the files on disk and the operations in the type
// registry. The fixture builds that world afresh for each test, which reads it through the canvas
// manager, the library or object paths. No test advances a frame. Minimum counts keep the loops
// over sprites and handlers from passing because they found little to check.
const fs::path kAssets = fs::path(MAGPILE_FIXTURES_DIR).parent_path().parent_path() / "assets";

// Width and height from a PNG's header, or (0, 0) when the file is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[24] = {};
  // A missing or shorter file puts the stream in a failed state, so the check on in below rejects
  // it before the bytes are trusted.
  in.read(reinterpret_cast<char*>(head), sizeof head);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (!in || !std::equal(signature, signature + 8, head)) return {0, 0};
  // PNG stores its integers with the high byte first: bytes 0, 0, 2, 0 give 512. Each byte is
  // widened to uint32_t before the shift, since a byte of 128 or more shifted by 24 would not fit
  // a signed int.
  auto word = [&](int at) {
    return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 |
           head[at + 3];
  };
  // The 8 signature bytes are followed by the header chunk's length and type, 4 bytes each, so
  // width starts at 16 and height at 20.
  return {word(16), word(20)};
}

class ShippedInterfaceAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterRenderTypes();
    game::RegisterGameTypes();
    // The pointer is static and outlives a test's world, so one left by an earlier test is cleared
    // before the new HUD is built.
    scrCanvasManager::manager = nullptr;
    library_ = std::make_unique<AssetLibrary>(kAssets.string());
    ASSERT_TRUE(library_->BuildSceneFromText(tw_.world(), R"({"objects": [
        {"template": "templates/hud", "name": "Canvas"},
        {"template": "templates/speaker_engine", "name": "EngineSpeaker"},
        {"template": "templates/speaker_magnet", "name": "MagnetSpeaker"},
        {"template": "templates/speaker_shredder", "name": "ShredderSpeaker"},
        {"template": "templates/coin", "name": "Coin"}]})",
                                             "interface"));
    hud_ = tw_.world().FindPath("Canvas")->GetComponent<scrCanvasManager>();
    ASSERT_TRUE(hud_);
  }

  TestWorld tw_;
  std::unique_ptr<AssetLibrary> library_;
  // Not owned: it points into the world of tw_ and is valid only as long as that world.
  scrCanvasManager* hud_ = nullptr;
};

TEST_F(ShippedInterfaceAssets, EverySpriteIsAPng) {
  // These four go in unfiltered, so an empty field fails as a missing file, while an image without
  // a sprite is skipped below. The set checks a shared sprite once.
  std::set<std::string> sprites{hud_->soundOn, hud_->soundOff, hud_->vibrationOnSprite,
                                hud_->vibrationOffSprite};
  for (Image* image : tw_.world().FindPath("Canvas")->GetComponentsInChildren<Image>(true))
    if (!image->sprite.empty()) sprites.insert(image->sprite);
  EXPECT_GT(sprites.size(), 20u);
  for (const std::string& sprite : sprites) {
    auto [w, h] = PngSize(kAssets / "textures" / (sprite + ".png"));
    EXPECT_TRUE(w > 0 && h > 0) << "sprite \"" << sprite << "\" is no PNG under assets/textures";
  }
}

TEST_F(ShippedInterfaceAssets, EveryClipIsAShortMonoWav) {
  auto* db = library_->Get<soPrefabDatabase>("data/prefabs");
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->coinTemp && db->videoUpgrade && db->shredderSpeaker && db->magnetHoldSpeaker &&
              db->engineSpeaker.speaker);
  struct Clip {
    std::string user, name;
    double maxSeconds;
  };
  // The last value is the longest length allowed, in seconds; the lower bound is common to all
  // clips.
  std::vector<Clip> clips{{"music", db->backgroundVoice, 20},
                          {"interface click", db->uiSound, 0.5},
                          {"engine start", db->engineSpeaker.engineStartSfx, 3},
                          {"engine work", db->engineSpeaker.engineWorkSfx, 3},
                          {"engine stop", db->engineSpeaker.engineStopSfx, 3}};
  for (const char* speaker : {"EngineSpeaker", "MagnetSpeaker", "ShredderSpeaker", "Coin"})
    clips.push_back({speaker, tw_.world().FindPath(speaker)->GetComponent<AudioSource>()->clip, 3});
  for (const Clip& c : clips) {
    SCOPED_TRACE(c.user);
    ASSERT_FALSE(c.name.empty());
    std::string error;
    auto clip = LoadWavFile(kAssets / "sounds" / (c.name + ".wav"), c.name, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->sampleRate, 22050);
    EXPECT_EQ(clip->channels, 1);
    // At 22050 Hz, 0.02 s is 441 samples, so an empty or nearly empty file fails here.
    EXPECT_GT(clip->length(), 0.02);
    EXPECT_LE(clip->length(), c.maxSeconds);
  }
}

TEST_F(ShippedInterfaceAssets, EveryButtonHandlerIsAnOperationOfItsTarget) {
  int calls = 0;
  for (Button* button : tw_.world().FindPath("Canvas")->GetComponentsInChildren<Button>(true)) {
    std::string path = ObjectPath(button->gameObject());
    ASSERT_FALSE(button->onClick.empty()) << path << " does nothing";
    for (const UiCall& call : button->onClick) {
      ++calls;
      Object* target = call.target.get();
      // A call without a target is looked up on the button's own object. A target that is a
      // component leaves holder null and is checked alone further down; a target that is neither
      // leaves found false.
      GameObject* holder = target ? dynamic_cast<GameObject*>(target) : &button->gameObject();
      bool found = false;
      auto has = [&](Component& c) {
        // typeid on the reference gives the component's most derived type, so the operation must
        // be listed under that type's own entry.
        const TypeInfo* info = Types().Find(std::type_index(typeid(c)));
        return info && info->operations.count(call.operation) > 0;
      };
      if (holder) {
        for (Component* c : holder->GetComponents<Component>()) found = found || has(*c);
      } else if (auto* c = dynamic_cast<Component*>(target)) {
        found = has(*c);
      }
      EXPECT_TRUE(found) << path << ": no operation \"" << call.operation << "\" on its target";
    }
  }
  EXPECT_GT(calls, 15);
}

TEST_F(ShippedInterfaceAssets, EachShopButtonBuysItsOwnEntry) {
  struct List {
    const char* name;
    // A reference, so that copying a List still leaves entries naming the manager's own vector;
    // the address comparison below depends on it.
    std::vector<UpgradeStruct>& entries;
    const char* operation;
  };
  // Both sets span the two lists, so an asset or key used once in each list is caught as well.
  std::set<const soUpgrade*> assets;
  std::set<std::string> keys;
  for (List list : {List{"in-level", hud_->upgradeList, "GetUpgradeFromButton"},
                    List{"permanent", hud_->permaUpgradeList, "GetPermaUpgradeFromButton"}}) {
    for (const UpgradeStruct& entry : list.entries) {
      ASSERT_TRUE(entry.upgrade && entry.costDisplayer && entry.levelDisplayer);
      std::string name = entry.upgrade->upgradeName;
      SCOPED_TRACE(std::string(list.name) + " " + name);
      EXPECT_TRUE(assets.insert(entry.upgrade.get()).second) << "sold by two buttons";
      EXPECT_TRUE(keys.insert(name).second) << "two assets store their level under one key";
      // The card: the holder of the price, with the level label and the tapped button in it.
      Transform* card = entry.costDisplayer->transform().parent();
      ASSERT_TRUE(card);
      EXPECT_EQ(entry.levelDisplayer->transform().parent(), card);
      EXPECT_TRUE(card->gameObject().GetComponent<Image>()) << "the holder shows the state";
      Transform* tap = card->Find("Button");
      ASSERT_TRUE(tap);
      auto* carrier = tap->gameObject().GetComponent<scrUpgradeButton>();
      auto* button = tap->gameObject().GetComponent<Button>();
      // Exactly one call is required, so onClick[0] below exists and is the whole effect of a tap.
      ASSERT_TRUE(carrier && button && button->onClick.size() == 1);
      EXPECT_EQ(carrier->upgrade.get(), entry.upgrade.get()) << "the button buys another upgrade";
      EXPECT_EQ(button->onClick[0].operation, list.operation);
      bool permanent = &list.entries == &hud_->permaUpgradeList;
      // The check runs one way: a gas tank asset must be in the permanent list, but other assets
      // there are not rejected.
      if (dynamic_cast<soGasTankPermaUpgrade*>(entry.upgrade.get())) {
        EXPECT_TRUE(permanent) << "the gas tank is the permanent upgrade";
      }
    }
  }
  EXPECT_EQ(assets.size(), 6u) << "six upgrades on sale";
}

}  // namespace
}  // namespace mp::test
