// The level props: the character's end animations and sounds, the conveyor band carrying
// only gold, the rotator, the cursor hotspot and the cube-grid builder.
#include <gtest/gtest.h>

#include "game/Register.h"

#include <set>

#include "engine/fx/Device.h"
#include "engine/physics/physics.h"
#include "game/junk/scrJunk.h"
#include "game/props/CubeGrid.h"
#include "game/props/MouseManager.h"
#include "game/props/Rotate.h"
#include "game/props/conveyorBand.h"
#include "game/props/scrCubeLevelCreator.h"
#include "game/props/scrPlayer.h"
#include "support/LevelWorld.h"

namespace mp::test {
namespace {

// Ending a level must not depend on a character being there. The assertion on `scrPlayer::manager`
// confirms the precondition, so that a character in the level cannot make the test pass for the
// wrong reason.
TEST(PropsPlayer, LevelWithoutCharacterWinsAndLosesWithoutIt) {
  for (bool win : {true, false}) {
    LevelWorld lw(2);
    lw.Start();
    ASSERT_FALSE(scrPlayer::manager);
    win ? lw.gm().Win() : lw.gm().Lose();
    lw.Step(1);
    EXPECT_TRUE(lw.gm().isGameOver);
  }
}

// Checks the trigger that must be set and also the opposite one, so firing both at once would
// fail.
TEST(PropsPlayer, WinAndLoseFireTheirTriggers) {
  for (bool win : {true, false}) {
    LevelWorld lw(2);
    // Set before `Start`, so the character is there when the level starts; the test then reaches
    // it through `scrPlayer::manager`.
    lw.plan(0).extra = [](World& w) {
      GameObject& c = w.CreateObject("Character");
      auto& p = c.AddComponent<scrPlayer>();
      p.anim = &c.AddComponent<Animator>();
    };
    lw.Start();
    ASSERT_TRUE(scrPlayer::manager);
    Animator& anim = *scrPlayer::manager->anim;
    win ? lw.gm().Win() : lw.gm().Lose();
    EXPECT_TRUE(anim.GetTrigger(win ? "Win" : "Lose"));
    EXPECT_FALSE(anim.GetTrigger(win ? "Lose" : "Win"));
  }
}

// The list has two clips, so index 1 is the last valid one and 2 the first past the end. Exactly
// one shot after three calls shows that the bad indices neither play nor fall back to another
// clip.
TEST(PropsPlayer, PlaySoundEffectPlaysTheListedClipOnce) {
  TestWorld tw;
  GameObject& c = tw.world().CreateObject("Character");
  auto& p = c.AddComponent<scrPlayer>();
  p.speaker = &c.AddComponent<AudioSource>();
  p.soundEffects = {"step", "cheer"};
  p.PlaySoundEffect(1);
  p.PlaySoundEffect(2);   // past the list: nothing
  p.PlaySoundEffect(-1);  // nothing
  ASSERT_EQ(p.speaker->oneShots.size(), 1u);
  EXPECT_EQ(p.speaker->oneShots[0].clip, "cheer");
  EXPECT_FLOAT_EQ(p.speaker->oneShots[0].volumeScale, 1);
}

// Calls the contact hook directly with a hand-made contact, so no physics step adds movement of
// its own. One call must shift gold by speed times one fixed step, 2 * `fixedDeltaTime`, along x.
TEST(PropsConveyor, CarriesOnlyGoldAlongWorldX) {
  TestWorld tw;
  GameObject& band = tw.world().CreateObject("Band");
  band.transform().SetEulerAngles({0, 90, 0});  // the band's own facing does not matter
  auto& b = band.AddComponent<conveyorBand>();
  b.speed = 2;
  for (const char* tag : {"gold", "Junk", "Untagged"}) {
    SCOPED_TRACE(tag);
    GameObject& o = tw.world().CreateObject(tag);
    o.tag = tag;
    o.transform().SetPosition({1, 2, 3});
    Contact contact;
    contact.gameObject = &o;
    contact.tag = tag;
    b.OnContactStay(contact);
    float dx = std::string(tag) == "gold" ? 2 * tw.world().time.fixedDeltaTime : 0;
    EXPECT_NEAR(o.transform().position().x, 1 + dx, 1e-6f);
    // With the band turned 90 degrees about y, a move along its own x axis would show up in z, so
    // an unchanged z rules that out.
    EXPECT_FLOAT_EQ(o.transform().position().z, 3);
  }
}

// The same rule driven by real contacts. The band is 20 long, so the gold, starting at its middle,
// has 10 units ahead of it and cannot run off the end within the second simulated here.
TEST(PropsConveyor, GoldBodyRidesTheBandInThePhysicsWorld) {
  TestWorld tw;
  GameObject& band = tw.world().CreateObject("Band");
  band.AddComponent<BoxCollider>().size = {20, 1, 4};
  band.AddComponent<conveyorBand>().speed = 1;
  auto body = [&](const char* tag) {
    GameObject& o = tw.world().CreateObject(tag);
    o.tag = tag;
    o.transform().SetPosition({0, 1.0f, 0});
    o.AddComponent<BoxCollider>();
    o.AddComponent<Rigidbody>();
    return &o;
  };
  GameObject* gold = body("gold");
  GameObject* other = body("Junk");
  // Moved aside before the first step so that the two bodies do not start inside each other. At z
  // 1.5 it is still above the band, which reaches to z 2.
  other->transform().SetPosition({0, 1.0f, 1.5f});
  tw.Step(1);
  // Speed 1 for one second would give about 1; the bound of 0.5 leaves room for the body to settle
  // and pick up speed.
  EXPECT_GT(gold->transform().position().x, 0.5f);
  EXPECT_NEAR(other->transform().position().x, 0, 0.05f);
}

// The starting roll of 90 degrees about z makes local and world axes differ; without it, a turn
// about the wrong set would give the same result. The angle is 45 * 2 * 0.5 = 45 degrees.
TEST(PropsRotate, TurnsAboutItsOwnAxes) {
  TestWorld tw;
  GameObject& o = tw.world().CreateObject("Spinner");
  o.transform().SetEulerAngles({0, 0, 90});
  auto& r = o.AddComponent<Rotate>();
  r.eulerAngles = {0, 45, 0};
  r.speed = 2;
  tw.Step(0.5f);  // 45 degrees about the local y axis, which points along world -x
  // Multiplying the turn on the right applies it in the object's own axes; on the left it would be
  // a turn about world y.
  quat expected = EulerToQuat({0, 0, 90}) * EulerToQuat({0, 45, 0});
  // A quaternion and its negative stand for the same rotation, hence the absolute value of the dot
  // product.
  EXPECT_NEAR(std::fabs(glm::dot(o.transform().rotation(), expected)), 1, 1e-4f);
}

// The x figures are 0.4 of the width: 25.6 for 64 and 40 for 100. The y figures match a division
// by 6 with the remainder dropped: 64 gives 10, not 10.67, and 35 gives 5, not 5.83. Dividing as
// floats would move the hotspot.
TEST(PropsCursor, HotspotUsesAWholeNumberDivisionForY) {
  EXPECT_EQ(MouseManager::Hotspot(64, 64), vec2(25.6f, 10));
  EXPECT_EQ(MouseManager::Hotspot(100, 35), vec2(40, 5));
}

TEST(PropsCursor, MissingTextureLeavesTheCursorAndSaysSo) {
  TestWorld tw;
  GameObject& o = tw.world().CreateObject("Cursor");
  o.AddComponent<MouseManager>().cursorTexture = "../outside";
  tw.Frame();
  EXPECT_EQ(CursorState().setCount, 0);
  EXPECT_TRUE(tw.log().Contains("MouseManager on \"Cursor\": field \"cursorTexture\""));
}

// Gives the template the two components that tell a cube from its stand-still copy: the made cubes
// must keep the collider and `scrJunk`, and the hidden copies must have neither.
GameObject& CubeTemplate(World& w) {
  mp::game::RegisterGameTypes();  // Instantiate copies registered component types only
  GameObject& cube = w.CreatePrototype("Cube");
  cube.tag = "Junk";
  cube.AddComponent<BoxCollider>();
  cube.AddComponent<scrJunk>();
  return cube;
}

TEST(PropsCubes, OffsetTwoSizeThreeMakesTwentySevenCubesWithHiddenStandStills) {
  TestWorld tw;
  GameObject& creator = tw.world().CreateObject("Creator");
  // Away from the origin, so that cubes placed in world space rather than relative to the creator
  // would miss the expected cells.
  creator.transform().SetPosition({10, 0, 0});
  auto& c = creator.AddComponent<scrCubeLevelCreator>();
  c.cubeTemp = &CubeTemplate(tw.world());
  c.offset = 2;
  c.cubeSize = 3;
  EXPECT_EQ(c.CreateCubes(), 27);
  ASSERT_EQ(creator.transform().childCount(), 27);
  // Collects the cells as a set, which makes the check independent of creation order. 27 distinct
  // cells with each coordinate 0, 2 or 4 can only be the full 3 x 3 x 3 grid.
  std::set<std::tuple<int, int, int>> cells;
  for (Transform* t : creator.transform().children()) {
    vec3 p = t->position() - vec3(10, 0, 0);
    cells.insert({int(p.x), int(p.y), int(p.z)});
    EXPECT_TRUE(t->gameObject().activeSelf());
    EXPECT_TRUE(t->gameObject().GetComponent<scrJunk>());
    EXPECT_TRUE(t->gameObject().GetComponent<Collider>());
    ASSERT_EQ(t->childCount(), 1);
    // The copy sits at its cube's position but is inactive, and lacks the collider and `scrJunk`
    // that the cube carries.
    GameObject& still = t->GetChild(0)->gameObject();
    EXPECT_FALSE(still.activeSelf());
    EXPECT_FALSE(still.GetComponent<scrJunk>());
    EXPECT_FALSE(still.GetComponent<Collider>());
    EXPECT_EQ(still.transform().position(), t->position());
  }
  EXPECT_EQ(cells.size(), 27u);
  for (auto [x, y, z] : cells)
    for (int v : {x, y, z}) EXPECT_TRUE(v == 0 || v == 2 || v == 4) << v;
}

// A refusal has to return 0, leave the creator without children and log both the reason and "no
// cubes created". When both values are bad, as with -2 and -3, the message about `offset` is the
// one expected.
TEST(PropsCubes, RefusedValuesCreateNothing) {
  struct Case {
    int offset, size;
    const char* logged;
  } cases[] = {
      {0, 3, "field \"offset\" must be above 0, got 0"},
      {2, 0, "field \"cubeSize\" must be above 0, got 0"},
      {-2, -3, "field \"offset\" must be above 0"},
      // 30^3 cubes and their stand-still copies: 54,000 objects, beyond one scene's 50,000.
      {1, 30, "30 x 30 x 30 cubes of 2 objects each"},
      // offset * cubeSize is past the int range: refused, not wrapped to nothing.
      {65536, 65536, "more than the 50000 objects a scene may hold"},
      {1, 2000000000, "more than the 50000 objects a scene may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " x " << c.size);
    // A new world per case, so that a message logged for an earlier case cannot satisfy this one.
    TestWorld tw;
    GameObject& creator = tw.world().CreateObject("Creator");
    auto& creatorComponent = creator.AddComponent<scrCubeLevelCreator>();
    // The template is valid in every case, which leaves the two numbers as the reason for the
    // refusal.
    creatorComponent.cubeTemp = &CubeTemplate(tw.world());
    creatorComponent.offset = c.offset;
    creatorComponent.cubeSize = c.size;
    EXPECT_EQ(creatorComponent.CreateCubes(), 0);
    EXPECT_EQ(creator.transform().childCount(), 0);
    EXPECT_TRUE(tw.log().Contains(c.logged));
    EXPECT_TRUE(tw.log().Contains("no cubes created"));
  }
}

// Checks the limit without building anything: size cubed, times 2, times the objects in one copy,
// may reach 50,000 but not pass it. One cube of 25,000 objects gives exactly 50,000 and fits;
// 25,001 gives 50,002 and does not. The spacing does not enter the count, so the largest int as
// offset with size 2 still fits, at 16 objects.
TEST(PropsCubes, GridBoundIsTheScenesObjectLimit) {
  struct Case {
    int offset, size;
    int64_t objectsPerCopy;
    bool fits;
  } cases[] = {
      {1, 29, 1, true},      // 24,389 cubes, 48,778 objects
      {1, 30, 1, false},     // 54,000
      {1, 1, 25000, true},   // one cube of a 25,000-object template, twice
      {1, 1, 25001, false},  //
      {1, 2, 3126, false},   // 8 cubes of 6,252
      {1, 50001, 1, false},  // its cube would overflow 64 bits unchecked: still refused
      {2147483647, 2, 1, true},
  };
  // `Refusal` returns the reason as text, and an empty text means the grid is accepted.
  for (const Case& c : cases)
    EXPECT_EQ(cubes::Refusal(c.offset, c.size, c.objectsPerCopy).empty(), c.fits)
        << c.offset << " x " << c.size << " of " << c.objectsPerCopy;
}

// The stand-still copy looks like its cube: a template at scale 2 gives both world scale 2.
TEST(PropsCubes, StandStillCopyHasItsCubesWorldScale) {
  TestWorld tw;
  GameObject& creator = tw.world().CreateObject("Creator");
  auto& c = creator.AddComponent<scrCubeLevelCreator>();
  GameObject& cube = CubeTemplate(tw.world());
  cube.transform().SetLocalScale(vec3(2));
  c.cubeTemp = &cube;
  c.offset = 3;
  // Size 1 makes a single cube at the creator, so child 0 below is that cube.
  c.cubeSize = 1;
  ASSERT_EQ(c.CreateCubes(), 1);
  Transform& made = *creator.transform().GetChild(0);
  EXPECT_EQ(made.lossyScale(), vec3(2));
  // World scale multiplies down the hierarchy, so a copy that kept the template's local scale of 2
  // under its cube would show 4 here.
  EXPECT_EQ(made.GetChild(0)->lossyScale(), vec3(2));
}

}  // namespace
}  // namespace mp::test
