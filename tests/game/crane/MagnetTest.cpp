// The magnet: admission against the weight limit, the exit rule, the pull law, catching and
// the rows of held items, the full notice and the arrival buzz; the wrecking ball's knock.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/fx/Device.h"
#include "game/crane/CraneLevel.h"
#include "game/ui/scrCanvasManager.h"

namespace mp::test {
namespace {

// Frames of exactly one physics step; the crane is switched off so nothing drops the load.
class MagnetHold : public ::testing::Test {
 protected:
  void SetUp() override {
    level.Start();
    level.controller().SetEnabled(false);
    level.magnet().itemWeightLimit = 5;
  }
  // The magnet point hangs 1 m below the centre of the trigger, so this spot is 3.5 m from the
  // centre and inside its 4 m radius. Small sideways offsets stay inside too.
  vec3 Inside(float x = 0) { return level.point().position() + vec3(x, -2.5f, 0); }
  std::string Full() { return level.lw().hud().fullTextDisplayer->text; }
  CraneLevel level{0.02f};
};

TEST(MagnetAdmission, AdmitsAgainstTheWeightLimit) {
  struct Case {
    std::vector<float> weights;
    std::vector<bool> pulled;
  };
  // A load that exactly meets the limit is taken, and 6 alone is refused. Of two items weighing 3,
  // each would fit by itself but both together make 6, so just one is pulled.
  for (const Case& k : {Case{{6}, {false}}, Case{{5}, {true}}, Case{{3, 3}, {true, false}}}) {
    CraneLevel fresh{0.02f};
    fresh.Start();
    fresh.controller().SetEnabled(false);
    std::vector<scrJunk*> items;
    for (size_t i = 0; i < k.weights.size(); ++i)
      items.push_back(&fresh.Junk("J" + std::to_string(i),
                                  fresh.point().position() + vec3(float(i) * 0.5f, -2.5f, 0),
                                  k.weights[i]));
    fresh.Frames(3);
    // Arrival order follows the trigger's report; count the pulled ones.
    long pulled =
        std::count_if(items.begin(), items.end(), [](scrJunk* j) { return j->isMagnetOn; });
    EXPECT_EQ(pulled, std::count(k.pulled.begin(), k.pulled.end(), true)) << k.weights[0];
    if (k.weights[0] == 6) {
      // An item too heavy on its own is not even listed, whereas the second of the pair below is
      // listed and waits unpulled.
      EXPECT_TRUE(fresh.magnet().junks.empty());
    }
    if (k.weights.size() == 2) {
      // Blanking the text first makes the next frame write it again. The held weight is 3 at most,
      // not yet within one unit of the limit, so the notice comes from the waiting item that does
      // not fit.
      fresh.lw().hud().fullTextDisplayer->SetText("");
      fresh.Frame();
      EXPECT_EQ(fresh.lw().hud().fullTextDisplayer->text, "FULL");
      EXPECT_EQ(fresh.magnet().junks.size(), 2u);
    }
  }
}

// With a limit of 5 the notice appears at 4, since 4 + 1 reaches it; 3.5 + 1 = 4.5 does not. The
// text is blanked before each frame so that an earlier notice cannot count.
TEST_F(MagnetHold, ShowsTheFullNoticeOneUnitBeforeTheLimit) {
  level.magnet().currentItemWeight = 4;
  level.lw().hud().fullTextDisplayer->SetText("");
  level.Frame();
  EXPECT_EQ(Full(), "FULL");
  level.magnet().currentItemWeight = 3.5f;
  level.lw().hud().fullTextDisplayer->SetText("");
  level.Frame();
  EXPECT_EQ(Full(), "");
}

TEST_F(MagnetHold, TheEndPanelsStandWithoutTheFullNotice) {
  for (bool win : {true, false}) {
    // Each ending gets its own level, because a level that has been won cannot then be used to
    // test losing.
    CraneLevel fresh{0.02f};
    fresh.Start();
    fresh.controller().SetEnabled(false);
    fresh.magnet().itemWeightLimit = 5;
    fresh.magnet().currentItemWeight = 4;  // a full load still hanging
    fresh.Frame();
    Text& full = *fresh.lw().hud().fullTextDisplayer;
    // The notice has to be up before the end, otherwise the blank text checked later would prove
    // nothing.
    ASSERT_EQ(full.text, "FULL");
    if (win)
      fresh.lw().gm().Win();
    else
      fresh.lw().gm().Lose();
    fresh.lw().Step(1);
    EXPECT_EQ(full.text, "") << (win ? "win" : "lose");
  }
}

TEST_F(MagnetHold, BuzzesOnceForTheFirstItemOfALoad) {
  // The device counter is shared between tests, so only its change is compared.
  int before = Vibration().count;
  level.Junk("A", Inside());
  level.Junk("B", Inside(0.5f));
  level.Frames(2);
  EXPECT_EQ(Vibration().count, before + 1);
  EXPECT_EQ(Vibration().lastMilliseconds, 200);
}

// With a step of 0.02 s the fraction stays between 0.1 and 0.4: powers 5 and 10 both give the
// lower bound, 210 gives the upper, and 60 falls between at 0.208.
TEST(MagnetPullLaw, FractionOfTheRemainingDistanceIsClamped) {
  CraneLevel level{0.02f};
  level.Start();
  scrMagnet& m = level.magnet();
  struct Case {
    float power, weight, d, expected;
  };
  for (Case k :
       {Case{10, 1, 5, 0.1f}, Case{210, 1, 5, 0.4f}, Case{60, 1, 5, 0.208f}, Case{5, 1, 5, 0.1f}}) {
    m.power = k.power;
    EXPECT_NEAR(m.PullFraction(k.weight, k.d, 0.02f), k.expected, 1e-5f) << k.power;
  }
}

TEST_F(MagnetHold, PullsTenPercentPerStepWithAWeakMagnet) {
  level.magnet().power = 10;
  // The item lies 4 m down and 4 m back from the trigger's centre, about 5.7 m away, which the
  // usual radius of 4 would miss.
  level.magnet().gameObject().GetComponent<SphereCollider>()->radius = 8;
  scrJunk& j = level.Junk("J", level.point().position() + vec3(0, -3, -4));  // 5 m away
  level.Frame();                                                             // enters the volume
  // Measured after the entering frame, so that exactly one pull step lies between the two
  // distances; at the lowest fraction of 0.1 it leaves nine tenths.
  float d0 = glm::distance(j.transform().position(), level.point().position());
  level.Frame();
  float d1 = glm::distance(j.transform().position(), level.point().position());
  EXPECT_NEAR(d1, d0 * 0.9f, 1e-3f);
  EXPECT_TRUE(j.isMagnetOn);
}

// Three items starting at the same spot end up in rows 2 m apart, two in the first row and the
// third in the next, so the sorted distances are 2, 2 and 4.
TEST_F(MagnetHold, CaughtItemsSettleInRowsAlongTheReferenceForward) {
  std::vector<scrJunk*> items;
  for (int i = 0; i < 3; ++i) {
    scrJunk& j = level.Junk("J" + std::to_string(i), level.point().position() + vec3(0, -0.5f, 0));
    items.push_back(&j);
  }
  // Ten seconds give all three time to be pulled in, caught and settled before positions are
  // compared.
  level.Step(10);
  vec3 forward = level.magnet().referancePoint()->forward();
  // Catch order follows the trigger's report, so compare the sorted distances.
  std::vector<float> out;
  for (scrJunk* j : items) {
    EXPECT_TRUE(j->isHold());
    EXPECT_FALSE(j->collider()->enabled());
    out.push_back(glm::dot(j->transform().position() - level.point().position(), forward));
  }
  std::sort(out.begin(), out.end());
  EXPECT_NEAR(out[0], 2, 1e-2f);
  EXPECT_NEAR(out[1], 2, 1e-2f);
  EXPECT_NEAR(out[2], 4, 1e-2f);
  EXPECT_FLOAT_EQ(level.magnet().currentItemWeight, 3);
  EXPECT_EQ(level.magnet().referancePoint()->gameObject().name, "Referance Point");
}

TEST_F(MagnetHold, ExitForgetsOnlyItemsNeverPulled) {
  level.magnet().itemWeightLimit = 2;
  scrJunk& pulled = level.Junk("Pulled", level.point().position() + vec3(0, -3.5f, 0), 1);
  level.magnet().power = 7;  // slowest pull
  level.Frames(2);
  ASSERT_TRUE(pulled.isMagnetOn);
  // Moving the item far away makes it leave the trigger volume. It stays listed because its pull
  // had already begun.
  pulled.transform().SetPosition(vec3(100, 0, 0));
  level.Frame();
  EXPECT_EQ(level.magnet().junks.size(), 1u);

  // Admitted (0 + 1.5 <= 2) but left lying while the pulled item counts this step.
  scrJunk& lying = level.Junk("Lying", Inside(1), 1.5f);
  level.Frames(2);
  ASSERT_EQ(level.magnet().junks.size(), 2u);
  EXPECT_FALSE(lying.isMagnetOn);
  // This item leaves without ever having been pulled, so it is forgotten and just the first one
  // remains listed.
  lying.transform().SetPosition(vec3(-100, 0, 0));
  level.Frames(2);
  EXPECT_EQ(level.magnet().junks.size(), 1u);
}

TEST(WreckingBallKnock, KnocksEachItemOnceAndKeepsARunningStopTimer) {
  CraneLevel level{1.0f / 60};
  // Set in the plan, ahead of Start(), so that the level comes up with a wrecking ball instead of
  // a magnet.
  level.lw().plan(0).setUp = [](scrGameManager& g) { g.isWreckingBall = true; };
  level.Start();
  scrMagnet& ball = level.magnet();
  ball.wreckingBallPower = 5;
  scrJunk& a = level.Junk("A", ball.transform().position() + vec3(2, 0, 0), 1, true);
  scrJunk& b = level.Junk("B", ball.transform().position() + vec3(-2, 0, 0), 1, true);
  a.myPoint = 7;
  b.myPoint = 11;
  level.Frame();
  // Hands the ball a contact directly instead of waiting for a collision, which lets the test
  // choose the moment and order of each hit.
  auto touch = [&](scrJunk& j) {
    Contact c;
    c.collider = j.collider();
    c.gameObject = &j.gameObject();
    c.tag = "Junk";
    ball.OnContactEnter(c);
  };
  float points = level.gm().currentPoint;
  touch(a);
  EXPECT_FLOAT_EQ(level.controller().wreckStopTimer, 0.5f);
  // 0.3 s of the half second pass before the next hits. Neither the new item nor the repeated one
  // may restart the timer, so about 0.2 s must remain instead of 0.5.
  level.Step(0.3f);
  touch(b);
  touch(a);
  EXPECT_NEAR(level.controller().wreckStopTimer, 0.2f, 0.02f);
  EXPECT_TRUE(a.IsKnocked());
  EXPECT_TRUE(b.IsKnocked());
  level.Step(3.5f);
  // 7 + 11 = 18; counting the second hit on A would have made it 25.
  EXPECT_FLOAT_EQ(level.gm().currentPoint, points + 18);
  EXPECT_FLOAT_EQ(a.transform().localScale().x, 0);
  // The wrecking ball knocks items away and does not collect them, so its list stays empty.
  EXPECT_TRUE(ball.junks.empty());
}

}  // namespace
}  // namespace mp::test
