// Coins, the money hole and the money texts: the pool reusing coin 0 when all fly, one hole
// count per arming, a bonus every `spawnRate` coins, texts wrapping through spawn points with
// figures from 10 to 249 and living 2 s.
#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/shredder/scrHole.h"
#include "game/shredder/scrMoneyPoolSystem.h"
#include "game/shredder/scrShredderCanvas.h"
#include "game/shredder/shredder.h"
#include "support/TestWorld.h"

namespace mp::test {
namespace {

// Sets up one hole and a pool of two coins, the smallest pool in which one coin can be reused
// while another is still flying. The tests take a coin from the pool, arm it and step time until
// it reaches the hole.
class CoinPool : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registered before the pool is filled, because instantiating a template copies registered
    // component types only.
    RegisterShredderTypes();
    RegisterUiTypes();
    World& w = tw.world();
    // `currentHole` is static and outlives a test's world, so it is cleared before this test's
    // hole is made.
    scrHole::currentHole = nullptr;
    GameObject& coin = w.CreatePrototype("Coin");
    auto& money = coin.AddComponent<scrMoney>();
    GameObject& holeObj = w.CreateObject("Hole");
    hole = &holeObj.AddComponent<scrHole>();
    hole->spawnRate = 3;
    hole->spawnObject = &w.CreatePrototype("Bonus");
    hole->poolSlider = &w.CreateObject("HoleSlider").AddComponent<Slider>();
    hole->specialSpawnPoint = &w.CreateObject("BonusPoint").transform();
    pool = &w.CreateObject("Pool").AddComponent<scrMoneyPoolSystem>();
    pool->Setup(&money, 2);
    tw.Frame();
  }
  // The flight time is set before the coin is shown. For a coin already in flight,
  // `SetActive(true)` changes nothing, so `Setup` alone has to restart it.
  void Arm(scrMoney& coin, float seconds) {
    coin.Setup(seconds);
    coin.gameObject().SetActive(true);
  }
  // Adds one for each root object named "Bonus", the comparison counting as 0 or 1. The name has
  // to match the template made in `SetUp`.
  int Bonuses() {
    int n = 0;
    for (Transform* r : tw.world().roots()) n += r->gameObject().name == "Bonus";
    return n;
  }
  TestWorld tw;
  scrHole* hole = nullptr;
  scrMoneyPoolSystem* pool = nullptr;
};

TEST_F(CoinPool, PoolHandsOutHiddenCoinsThenReusesCoinZeroWithOneHoleCount) {
  ASSERT_EQ(pool->pooledObjects.size(), 2u);
  scrMoney* a = pool->GetPooledObject().get();
  Arm(*a, 1);
  scrMoney* b = pool->GetPooledObject().get();
  EXPECT_NE(a, b);
  Arm(*b, 1);
  // With both coins in flight the pool has no hidden one left and falls back to coin 0 instead of
  // growing or returning null.
  EXPECT_EQ(pool->GetPooledObject().get(), pool->pooledObjects[0].get());
  tw.Step(0.5f);
  // Half of the 1 s flight is over when coin 0 is armed again. The 2 s that follow outlast both
  // flights, so a leftover first arming would show as a third count.
  Arm(*pool->GetPooledObject(), 1);  // coin 0 re-armed in flight
  tw.Step(2);
  EXPECT_FALSE(a->gameObject().activeSelf());
  EXPECT_EQ(hole->count(), 2);  // one per coin, not one per arming of coin 0
  EXPECT_FLOAT_EQ(hole->poolSlider->value, 2);
}

TEST_F(CoinPool, EveryThirdCoinSpawnsABonusAndEmptiesTheSlider) {
  EXPECT_FLOAT_EQ(hole->poolSlider->maxValue, 3);
  // The integer division gives the expected totals: 0 after two coins, 1 after three to five, 3
  // after nine. Each 0.2 s step outlasts the 0.1 s flight, so a coin lands before the next is
  // taken.
  for (int i = 1; i <= 9; ++i) {
    Arm(*pool->GetPooledObject(), 0.1f);
    tw.Step(0.2f);
    EXPECT_EQ(Bonuses(), i / 3) << i;
  }
  EXPECT_FLOAT_EQ(hole->poolSlider->value, 0);
}

// Without a template the requested size of 5 is disregarded: asking for a coin yields null, and
// the log says why.
TEST_F(CoinPool, EmptyTemplateGivesAnEmptyPool) {
  scrMoneyPoolSystem& empty = tw.world().CreateObject("Empty").AddComponent<scrMoneyPoolSystem>();
  empty.Setup(nullptr, 5);
  EXPECT_FALSE(empty.GetPooledObject());
  EXPECT_TRUE(tw.log().Contains("no coin template"));
}

TEST(MoneyTexts, WrapThroughSpawnPointsWithFiguresFromTenTo249) {
  TestWorld tw;
  RegisterShredderTypes();
  World& w = tw.world();
  GameObject& canvasObj = w.CreateObject("ShredderCanvas");
  auto& canvas = canvasObj.AddComponent<scrShredderCanvas>();
  GameObject& points = w.CreateObject("Points");
  for (int i = 0; i < 3; ++i)
    w.CreateObject("P" + std::to_string(i), &points.transform())
        .transform()
        .SetPosition({float(i) * 10, 0, 0});
  canvas.textSpawnPointParent = &points.transform();
  GameObject& label = w.CreateObject("MoneyText", &canvasObj.transform());
  label.AddComponent<Text>();
  // The label is a hidden template, and the texts made from it must be active. It stays a child of
  // the canvas, so it counts in the totals below.
  label.SetActive(false);
  canvas.moneyText = label.GetComponent<Text>();
  tw.Frame();
  ASSERT_EQ(scrShredderCanvas::manager.get(), &canvas);

  std::vector<float> xs;
  // Four texts over three points, so that the last must wrap back to the first, at x 0.
  for (int i = 0; i < 4; ++i) {
    canvas.CreateText();
    // The newest text is the canvas's last child.
    Transform* made = canvasObj.transform().GetChild(canvasObj.transform().childCount() - 1);
    xs.push_back(made->position().x);
    const std::string& text = made->gameObject().GetComponent<Text>()->text;
    ASSERT_EQ(text.back(), '$');
    // `stoi` stops at the "$", leaving the figure.
    int figure = std::stoi(text);
    EXPECT_GE(figure, 10);
    EXPECT_LE(figure, 249);
    float y = made->position().y;
    EXPECT_TRUE(y >= -2 && y <= 1) << y;
    EXPECT_TRUE(made->gameObject().activeSelf());
  }
  EXPECT_EQ(xs, (std::vector<float>{0, 10, 20, 0}));
  // Asks for a fifth text after 1 s. At 0.9 s there are the label and four texts, and at 1.1 s one
  // more. At 2.1 s the first four have passed their 2 s, leaving the label and the delayed text,
  // which is about 1.1 s old.
  canvas.DelayedStart(1);
  tw.Step(0.9f);
  EXPECT_EQ(canvasObj.transform().childCount(), 5);
  tw.Step(0.2f);
  EXPECT_EQ(canvasObj.transform().childCount(), 6);
  tw.Step(1.0f);  // the first four are 2.1 s old
  EXPECT_EQ(canvasObj.transform().childCount(), 2);
}

}  // namespace
}  // namespace mp::test
