// The forklift's unloading at the "Drop" zone: the lists and the full notice reset, one
// shredder sound per load, each item scored about 1.4 s after the drop, its weight drained
// into scrap, and no vibration.
#include <gtest/gtest.h>

#include "engine/fx/Device.h"
#include "engine/tween/tween.h"
#include "game/forklift/ForkliftWorld.h"

namespace mp::test {
namespace {

// Loads `count` items onto the pallet and lets them settle into their places.
void Load(ForkliftWorld& f, int count) {
  // The belt stands still, so its counter shows every scrap point the drop adds.
  scrScrapBarCreator::manager->SetEnabled(false);
  f.Play();
  for (int i = 0; i < count; ++i) f.Enter(i);
  f.lw().Step(2);
  ASSERT_EQ(f.Carried(), count);
}

// Shredder sounds asked for (the test level's clip is missing, so a play may be refused).
int Sounds(ForkliftWorld& f) {
  return f.gm().shredderSpeaker->playCount + f.gm().shredderSpeaker->refusedPlays;
}

float Scrap() {
  return scrScrapBarCreator::manager->currentScrapPoint;
}

TEST(ForkliftDrop, EmptyPalletResetsCountAndFullButPlaysNothing) {
  ForkliftWorld f({.power = 10, .limitPenalty = 7});
  Load(f, 3);
  f.Enter(3);
  f.lw().Frame();
  ASSERT_EQ(f.fullText(), "FULL");
  // Unload once, then drive in again with nothing on the pallet.
  f.DriveIntoDropZone();
  f.lw().Step(3);
  f.Enter(4);
  f.lw().Frame();  // taken: the count restarted at 0
  ASSERT_EQ(f.Carried(), 1);
  f.DriveIntoDropZone();
  f.lw().Step(3);
  f.lw().hud().DisplayFull();

  int tweens = Tweens().ActiveCount();
  int sounds = Sounds(f);
  f.palet().junks = {&f.junk(5)};  // an untaken item lying in the volume is forgotten
  f.DriveIntoDropZone();
  EXPECT_EQ(Tweens().ActiveCount(), tweens);
  EXPECT_EQ(Sounds(f), sounds);
  EXPECT_EQ(f.fullText(), "");
  EXPECT_TRUE(f.palet().junks.empty());
  EXPECT_EQ(f.fork().itemCount(), 0);
}

TEST(ForkliftDrop, ThreeItemsOneSoundAndThreeScoresAtAboutOnePointFourSeconds) {
  ForkliftWorld f;
  Load(f, 3);
  int sounds = Sounds(f);
  int vibrations = Vibration().count;
  f.DriveIntoDropZone();
  // The drop itself is over at once: nothing carried, lists empty, collecting goes on.
  EXPECT_EQ(f.Carried(), 0);
  EXPECT_TRUE(f.palet().junks.empty());
  EXPECT_TRUE(f.palet().takedJunk.empty());
  EXPECT_EQ(Sounds(f), sounds + 1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f.item(i)->transform().parent(), nullptr);

  f.lw().Step(1.35f);
  EXPECT_FLOAT_EQ(f.gm().currentPoint, 0);
  f.lw().Step(0.1f);
  EXPECT_FLOAT_EQ(f.gm().currentPoint, 30);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(f.item(i)->transform().localScale().x, 0, 1e-6f);
  f.lw().Step(1.5f);
  EXPECT_EQ(Vibration().count, vibrations);
  EXPECT_FLOAT_EQ(f.gm().currentPoint, 30);
  // The items stay in the scene at zero scale.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(f.item(i));
}

TEST(ForkliftDrop, TheShredderSpinsUpAndSlowsDown) {
  ForkliftWorld f;
  Load(f, 1);
  f.gm().shredderSpeed = 2;
  f.DriveIntoDropZone();
  Animator& shredder = *f.gm().shredderMachine;
  f.lw().Step(0.6f);  // the steady run
  EXPECT_FLOAT_EQ(shredder.GetFloat("Speed"), 2);
  f.lw().Step(2);  // after the slow-down
  EXPECT_NEAR(shredder.GetFloat("Speed"), 0, 1e-5f);
}

struct ScrapCase {
  float weight;
  float scrap;     // added in all
  bool keepsJunk;  // the item keeps its scrJunk
};

TEST(ForkliftDrop, WeightTurnsIntoScrap) {
  // At 60 frames a second the steady run lasts 30 frames, one scrap point each.
  for (ScrapCase c : {ScrapCase{0, 0, true}, ScrapCase{2.5f, 3, true}, ScrapCase{10, 10, true},
                      ScrapCase{40, 40, false}}) {
    SCOPED_TRACE(c.weight);
    ForkliftWorld f({.weights = {c.weight}});
    Load(f, 1);
    float before = Scrap();
    f.DriveIntoDropZone();
    f.lw().Step(1.4f);
    if (c.weight == 40) {
      EXPECT_NEAR(Scrap() - before, 30, 1.01f);  // one point a frame during the run
    }
    f.lw().Step(1.2f);
    EXPECT_FLOAT_EQ(Scrap() - before, c.scrap);
    EXPECT_EQ(f.item(0)->GetComponent<scrJunk>() != nullptr, c.keepsJunk);
  }
}

TEST(ForkliftDrop, SecondLoadDuringTheChainRunsItsOwnChain) {
  ForkliftWorld f;
  Load(f, 2);
  f.DriveIntoDropZone();
  f.lw().Step(0.5f);
  f.Enter(2);
  f.lw().Frame();
  ASSERT_EQ(f.Carried(), 1);
  f.DriveIntoDropZone();
  f.lw().Step(1.0f);
  EXPECT_FLOAT_EQ(f.gm().currentPoint, 20);
  f.lw().Step(0.5f);
  EXPECT_FLOAT_EQ(f.gm().currentPoint, 30);
}

}  // namespace
}  // namespace mp::test
