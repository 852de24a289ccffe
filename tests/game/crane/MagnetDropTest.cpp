// The shredder drop: an empty magnet at home, the timings of a load's chain (sound, buzz at
// 0.4 s, scores at 1.4 s), the shared sink spot, the scrap drained from each item's weight and
// the snap of an item still being pulled.
#include <gtest/gtest.h>

#include "engine/fx/Device.h"
#include "game/crane/CraneLevel.h"
#include "game/ui/scrCanvasManager.h"

namespace mp::test {
namespace {

class MagnetDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    level.Start();
    level.controller().SetEnabled(false);
  }
  // A caught item hanging on the magnet point, `dx` m aside.
  scrJunk& Caught(const std::string& name, float weight, float points, float dx = 0) {
    scrJunk& j = level.Junk(name, level.point().position() + vec3(dx, 0, 0), weight);
    j.myPoint = points;
    j.isMagnetOn = true;
    j.isHold(true);
    j.transform().SetParent(&level.point(), true);
    j.collider()->SetEnabled(false);
    level.magnet().junks.push_back(&j);
    level.magnet().currentItemWeight += weight;
    return j;
  }
  float Scrap() { return scrScrapBarCreator::manager->currentScrapPoint; }
  // Play calls on the shredder speaker, started or refused (the test world has no clips).
  int ShredderSounds() {
    AudioSource& s = *level.gm().shredderSpeaker;
    return s.playCount + s.refusedPlays;
  }
  CraneLevel level;
};

TEST_F(MagnetDrop, EmptyMagnetOnlyClearsTheNoticeAndTheBuzz) {
  level.lw().hud().fullTextDisplayer->SetText("FULL");
  int sounds = ShredderSounds();
  level.magnet().Drop();
  EXPECT_EQ(level.lw().hud().fullTextDisplayer->text, "");
  EXPECT_FALSE(level.magnet().isVibrateBussy());
  EXPECT_EQ(ShredderSounds(), sounds);
}

TEST_F(MagnetDrop, ThreeItemsSoundOnceBuzzOnceAndScoreAtAboutOnePointFourSeconds) {
  scrJunk& a = Caught("A", 1, 10, -1);
  scrJunk& b = Caught("B", 1, 10, 0);
  scrJunk& c = Caught("C", 1, 10, 1);
  int sounds = ShredderSounds();
  int buzz = Vibration().defaultCount;
  float points = level.gm().currentPoint;
  level.magnet().Drop();
  EXPECT_EQ(ShredderSounds(), sounds + 1);
  EXPECT_TRUE(level.magnet().junks.empty());
  EXPECT_FALSE(level.magnet().isDropping);
  EXPECT_FLOAT_EQ(level.magnet().currentItemWeight, 0);

  level.Step(0.38f);
  EXPECT_EQ(Vibration().defaultCount, buzz);
  level.Step(0.05f);
  EXPECT_EQ(Vibration().defaultCount, buzz + 1);
  level.Step(0.9f);  // 1.33 s
  EXPECT_FLOAT_EQ(level.gm().currentPoint, points);
  level.Step(0.12f);  // 1.45 s
  EXPECT_FLOAT_EQ(level.gm().currentPoint, points + 30);
  EXPECT_EQ(Vibration().defaultCount, buzz + 1);

  level.Step(1.1f);
  vec3 end = a.transform().position();
  EXPECT_NEAR(end.y, -2, 1e-3f);
  EXPECT_NEAR(glm::distance(b.transform().position(), end), 0, 1e-3f);
  EXPECT_NEAR(glm::distance(c.transform().position(), end), 0, 1e-3f);
  EXPECT_FLOAT_EQ(a.transform().localScale().x, 0);
}

TEST(MagnetDropScrap, WeightDrainsOnePointPerFrameThenTheRemainder) {
  struct Case {
    float weight;
    float afterRun;  // scrap at 1.5 s
    float total;     // scrap at 2.5 s
    bool keepsJunk;
  };
  for (Case k : {Case{2.5f, 3, 3, false}, Case{10, 10, 10, false}, Case{40, 30, 40, true},
                 Case{0, 0, 0, true}}) {
    CraneLevel level;
    level.Start();
    level.controller().SetEnabled(false);
    scrJunk& j = level.Junk("J", level.point().position(), k.weight);
    j.isMagnetOn = true;
    j.isHold(true);
    j.transform().SetParent(&level.point(), true);
    level.magnet().junks.push_back(&j);
    GameObject& item = j.gameObject();
    level.magnet().Drop();
    level.Step(1.5f);
    EXPECT_NEAR(scrScrapBarCreator::manager->currentScrapPoint, k.afterRun, 1.01f) << k.weight;
    level.Step(1.0f);
    EXPECT_FLOAT_EQ(scrScrapBarCreator::manager->currentScrapPoint, k.total) << k.weight;
    // An item drained to nothing or weightless keeps its component; one with a rest loses it.
    bool hasJunk = item.GetComponent<scrJunk>() != nullptr;
    EXPECT_EQ(hasJunk, k.weight == 0 || k.weight <= 30) << k.weight;
  }
}

TEST_F(MagnetDrop, ItemStillBeingPulledIsSnappedAndItsUncountedWeightStopsAtZero) {
  scrJunk& pulled = level.Junk("Pulled", level.point().position() + vec3(0, -3, 0), 2);
  pulled.isMagnetOn = true;
  level.magnet().junks.push_back(&pulled);
  level.magnet().currentItemWeight = 1;
  level.magnet().Drop();
  EXPECT_TRUE(pulled.isHold());
  EXPECT_FALSE(pulled.collider()->enabled());
  EXPECT_EQ(pulled.transform().parent(), nullptr);
  EXPECT_NEAR(glm::distance(pulled.transform().position(), level.point().position()), 0, 1e-4f);
  EXPECT_FLOAT_EQ(level.magnet().currentItemWeight, 0);
}

}  // namespace
}  // namespace mp::test
