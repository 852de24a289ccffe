// The forklift and its pallet: the two carrying limits, one item per frame, the pallet's
// list rules, driving and lifting with their gas, the turn, the forks' preview and return,
// the items sliding into their places, and the level checks.
#include <gtest/gtest.h>

#include "app/InputScript.h"
#include "engine/Engine.h"
#include "engine/tween/tween.h"
#include "game/Register.h"
#include "game/forklift/ForkliftWorld.h"
#include "game/forklift/SnappingJoystick.h"
#include "support/AllocationCounter.h"

namespace mp::test {
namespace {

TEST(ForkliftLimits, CapacityOfPowerMinusPenaltyRefusesTheFourthWithFull) {
  ForkliftWorld f({.power = 10, .limitPenalty = 7});
  f.Play();
  for (int i = 0; i < 4; ++i) f.Enter(i);
  f.lw().Frames(3);
  EXPECT_EQ(f.Carried(), 3);
  EXPECT_EQ(f.fullText(), "");
  f.lw().Frame();
  EXPECT_EQ(f.Carried(), 3);
  EXPECT_EQ(f.fullText(), "FULL");
  EXPECT_TRUE(f.palet().IsListed(&f.junk(3)));
  EXPECT_FALSE(f.palet().IsTaken(&f.junk(3)));
  EXPECT_FALSE(f.junk(3).isHold());

  // The drop forgets the refused item: it is taken again only after leaving and re-entering.
  f.DriveIntoDropZone();
  EXPECT_EQ(f.fullText(), "");
  f.lw().Frames(3);
  EXPECT_EQ(f.Carried(), 0);
  f.Exit(3);
  f.Enter(3);
  f.lw().Frame();
  ASSERT_EQ(f.Carried(), 1);
  EXPECT_EQ(f.fork().carried()[0].get(), &f.junk(3));
}

TEST(ForkliftLimits, JunkLimitRefusesTheThirdSilently) {
  ForkliftWorld f({.power = 20, .junkLimit = 2});
  f.Play();
  for (int i = 0; i < 3; ++i) f.Enter(i);
  f.lw().Frames(5);
  EXPECT_EQ(f.Carried(), 2);
  EXPECT_EQ(f.fullText(), "");
  EXPECT_TRUE(f.palet().IsListed(&f.junk(2)));
}

TEST(ForkliftCollect, ItemsEnteringTogetherAreTakenOnePerFrameInOrder) {
  ForkliftWorld f;
  f.Play();
  for (int i : {2, 0, 1}) f.Enter(i);
  for (int frame = 1; frame <= 3; ++frame) {
    f.lw().Frame();
    EXPECT_EQ(f.Carried(), frame);
  }
  std::vector<scrJunk*> order;
  for (auto& r : f.fork().carried()) order.push_back(r.get());
  EXPECT_EQ(order, (std::vector<scrJunk*>{&f.junk(2), &f.junk(0), &f.junk(1)}));
  for (int i : {2, 0, 1}) {
    EXPECT_TRUE(f.junk(i).isHold());
    EXPECT_FALSE(f.junkCollider(i).enabled());
  }
  EXPECT_EQ(f.fork().itemCount(), 3);
}

TEST(ForkliftCollect, NothingIsTakenBeforePlayOrAfterGameOver) {
  ForkliftWorld f;
  f.Enter(0);
  f.lw().Frames(3);
  EXPECT_EQ(f.Carried(), 0);
  f.gm().isGameOver = true;
  f.Play();
  f.Enter(1);  // ignored by the pallet after game over
  f.lw().Frames(3);
  EXPECT_EQ(f.Carried(), 0);
  EXPECT_FALSE(f.palet().IsListed(&f.junk(1)));
}

TEST(ForkliftPalet, ListRules) {
  ForkliftWorld f;
  f.Play();
  // Twice entered: listed once. Another tag: ignored. Held junk: ignored.
  f.Enter(0);
  f.Enter(0);
  EXPECT_EQ(f.palet().junks.size(), 1u);
  f.junk(1).gameObject().tag = "Untagged";
  f.Enter(1);
  f.junk(2).isHold(true);
  f.Enter(2);
  EXPECT_EQ(f.palet().junks.size(), 1u);
  // An untaken item that leaves is forgotten.
  f.Exit(0);
  EXPECT_TRUE(f.palet().junks.empty());
}

TEST(ForkliftPalet, TakenItemThatLeavesTheVolumeStaysCarried) {
  ForkliftWorld f;
  f.Play();
  f.Enter(0);
  f.Enter(1);
  f.lw().Frame();
  f.junk(0).isHold(false);  // even a cleared hold does not let a taken item go
  f.Exit(0);
  f.junk(0).isHold(true);
  f.Exit(0);
  f.lw().Frame();
  EXPECT_EQ(f.Carried(), 2);
  ASSERT_EQ(f.palet().junks.size(), 2u);
  // The invariant: taken items are the first entries of junks, in the carried order.
  EXPECT_EQ(f.palet().junks[0].get(), &f.junk(0));
  EXPECT_EQ(f.palet().takedJunk[0].get(), &f.junk(0));
  EXPECT_EQ(f.palet().junks[1].get(), &f.junk(1));
}

TEST(ForkliftDrive, VerticalInputAloneLiftsWithoutGas) {
  ForkliftWorld f;
  f.Play();
  f.lw().Step(0.5f);  // the forks' return tween is over
  float gas = f.gm().currentGas;
  float height = f.lift().localPosition().y;
  f.stick().SetAxes(0, 1);
  f.lw().Frames(30);
  EXPECT_NEAR(f.lift().localPosition().y, height + 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(f.gm().currentGas, gas);
  EXPECT_FALSE(f.fork().spendsGas());
  f.stick().SetAxes(0, -1);
  f.lw().Frames(30);
  EXPECT_NEAR(f.lift().localPosition().y, height, 1e-3f);
  EXPECT_FLOAT_EQ(f.gm().currentGas, gas);
}

TEST(ForkliftDrive, LiftLimitsAreTestedBeforeTheMove) {
  ForkliftWorld f;  // limits 0 .. 2 (+ LengthScale 0 x 8), 1 m/s
  f.Play();
  f.lw().Step(0.5f);
  f.stick().SetAxes(0, 1);
  f.lw().Step(3);
  float top = f.lift().localPosition().y;
  EXPECT_GE(top, 2.0f);
  EXPECT_LT(top, 2.0f + 1.0f / 60 + 1e-4f);
  f.stick().SetAxes(0, -1);
  f.lw().Step(3);
  float bottom = f.lift().localPosition().y;
  EXPECT_LE(bottom, 0.0f);
  EXPECT_GT(bottom, -1.0f / 60 - 1e-4f);
}

TEST(ForkliftDrive, HorizontalInputAgainstAWallStillSpendsGas) {
  ForkliftWorld f;
  GameObject& wall = f.world().CreateObject("Wall");
  wall.transform().SetPosition({1.6f, 1, 0});
  wall.AddComponent<BoxCollider>().size = {1, 4, 4};
  f.Play();
  float gas = f.gm().currentGas;
  f.stick().SetAxes(1, 0);
  f.lw().Frames(60);
  EXPECT_LT(f.fork().transform().position().x, 1.2f);  // held back by the wall
  EXPECT_NEAR(f.gm().currentGas, gas - f.gm().gasSpendingSpeed * 1.0f, 1e-3f);
  EXPECT_TRUE(f.fork().spendsGas());
}

TEST(ForkliftDrive, DrivesAlongWorldXAndTurnsWithinTheTwoRotations) {
  ForkliftWorld f;
  f.Play();
  f.fork().rotationValue = 0.5f;
  f.stick().SetAxes(1, 0);
  f.lw().Frames(60);  // 2 per second: full right after 0.25 s, then held there
  EXPECT_FLOAT_EQ(f.fork().rotationValue, 1);
  EXPECT_NEAR(f.fork().transform().eulerAngles().y, 90, 1e-3f);
  EXPECT_NEAR(f.fork().transform().position().x, 3, 0.05f);
  EXPECT_NEAR(f.fork().transform().position().z, 0, 1e-3f);
  f.stick().SetAxes(-0.5f, 0);
  f.lw().Frames(120);
  EXPECT_FLOAT_EQ(f.fork().rotationValue, 0);
  EXPECT_NEAR(f.fork().transform().eulerAngles().y, 270, 1e-3f);
}

TEST(ForkliftDrive, HiddenStickHolderFreezesTheVehicle) {
  ForkliftWorld f;
  f.Play();
  f.Enter(0);
  f.world().FindPath("StickHolder")->SetActive(false);
  f.stick().SetAxes(1, 1);  // a hidden stick reads 0; the freeze holds either way
  f.lw().Frames(10);
  EXPECT_EQ(f.Carried(), 0);
  EXPECT_FLOAT_EQ(f.fork().transform().position().x, 0);
}

TEST(ForkliftForks, PreviewFollowsTheLengthUpgradeThenReturnsAtPlay) {
  ForkliftWorld f;
  f.gm().LengthScale = 0.25f;  // preview height 4
  f.lw().Step(3);
  EXPECT_NEAR(f.lift().localPosition().y, 4, 1e-3f);
  EXPECT_NEAR(f.lift().localPosition().z, 1, 1e-5f);
  f.Play();
  f.lw().Step(0.35f);
  EXPECT_NEAR(f.lift().localPosition().y, 0.5f, 1e-4f);
  // Once play began the copies stay fixed: the upper limit is 2 + 0.25 x 8.
  f.gm().LengthScale = 0;
  f.stick().SetAxes(0, 1);
  f.lw().Step(5);
  EXPECT_GE(f.lift().localPosition().y, 4.0f);
}

TEST(ForkliftPlaces, ItemsSlideIntoTheirPlacesAndRideWithThePallet) {
  ForkliftWorld f({.places = 2});
  f.Play();
  for (int i = 0; i < 3; ++i) f.Enter(i);
  vec3 third = f.item(2)->transform().position();
  f.lw().Step(3);
  Transform& places = f.palet().junkPositionParent->transform();
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(f.item(i)->transform().parent(), places.GetChild(i));
    EXPECT_NEAR(glm::length(f.item(i)->transform().localPosition()), 0, 1e-5f);
  }
  // More items than places: the one without a place stays where it was, carried.
  EXPECT_EQ(f.Carried(), 3);
  EXPECT_EQ(f.item(2)->transform().position(), third);
  EXPECT_EQ(f.item(2)->transform().parent(), nullptr);
}

TEST(ForkliftPlaces, ItemsSettleOntoTheirPlacesWithoutTheHeap) {
  ForkliftWorld f({.places = 3});
  f.Play();
  Transform& places = f.palet().junkPositionParent->transform();
  // The places were readied when the forklift started: each takes its item without growing.
  for (int i = 0; i < 3; ++i) {
    Transform& item = f.item(i)->transform();
    EXPECT_EQ(AllocationsIn([&] { item.SetParent(places.GetChild(i)); }), 0u) << i;
    item.SetParent(nullptr);
  }
}

TEST(ForkliftLevelCheck, EmptyMainPointsIsRefusedWhenTheLevelLoads) {
  ForkliftWorld f({.mainPoints = false});
  EXPECT_TRUE(f.lw().log().Contains(
      "scrForklift on \"Forklift\": field \"mainPoints\" is empty; the forklift is disabled"));
  EXPECT_FALSE(f.fork().enabled());
  f.Play();
  f.Enter(0);
  f.DriveIntoDropZone();  // a disabled forklift gets no trigger calls from the engine; safe anyway
  f.lw().Frames(3);
  EXPECT_EQ(f.Carried(), 0);
}

}  // namespace
}  // namespace mp::test

namespace mp::test {
namespace {

struct SnapCase {
  AxisOptions options;
  vec2 raw;
  vec2 snapped;  // horizontal, vertical
};

TEST(ForkliftJoystick, SnappingRules) {
  const float kNearUp = std::tan(glm::radians(20.0f));  // 20 degrees off straight up
  const float kOffUp = std::tan(glm::radians(25.0f));   // 25 degrees off straight up
  for (SnapCase c : {
           SnapCase{AxisOptions::Both, {0, 0}, {0, 0}},
           SnapCase{AxisOptions::Both, {kNearUp * 0.5f, 0.5f}, {0, 1}},
           SnapCase{AxisOptions::Both, {kOffUp * 0.5f, 0.5f}, {1, 1}},
           SnapCase{AxisOptions::Both, {-kNearUp * 0.5f, -0.5f}, {0, -1}},
           SnapCase{AxisOptions::Both, {-0.5f, kNearUp * 0.5f}, {-1, 0}},
           SnapCase{AxisOptions::Both, {0.5f, -kOffUp * 0.5f}, {1, -1}},
           SnapCase{AxisOptions::Horizontal, {0.05f, 0}, {1, 0}},
           SnapCase{AxisOptions::Vertical, {0, -0.05f}, {0, -1}},
       }) {
    SCOPED_TRACE(testing::Message() << c.raw.x << ", " << c.raw.y);
    EXPECT_EQ(SnappingJoystick::Snap(c.raw.x, 0, c.raw, c.options), c.snapped.x);
    EXPECT_EQ(SnappingJoystick::Snap(c.raw.y, 1, c.raw, c.options), c.snapped.y);
  }
}

TEST(ForkliftJoystick, SnappedStickReadsThroughTheAxes) {
  TestWorld tw;
  GameObject& o = tw.world().CreateObject("Stick");
  auto& stick = o.AddComponent<SnappingJoystick>();
  stick.snapX = stick.snapY = true;
  stick.SetAxes(0.1f, 0.9f);  // about 6 degrees off straight up
  EXPECT_EQ(stick.Horizontal(), 0);
  EXPECT_EQ(stick.Vertical(), 1);
}

// The game's stick is a Joystick: the Joystick's named operations are its own too, by every
// path that calls operations by name.
TEST(ForkliftJoystick, TakesTheJoysticksOperationsByName) {
  RegisterEngineTypes();
  game::RegisterGameTypes();
  TestWorld tw;
  auto& stick = tw.world().CreateObject("Stick").AddComponent<SnappingJoystick>();
  struct Case {
    const char* path;
    std::function<bool()> call;
  };
  const Case cases[] = {
      {"World::CallOperation", [&] { return World::CallOperation(stick, "Release"); }},
      {"input script",
       [&] {
         std::string error;
         auto events =
             app::ParseInputScript(R"([{"frame": 0, "call": "SnappingJoystick.Release"}])", error);
         app::InputPlayer player(std::move(*events));
         player.BeginFrame(tw.world(), 0);
         return player.failedCount() == 0;
       }},
      {"scene check of handler names",
       [&] {
         bool known = Types().Find<SnappingJoystick>()->HasOperation("Release");
         if (known) stick.PointerUp();
         return known;
       }},
  };
  for (const Case& c : cases) {
    stick.SetAxes(0, 1);
    EXPECT_TRUE(c.call()) << c.path;
    EXPECT_EQ(stick.Vertical(), 0) << c.path << ": Release lets the stick go";
  }
  EXPECT_FALSE(World::CallOperation(stick, "Whisper"));
}

}  // namespace
}  // namespace mp::test
