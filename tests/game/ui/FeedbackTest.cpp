// The game's answers that change no rule: per shredded item a burst, a "+$N" of the money it
// really earned, a pulse of the money label and a crunch; a wrecking-ball hit shakes the
// camera and knocks, scaled by the impact; a win throws confetti, cheers and names the next
// level. None of it draws from the World's random generator.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "game/crane/CraneLevel.h"
#include "game/common/MoneyText.h"
#include "game/ui/scrCanvasManager.h"
#include "game/ui/scrFeedback.h"

namespace mp::test {
namespace {

// The crane tests put an item on the magnet by hand, drop it, step time until it is swallowed, and
// read the answers from the world's texts, the money label and scrFeedback's counters. The
// controller is switched off, so the tests themselves decide when the magnet drops.
// scrFeedback::current is a static that can be empty until some feedback has been asked for, so it
// is checked before use. The knock and win tests build their own levels and call the triggering
// method directly.
class ShredFeedback : public ::testing::Test {
 protected:
  void SetUp() override {
    level.Start();
    level.controller().SetEnabled(false);
  }
  // Builds the state of an item already on the magnet without any physical catch: its flags, its
  // parent, its disabled collider and its entry in the magnet's junks must agree. dx keeps two
  // items apart.
  scrJunk& Caught(const std::string& name, float points, float dx) {
    scrJunk& j = level.Junk(name, level.point().position() + vec3(dx, 0, 0), 1);
    j.myPoint = points;
    j.isMagnetOn = true;
    j.isHold(true);
    j.transform().SetParent(&level.point(), true);
    j.collider()->SetEnabled(false);
    level.magnet().junks.push_back(&j);
    return j;
  }
  std::vector<std::string> EarningsTexts() {
    std::vector<std::string> texts;
    for (Text* t : level.world().FindObjectsOfType<Text>())
      if (t->gameObject().name == "EarningsText") texts.push_back(t->text);
    return texts;
  }
  int Crunches() {
    // No feedback object yet means that nothing has sounded, which counts as zero.
    if (!scrFeedback::current) return 0;
    AudioSource* speaker = scrFeedback::current->gameObject().GetComponent<AudioSource>();
    int n = 0;
    for (const auto& shot : speaker->oneShots) n += shot.clip == "crunch";
    return n;
  }
  CraneLevel level;
};

TEST_F(ShredFeedback, EachSwallowedItemAnswersWithItsRealEarnings) {
  // None of the three factors is 1, so leaving any of them out would change the amounts shown.
  level.gm().gainingMoneyMultiplier = 10;
  level.gm().gainingMoneyMultiplierBonus = 2;
  level.gm().moneyMultiplier = 1.5f;
  Caught("A", 10, -1);
  Caught("B", 4, 1);
  level.magnet().Drop();
  // The items are swallowed between 1.3 s and 1.45 s after the drop. The two steps stand on either
  // side of that moment.
  level.Step(1.3f);
  EXPECT_TRUE(EarningsTexts().empty()) << "nothing before the items are swallowed";
  level.Step(0.15f);
  ASSERT_TRUE(scrFeedback::current);
  EXPECT_EQ(scrFeedback::current->bursts, 2);
  // 10 points x 0.5 x 10 x 1.5 x 2 = 150 money; 4 points = 60.
  std::vector<std::string> texts = EarningsTexts();
  // The order in which the world lists its texts is not part of the rule. Sorted as strings, the
  // 150 comes before the 60, since '1' is less than '6'.
  std::sort(texts.begin(), texts.end());
  EXPECT_EQ(texts, (std::vector<std::string>{"+" + MoneyText(150), "+" + MoneyText(60)}));
  EXPECT_EQ(Crunches(), 2);
  level.Step(1.2f);
  EXPECT_TRUE(EarningsTexts().empty()) << "the texts fade and go";
}

TEST_F(ShredFeedback, TheMoneyLabelPulsesAndComesBackToItsSize) {
  Transform& label = level.lw().hud().moneyDisplayer->transform();
  // A size other than 1 shows that the pulse returns to the label's own scale and not to a fixed
  // one.
  label.SetLocalScale(vec3(0.8f));
  Caught("A", 10, 0);
  level.magnet().Drop();
  level.Step(1.45f);
  EXPECT_GT(label.localScale().x, 0.8f) << "a pulse is running";
  level.Step(0.5f);
  EXPECT_NEAR(label.localScale().x, 0.8f, 1e-4f);
}

TEST_F(ShredFeedback, NothingAnswersAfterTheLevelIsOver) {
  Caught("A", 10, 0);
  level.magnet().Drop();
  // Set after the drop, so the item is already on its way when the level ends.
  level.gm().isGameOver = true;  // GetPoint ignores the item: it earned nothing
  level.Step(2);
  EXPECT_TRUE(EarningsTexts().empty());
  EXPECT_TRUE(!scrFeedback::current || scrFeedback::current->bursts == 0);
}

TEST_F(ShredFeedback, DrawsNothingFromTheRandomGenerator) {
  // Two identical worlds, one with feedback played in between: the same next number.
  Caught("A", 10, 0);
  level.magnet().Drop();
  level.Step(1.5f);
  // These two calls are made in this world only, so a random number drawn by either would shift
  // the sequence compared at the end.
  scrFeedback::Get(level.world()).Knock(8);
  scrFeedback::Get(level.world()).Celebrate();
  level.Step(0.5f);
  CraneLevel other;
  other.Start();
  other.controller().SetEnabled(false);
  scrJunk& b = other.Junk("A", other.point().position(), 1);
  b.myPoint = 10;
  b.isMagnetOn = true;
  b.isHold(true);
  b.transform().SetParent(&other.point(), true);
  other.magnet().junks.push_back(&b);
  scrFeedback::current = {};  // the other world makes its own
  other.magnet().Drop();
  // The same 2 s as the first world's 1.5 and 0.5, so both generators are compared after equal
  // time.
  other.Step(2.0f);
  // With about a billion possible values, two generators in different states would hardly agree by
  // chance.
  EXPECT_EQ(level.world().random.Range(0, 1 << 30), other.world().random.Range(0, 1 << 30));
}

TEST(KnockFeedback, StrengthFollowsTheImpact) {
  struct Case {
    float impact, strength;
  };
  // The strength is the impact divided by 12, held between 0.15 and 1: 6 gives 0.5, 1 would give
  // 0.083 and is lifted to 0.15, and 40 is cut to 1. Negative and NaN impacts end at the lower
  // bound.
  for (Case c : {Case{0, 0.15f}, Case{-3, 0.15f}, Case{1, 0.15f}, Case{6, 0.5f}, Case{12, 1},
                 Case{40, 1}, Case{std::nanf(""), 0.15f}})
    EXPECT_FLOAT_EQ(scrFeedback::KnockStrength(c.impact), c.strength) << c.impact;
}

TEST(KnockFeedback, AWreckingBallHitShakesTheCameraAndKnocks) {
  CraneLevel level;
  level.lw().plan(0).setUp = [](scrGameManager& g) { g.isWreckingBall = true; };
  level.Start();
  scrMagnet& ball = level.magnet();
  scrJunk& a = level.Junk("A", ball.transform().position() + vec3(2, 0, 0), 1, true);
  level.Frame();
  Transform& camera = level.lw().camera();
  // A copy of the rotation before the hit, against which the shake and its end are measured.
  quat rest = camera.rotation();
  Contact c;
  c.collider = a.collider();
  c.gameObject = &a.gameObject();
  c.tag = "Junk";
  // The contact is made by hand so that the impact is exactly 9, which gives a strength of 9 / 12
  // = 0.75.
  c.relativeVelocity = vec3(0, 0, 9);
  ball.OnContactEnter(c);
  ASSERT_TRUE(scrFeedback::current);
  EXPECT_EQ(scrFeedback::current->knocks, 1);
  EXPECT_FLOAT_EQ(scrFeedback::current->lastKnockStrength, 0.75f);
  AudioSource* speaker = scrFeedback::current->gameObject().GetComponent<AudioSource>();
  ASSERT_FALSE(speaker->oneShots.empty());
  EXPECT_EQ(speaker->oneShots.back().clip, "knock");
  // The volume has a floor of 0.35 and grows with the strength; here it is 0.8375.
  EXPECT_NEAR(speaker->oneShots.back().volumeScale, 0.35f + 0.65f * 0.75f, 1e-5f);
  level.Step(0.1f);
  // Multiplying by the inverse of the resting rotation leaves only the difference, whose angle is
  // 0 when the camera is at rest.
  EXPECT_GT(glm::angle(camera.rotation() * glm::inverse(rest)), 1e-4f) << "shaking";
  level.Step(0.3f);
  EXPECT_LT(glm::angle(camera.rotation() * glm::inverse(rest)), 1e-4f) << "back where it was";
}

TEST(WinFeedback, AWinThrowsConfettiOverThePanelAndCheers) {
  LevelWorld lw;
  lw.Start(3);
  lw.gm().Win();
  ASSERT_TRUE(scrFeedback::current);
  EXPECT_EQ(scrFeedback::current->celebrations, 1);
  Transform& panel = lw.hud().winPanel->transform();
  int confetti = 0;
  for (Transform* child : panel.children()) confetti += child->gameObject().name == "Confetti";
  EXPECT_GT(confetti, 0);
  // Later children are drawn on top, so the confetti must come last to be seen over the panel.
  EXPECT_EQ(panel.children().back()->gameObject().name, "Confetti") << "drawn over the panel";
  AudioSource* speaker = scrFeedback::current->gameObject().GetComponent<AudioSource>();
  ASSERT_FALSE(speaker->oneShots.empty());
  EXPECT_EQ(speaker->oneShots.back().clip, "cheer");
  lw.Step(3.5f);
  confetti = 0;
  for (Transform* child : panel.children()) confetti += child->gameObject().name == "Confetti";
  EXPECT_EQ(confetti, 0) << "the confetti is gone after its fall";
}

TEST(WinFeedback, ALossKeepsItsPanelWithoutCelebration) {
  LevelWorld lw;
  lw.Start(3);
  lw.gm().LoseButton();
  lw.Step(1);
  // Either no feedback object was made or it never celebrated; both are right for a loss.
  EXPECT_TRUE(!scrFeedback::current || scrFeedback::current->celebrations == 0);
}

}  // namespace
}  // namespace mp::test
