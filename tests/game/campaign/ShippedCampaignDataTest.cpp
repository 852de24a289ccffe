// The shipped campaign's data as a player meets it, each level loaded from assets/ as the
// game loads it: gas starts well below the tank; the shop shows the cards that work on the
// level's machine and the loading screen names the machine; every level of every upgrade
// changes its effect by a step a player can see; the magnet at its largest size and longest
// reach stays on the screen; and no slot of the rows of held junk lies in the ground when the
// magnet rests on the floor.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/data/data.h"
#include "engine/physics/physics.h"
#include "engine/render/Camera.h"
#include "game/Register.h"
#include "game/junk/scrJunk.h"
#include "game/crane/scrMagnet.h"
#include "game/crane/scrMagnetController.h"
#include "game/economy/soUpgrade.h"
#include "game/flow/scrGameManager.h"
#include "game/ui/scrCanvasManager.h"
#include "support/TestWorld.h"

namespace mp::test {
namespace {

const std::string kAssets =
    (std::filesystem::path(MAGPILE_FIXTURES_DIR).parent_path().parent_path() / "assets").string();

class ShippedLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterEngineTypes();
    game::RegisterGameTypes();
    scrGameManager::ResetStaticState();
    scrCanvasManager::manager = nullptr;
    Assets().SetRoot(kAssets);
    tw_ = std::make_unique<TestWorld>(1.0f / 60.0f, kAssets);
    ASSERT_TRUE(InstallSceneBuilder(tw_->world()));
  }
  void TearDown() override {
    tw_.reset();
    Assets().SetRoot("");
  }

  World& world() { return tw_->world(); }
  int count() { return world().sceneCount(); }
  const std::string& name(int i) { return world().buildList()[size_t(i)].name; }

  // Level `index` loaded, its menu up after the loading panel and the fly-over.
  scrGameManager& Load(int index) {
    EXPECT_TRUE(world().LoadSceneNow(index)) << name(index);
    for (auto* hud = scrCanvasManager::manager.get(); hud; hud = nullptr)
      for (auto* list : {&hud->upgradeList, &hud->permaUpgradeList})
        for (UpgradeStruct& e : *list)
          if (e.upgrade) e.upgrade->currentLevel = 0;
    tw_->Step(6);
    return *scrGameManager::manager;
  }
  static scrCanvasManager& Hud() { return *scrCanvasManager::manager; }
  static soUpgrade* Upgrade(const std::string& upgradeName) {
    for (auto* list : {&Hud().upgradeList, &Hud().permaUpgradeList})
      for (UpgradeStruct& e : *list)
        if (e.upgrade && e.upgrade->upgradeName == upgradeName) return e.upgrade.get();
    return nullptr;
  }
  bool IsCrane(const scrGameManager& gm) { return !gm.isWreckingBall && !gm.isForkLift; }

  std::unique_ptr<TestWorld> tw_;
};

TEST_F(ShippedLevels, EveryLevelStartsWithGasWellBelowItsTank) {
  for (int i = 0; i < count(); ++i) {
    scrGameManager& gm = Load(i);
    EXPECT_FLOAT_EQ(gm.currentGas, 10) << name(i);
    EXPECT_LE(gm.currentGas, 0.5f * gm.maxFuelLevel) << name(i);
    EXPECT_FLOAT_EQ(gm.gasSpendingSpeed, 0.4f) << name(i);
  }
}

TEST_F(ShippedLevels, ShopShowsTheCardsOfTheMachineAndLoadingNamesIt) {
  for (int i = 0; i < count(); ++i) {
    scrGameManager& gm = Load(i);
    std::set<std::string> expected = {"power", "length", "size", "fuel"};
    std::string machine = "junkyard crane";
    if (gm.isWreckingBall) expected = {"fuel"}, machine = "wrecking ball";
    if (gm.isForkLift) expected = {"power", "length", "fuel"}, machine = "junkyard forklift";
    std::set<std::string> shown;
    for (UpgradeStruct& e : Hud().upgradeList)
      if (e.costDisplayer && e.costDisplayer->transform().parent()->gameObject().activeSelf())
        shown.insert(e.upgrade->upgradeName);
    EXPECT_EQ(shown, expected) << name(i);
    ASSERT_TRUE(Hud().loadingMachineLabel) << name(i);
    EXPECT_EQ(Hud().loadingMachineLabel->text, machine) << name(i);
  }
}

// What each upgrade changes, and the least change a player sees: a quarter of the magnet's
// scale, a tenth of the reach (0.7 m of boom), one unit of power, five gas of tank, a tenth
// of the money multiplier.
struct Effect {
  const char* upgrade;
  std::function<float(const scrGameManager&)> value;
  float visible;
};

TEST_F(ShippedLevels, EveryUpgradeLevelChangesItsEffectVisibly) {
  const Effect effects[] = {
      {"size", [](const scrGameManager& g) { return g.magnetScale; }, 0.15f},
      {"length", [](const scrGameManager& g) { return g.LengthScale; }, 0.1f},
      {"power", [](const scrGameManager& g) { return g.power; }, 1},
      {"power", [](const scrGameManager& g) { return g.magnet->itemWeightLimit; }, 1},
      {"gasTank", [](const scrGameManager& g) { return g.maxFuelLevel; }, 5},
      {"moneyMultiplier", [](const scrGameManager& g) { return g.moneyMultiplier; }, 0.1f},
  };
  for (const Effect& e : effects) {
    scrGameManager& gm = Load(1);
    soUpgrade* u = Upgrade(e.upgrade);
    ASSERT_TRUE(u) << e.upgrade;
    ASSERT_GE(u->maxLevel, 2) << e.upgrade;
    for (int level = 1; level <= u->maxLevel; ++level) {
      float before = e.value(gm);
      u->Upgrade(false, false);
      EXPECT_GE(e.value(gm) - before, e.visible) << e.upgrade << " level " << level;
    }
  }
  // The refill sells until the tank is full, each one adding gas.
  scrGameManager& gm = Load(1);
  soUpgrade* fuel = Upgrade("fuel");
  ASSERT_TRUE(fuel);
  for (int n = 0; n < 10 && !fuel->IsMaxLevel(); ++n) {
    float before = gm.currentGas;
    fuel->Upgrade(false, false);
    EXPECT_GE(gm.currentGas - before, 5) << "refill " << n + 1;
  }
  EXPECT_TRUE(fuel->IsMaxLevel());
}

TEST_F(ShippedLevels, LargestMagnetAtTheLongestReachStaysOnTheScreen) {
  for (int i = 0; i < count(); ++i) {
    scrGameManager& gm = Load(i);
    if (!IsCrane(gm)) continue;
    for (const char* name : {"size", "power"})
      for (soUpgrade* u = Upgrade(name); u && !u->IsMaxLevel();) u->Upgrade(false, false);
    // Each length purchase shows its reach; the next one waits for that to end.
    for (soUpgrade* u = Upgrade("length"); u && !u->IsMaxLevel(); tw_->Step(0.3f))
      u->Upgrade(false, false);
    tw_->Step(0.5f);
    EXPECT_GE(gm.magnetScale, 2) << this->name(i);
    Camera* camera = Camera::Main(world());
    ASSERT_TRUE(camera);
    Transform& magnet = gm.magnet->transform();
    GameObject* disc = world().FindPath("Crane/Main/Sub/Arm/Hand/Magnet/Disc");
    ASSERT_TRUE(disc) << this->name(i);
    float radius = 0.5f * disc->transform().localScale().x * magnet.localScale().x;
    for (vec3 corner : {vec3(-1, 0, -1), vec3(1, 0, -1), vec3(-1, 0, 1), vec3(1, 0, 1)}) {
      vec3 at = disc->transform().position() + corner * radius;
      vec3 pixel = camera->WorldToScreenPoint(at, {540, 960});
      EXPECT_GT(pixel.z, 0) << this->name(i);
      EXPECT_TRUE(pixel.x >= 0 && pixel.x <= 540 && pixel.y >= 0 && pixel.y <= 960)
          << this->name(i) << ": the disc's edge at " << pixel.x << ", " << pixel.y;
    }
  }
}

// The half height of a junk item's collider, m.
float HalfHeight(const scrJunk& junk) {
  float scale = junk.transform().localScale().y;
  if (auto* box = junk.gameObject().GetComponent<BoxCollider>()) return 0.5f * box->size.y * scale;
  if (auto* c = junk.gameObject().GetComponent<CylinderCollider>()) return 0.5f * c->height * scale;
  return 0.5f * scale;
}

TEST_F(ShippedLevels, RowsOfHeldJunkStayAboveTheGroundWithTheMagnetOnTheFloor) {
  for (int i = 0; i < count(); ++i) {
    scrGameManager& gm = Load(i);
    if (!IsCrane(gm)) continue;
    scrMagnetController& crane = *gm.magnetController;
    crane.SetEnabled(false);  // the test sets the tilt
    // Lower the boom over bare ground (swung away from the junk) until the down probe meets
    // the floor, as the controller stops it.
    vec3 e = crane.mainTransform->localEulerAngles();
    crane.mainTransform->SetLocalEulerAngles({e.x, crane.mainTransformLimits.y, e.z});
    float tilt = crane.subTransformLimits.x;
    for (; tilt < crane.subTransformLimits.y && !crane.DownProbe(); tilt += 0.1f) {
      vec3 s = crane.subTransform->localEulerAngles();
      crane.subTransform->SetLocalEulerAngles({tilt, s.y, s.z});
    }
    Transform* reference = gm.magnet->referancePoint();
    ASSERT_TRUE(reference) << name(i);
    std::set<std::pair<float, float>> kinds;  // (hold distance, half height) of each kind
    for (const scrJunk* j : world().FindObjectsOfType<scrJunk>())
      kinds.insert({j->maxHoldDistance, HalfHeight(*j)});
    float lowest = 1e9f;
    for (const Ref<Transform>& point : gm.magnet->mainPoints)
      for (auto [hold, half] : kinds)
        for (int k = 1; k <= 5; ++k)
          lowest = std::min(lowest,
                            (point->position() + reference->forward() * hold * float(k)).y - half);
    EXPECT_GE(lowest, 0) << name(i) << " at a tilt of " << tilt << " degrees";
  }
}

}  // namespace
}  // namespace mp::test
