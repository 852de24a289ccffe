// The scrap belt: bars made from scrap at most one per `ticker`, belts taking bars in turn,
// the ride leg by leg, the hop into slots in child order (slot 0 again when all are full) and
// the belt texture scrolling only while a bar rides.
#include <gtest/gtest.h>

#include <memory>

#include "engine/fx/MeshRenderer.h"
#include "engine/tween/tween.h"
#include "game/shredder/scrScrapBarCreator.h"
#include "game/shredder/shredder.h"
#include "support/TestWorld.h"

namespace mp::test {
namespace {

class ScrapBelt : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterShredderTypes();
    World& w = tw.world();
    GameObject& bar = w.CreatePrototype("Bar");
    bar.AddComponent<MeshRenderer>();
    GameObject& o = w.CreateObject("ScrapBelt");
    belt = &o.AddComponent<scrScrapBarCreator>();
    belt->scrapCost = 1;
    belt->scrapBarTemp = &bar;
    for (int b = 0; b < 2; ++b) {
      scrScrapBarCreator::BeltTransformStruct path;
      for (int p = 0; p < 4; ++p) {
        GameObject& point = w.CreateObject("Belt" + std::to_string(b) + "P" + std::to_string(p));
        point.transform().SetPosition({float(b) * 10, 0, float(p)});
        path.itemMoveDestinations.push_back(&point.transform());
      }
      belt->beltTransforms.push_back(path);
    }
    GameObject& rack = w.CreateObject("Rack");
    rack.transform().SetPosition({0, 0, 20});
    for (int s = 0; s < 3; ++s) {
      GameObject& slot = w.CreateObject("Slot" + std::to_string(s), &rack.transform());
      slot.transform().SetLocalPosition({float(s), 0, 0});
      slot.SetActive(false);
      slots.push_back(&slot);
    }
    belt->slotParent = &rack.transform();
    belt->beltMaterial = &w.CreateObject("BeltMesh").AddComponent<MeshRenderer>();
    tw.Frame();
  }
  std::vector<GameObject*> Bars() {
    std::vector<GameObject*> out;
    for (Transform* r : tw.world().roots())
      if (r->gameObject().name == "CREATED") out.push_back(&r->gameObject());
    return out;
  }
  float Scroll() { return belt->beltMaterial->GetTextureOffset("_BaseMap").y; }

  TestWorld tw;
  scrScrapBarCreator* belt = nullptr;
  std::vector<GameObject*> slots;
};

TEST_F(ScrapBelt, MakesOneBarPerTickerAndKeepsTheRest) {
  belt->currentScrapPoint = 3.5f;
  tw.Step(0.45f);
  EXPECT_EQ(Bars().size(), 0u);  // the first ticker runs from the first frame
  tw.Step(0.1f);
  EXPECT_EQ(Bars().size(), 1u);
  tw.Step(0.5f);
  EXPECT_EQ(Bars().size(), 2u);
  tw.Step(0.5f);
  EXPECT_EQ(belt->itemCountOnBelt(), 3);
  EXPECT_FLOAT_EQ(belt->currentScrapPoint, 0.5f);
}

TEST_F(ScrapBelt, BarsAlternateBeltsAndRideThreeLegsOfAQuarterSecond) {
  belt->currentScrapPoint = 2;
  tw.Step(0.5f);
  while (Bars().empty()) tw.Frame();
  GameObject* first = Bars()[0];
  EXPECT_NEAR(first->transform().position().x, 0, 1e-4f);
  EXPECT_EQ(belt->beltIdTracker(), 1);
  tw.Step(0.7f);
  EXPECT_GT(first->transform().position().z, 2.5f);
  EXPECT_LT(first->transform().position().z, 3);
  EXPECT_FLOAT_EQ(first->transform().position().y, 0);
  tw.Step(0.1f);  // off the belt's end, hopping toward slot 0 (17 m away) at 1 m up
  EXPECT_GT(first->transform().position().z, 3);
  EXPECT_LT(first->transform().position().z, 3 + 17 * 0.1f);
  EXPECT_GT(first->transform().position().y, 0);
  while (Bars().size() < 2) tw.Frame();
  EXPECT_NEAR(Bars()[1]->transform().position().x, 10, 0.5f);
  EXPECT_EQ(belt->beltIdTracker(), 0);
}

TEST_F(ScrapBelt, BarsLandInSlotOrderAndReuseSlotZeroWhenFull) {
  belt->ticker = 0.1f;
  belt->currentScrapPoint = 4;
  tw.Step(1);
  float scrolling = Scroll();
  EXPECT_GT(scrolling, 0);
  tw.Step(2.4f);  // the first bar, made at 0.5 s, lands at 3.25 s
  EXPECT_TRUE(slots[0]->activeSelf());
  EXPECT_FALSE(slots[2]->activeSelf());
  tw.Step(1.0f);
  for (GameObject* s : slots) EXPECT_TRUE(s->activeSelf()) << s->name;
  EXPECT_EQ(belt->itemCountOnBelt(), 0);
  EXPECT_TRUE(Bars().empty());
  EXPECT_TRUE(belt->itemSlots()[2].isFull);
  EXPECT_EQ(belt->lastSelectedId, 2);
  float stopped = Scroll();
  tw.Step(1);
  EXPECT_FLOAT_EQ(Scroll(), stopped);  // no bar rides: the texture stands still
}

}  // namespace
}  // namespace mp::test
