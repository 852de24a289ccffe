// The timeline's action components and the typing sequence: scrTimer, scrSlider,
// scrMoveWithWaypoints and ChangeString, with their edge cases.
#include <gtest/gtest.h>

#include <cmath>

#include "game/flow/scrMoveWithWaypoints.h"
#include "game/flow/scrSlider.h"
#include "game/flow/scrTimer.h"
#include "support/LevelWorld.h"

namespace mp::test {
namespace {

// A running level (so the game manager exists to own typing sequences) and a label.
struct TypingScene {
  LevelWorld lw;
  Text* label = nullptr;
  TypingScene() {
    // The level runs before the label is made, because the typing sequences are started on the
    // game manager that the running level provides.
    lw.Start(3);
    label = &lw.world().CreateObject("Label").AddComponent<Text>();
    label->text = "before";
  }
  // The label's text at the end of every frame for `seconds`, with the game time.
  std::vector<std::pair<double, std::string>> Record(float seconds) {
    std::vector<std::pair<double, std::string>> out;
    // The quotient is rounded rather than truncated, so a float result just under a whole number
    // does not cost a frame: 4.2 s at 60 frames a second is 252 frames.
    for (int i = 0; i < int(std::lround(seconds / lw.tw().dt())); ++i) {
      lw.Frame();
      out.push_back({lw.world().time.time, label->text});
    }
    return out;
  }
};

// The first game time (after `from`) at which the label showed `text`.
double FirstShown(const std::vector<std::pair<double, std::string>>& frames,
                  const std::string& text) {
  // The whole text has to match, so "A" is not found in a frame that already shows "AB".
  for (auto& [t, s] : frames)
    if (s == text) return t;
  // Game time does not go below zero, so -1 for a text that never appeared makes the callers'
  // EXPECT_NEAR fail instead of passing by chance.
  return -1;
}

// The wait between letters is the duration divided by the number of characters, here 3 s / 3 = 1
// s. The first letter comes after the first wait, and one more wait follows the last letter, which
// puts the end at 4 s.
TEST(Typing, ThreeLettersOverThreeSecondsOneEverySecond) {
  TypingScene s;
  double start = s.lw.world().time.time;
  SequenceHandle h = StartSequence(s.lw.gm(), s.lw.gm().ChangeStringEnumarator(s.label, "ABC", 3));
  // No frame has run yet, so StartSequence itself must carry the sequence up to its first wait.
  EXPECT_EQ(s.label->text, "") << "emptied at once";
  auto frames = s.Record(4.2f);
  // The tolerance of 0.02 s is a little more than one frame (1/60 s, about 0.017), since a wait
  // can only end on a frame.
  EXPECT_NEAR(FirstShown(frames, "A") - start, 1, 0.02);
  EXPECT_NEAR(FirstShown(frames, "AB") - start, 2, 0.02);
  EXPECT_NEAR(FirstShown(frames, "ABC") - start, 3, 0.02);
  EXPECT_EQ(frames.back().second, "ABC");
  EXPECT_FALSE(SequenceSystem().IsRunning(h)) << "ended one step after the full text (4 s)";
}

// The two steps bracket the end: at 3.9 s the closing wait is still running, at 4.1 s it is over.
TEST(Typing, SequenceEndsAtFourSecondsNotBefore) {
  TypingScene s;
  SequenceHandle h = StartSequence(s.lw.gm(), s.lw.gm().ChangeStringEnumarator(s.label, "ABC", 3));
  s.lw.Step(3.9f);
  EXPECT_TRUE(SequenceSystem().IsRunning(h));
  s.lw.Step(0.2f);
  EXPECT_FALSE(SequenceSystem().IsRunning(h));
}

TEST(Typing, EmptyTextEmptiesTheLabelAndEnds) {
  // With no characters the step would be 1 / 0, which is infinite, or 0 / 0, which is NaN. Both
  // speeds must end inside StartSequence, as no frame runs before the checks.
  for (float speed : {1.0f, 0.0f}) {
    TypingScene s;
    SequenceHandle h =
        StartSequence(s.lw.gm(), s.lw.gm().ChangeStringEnumarator(s.label, "", speed));
    EXPECT_EQ(s.label->text, "");
    EXPECT_FALSE(SequenceSystem().IsRunning(h)) << "no endless step of speed / 0";
  }
}

TEST(Typing, ZeroNegativeOrNaNDurationTypesOneCharacterPerFrame) {
  // Divided by the two characters these give steps of 0, -1, NaN and infinity. None is a usable
  // wait, and an infinite one would never end, so each letter has to come on the next frame
  // instead.
  for (float speed : {0.0f, -2.0f, NAN, INFINITY}) {
    TypingScene s;
    SequenceHandle h =
        StartSequence(s.lw.gm(), s.lw.gm().ChangeStringEnumarator(s.label, "AB", speed));
    // Two frames for the letters and one for the closing step fit into four.
    s.lw.Frames(4);
    EXPECT_EQ(s.label->text, "AB") << speed;
    EXPECT_FALSE(SequenceSystem().IsRunning(h)) << speed;
  }
}

// The text is five bytes but three characters, so the step is 0.3 / 3 = 0.1 s and half a second
// covers the whole typing.
TEST(Typing, MultiByteCharactersAreNeverSplit) {
  TypingScene s;
  s.lw.gm().ChangeString(s.label, "\xC3\xA9t\xC3\xA9", 0.3f);  // "été"
  auto frames = s.Record(0.5f);
  std::vector<std::string> shown;
  // Runs of equal frames collapse to one entry, leaving the sequence of distinct texts. A
  // character cut in half would appear here as an extra entry ending in a lone \xC3.
  for (auto& [t, text] : frames)
    if (shown.empty() || shown.back() != text) shown.push_back(text);
  EXPECT_EQ(shown, (std::vector<std::string>{"", "\xC3\xA9", "\xC3\xA9t", "\xC3\xA9t\xC3\xA9"}));
}

TEST(Typing, NoLabelDoesNothingAndTwoTypingsRunSideBySide) {
  TypingScene s;
  // The level may have sequences of its own running, so the checks compare with this count and not
  // with zero.
  size_t before = SequenceSystem().runningCount();
  s.lw.gm().ChangeString(nullptr, "X", 1);
  EXPECT_EQ(SequenceSystem().runningCount(), before);
  s.lw.gm().ChangeString(s.label, "AAAA", 4);
  // A second typing on the same label does not replace the first. The steps are 4 / 4 = 1 s and 4
  // / 2 = 2 s, so both are still waiting when they are counted.
  s.lw.gm().ChangeString(s.label, "BB", 4);
  EXPECT_EQ(SequenceSystem().runningCount(), before + 2);
}

TEST(Typing, LabelDestroyedMidwayEndsTheTyping) {
  TypingScene s;
  // The step is 2 / 4 = 0.5 s, so the label dies with one letter typed. Left alone, the typing
  // would last 2.5 s; the check comes at 1.6 s, so only an early end can satisfy it.
  SequenceHandle h = StartSequence(s.lw.gm(), s.lw.gm().ChangeStringEnumarator(s.label, "ABCD", 2));
  s.lw.Step(0.6f);
  s.lw.world().Destroy(s.label->gameObject());
  s.lw.Step(1);
  EXPECT_FALSE(SequenceSystem().IsRunning(h));
}

// ------------------------------------------------------------ scrTimer

struct TimerScene {
  TestWorld tw;
  GameObject* obj;
  scrTimer* timer;
  Text* text;
  explicit TimerScene(bool withText = true) {
    obj = &tw.world().CreateObject("Clock");
    // The label is added before the timer, so it is already on the object when scrTimer arrives.
    // Without one, text stays null and a test must not read through it.
    text = withText ? &obj->AddComponent<Text>() : nullptr;
    timer = &obj->AddComponent<scrTimer>();
  }
};

TEST(Timer, CountingDownFromTenShowsNineAtOnceAndFinishesAfterReachingZero) {
  TimerScene s;
  // This counts down from 10 to 0, and the last argument keeps the object when the timer finishes.
  // After one frame the value is about 9.98, and the label shows its whole part, 9.
  s.timer->Setup(false, 0, 10, false);
  s.tw.Frame();
  EXPECT_EQ(s.text->text, "9");
  // Run until the value reaches 0 or below: that frame shows 0, the next one finishes.
  int frames = 1;
  // Ten seconds take about 600 frames; the limit of 1000 stops the loop if the timer never gets
  // there.
  while (s.timer->currentValue > 0 && frames < 1000) {
    s.tw.Frame();
    ++frames;
    if (s.timer->currentValue > 0 && s.timer->currentValue < 1) {
      EXPECT_EQ(s.text->text, "0");
    }
  }
  // The last step may land slightly below zero, and the label must still read "0", not a negative
  // number.
  EXPECT_EQ(s.text->text, "0");
  // Reaching the end and finishing are separate frames: the final value is shown first, and
  // isFinished is set by the following update.
  EXPECT_FALSE(s.timer->isFinished);
  s.tw.Frame();
  EXPECT_TRUE(s.timer->isFinished);
  EXPECT_NEAR(frames * s.tw.dt(), 10, 0.02);
}

TEST(Timer, CountingUpToFiveShowsFiveThenFinishesOnTheNextFrame) {
  TimerScene s;
  s.timer->Setup(true, 5, 0, false);
  while (s.timer->currentValue < 5) s.tw.Frame();
  EXPECT_EQ(s.text->text, "5");
  EXPECT_FALSE(s.timer->isFinished);
  s.tw.Frame();
  EXPECT_TRUE(s.timer->isFinished);
  // Exact comparison of floats is right here, because a finished timer must not write the value
  // again at all.
  float value = s.timer->currentValue;
  s.tw.Frames(10);
  EXPECT_EQ(s.timer->currentValue, value) << "a finished timer is inert";
}

TEST(Timer, DestroysItsObjectWhenAskedAndRunsOnlyAfterSetup) {
  TimerScene s;
  s.tw.Frames(5);
  EXPECT_EQ(s.text->text, "") << "not started";
  s.timer->Setup(false, 0, 0.5f, true);
  // The Ref turns empty when the object is destroyed, while the raw pointer in the scene would
  // dangle.
  Ref<GameObject> obj = s.obj;
  s.tw.Step(0.6f);
  s.tw.Frame();
  EXPECT_FALSE(obj);
}

TEST(Timer, WithoutALabelItStillCountsAndFinishes) {
  TimerScene s(false);
  s.timer->Setup(true, 0.5f, 0, false);
  s.tw.Step(0.6f);
  EXPECT_TRUE(s.timer->isFinished);
  EXPECT_TRUE(s.tw.log().Contains("scrTimer on \"Clock\": no Text"));
}

// ------------------------------------------------------------ scrSlider

TEST(SliderAction, ReachesTheTargetAndMayPassItByOneStep) {
  TestWorld tw;
  GameObject& o = tw.world().CreateObject("Bar");
  Slider& bar = o.AddComponent<Slider>();
  bar.SetMaxValue(2);  // room to see the overshoot
  scrSlider& s = o.AddComponent<scrSlider>();
  // The target is 1 and the speed 1. At this speed the bar moves 2 units a second, so it covers
  // the distance from 0 in half a second, well inside the 120 frames of the loop.
  s.Setup(1, 1, false);
  double reachedAt = -1;
  for (int i = 0; i < 120 && !s.isFinished; ++i) {
    tw.Frame();
    if (reachedAt < 0 && s.currentValue >= 1) reachedAt = tw.world().time.time;
  }
  EXPECT_NEAR(reachedAt, 0.5, 0.02);
  EXPECT_TRUE(s.isFinished);
  EXPECT_GE(bar.value, 1.0f);
  // One frame moves the bar by 2 * dt, about 0.033, which is the most it can pass the target by;
  // the 1e-6 absorbs float rounding.
  EXPECT_LE(bar.value, 1.0f + 2 * tw.dt() + 1e-6f);
  EXPECT_EQ(bar.value, s.currentValue) << "the overshoot is given to the slider";
}

TEST(SliderAction, MovesDownWhenStartingAboveAndRefreshRestartsFromThePresentValue) {
  TestWorld tw;
  GameObject& o = tw.world().CreateObject("Bar");
  Slider& bar = o.AddComponent<Slider>();
  bar.SetValue(1);
  scrSlider& s = o.AddComponent<scrSlider>();
  // The direction is not passed in: it follows from the bar's value of 1 lying above the target 0.
  // A speed of 0 still moves the bar, as the next frame shows.
  s.Setup(0, 0, false);
  tw.Frame();
  EXPECT_FALSE(s.isIncrease);
  EXPECT_LT(bar.value, 1);
  bar.SetValue(0.2f);
  s.Refresh(0.8f, 3, false);
  EXPECT_TRUE(s.isIncrease);
  // Refresh must take its start from the slider, which was set to 0.2 from outside, and not from
  // the value the action had reached itself.
  EXPECT_EQ(s.currentValue, 0.2f);
  tw.Step(0.3f);
  EXPECT_TRUE(s.isFinished);
  EXPECT_GE(bar.value, 0.8f);
}

TEST(SliderAction, DestroysItsObjectAndIsInertWithoutASlider) {
  TestWorld tw;
  GameObject& o = tw.world().CreateObject("Bar");
  o.AddComponent<Slider>();
  o.AddComponent<scrSlider>().Setup(1, 9, true);
  Ref<GameObject> ref = &o;
  tw.Step(0.2f);
  EXPECT_FALSE(ref);

  GameObject& bare = tw.world().CreateObject("Bare");
  scrSlider& s = bare.AddComponent<scrSlider>();
  s.Setup(1, 1, false);
  tw.Step(1);
  // One second is twice what the same Setup needs with a slider, so the action is idle here and
  // not merely slow.
  EXPECT_FALSE(s.isFinished);
  EXPECT_TRUE(tw.log().Contains("scrSlider on \"Bare\": no Slider"));
}

// ------------------------------------------------------------ scrMoveWithWaypoints

struct MoverScene {
  LevelWorld lw;  // for the tween system
  GameObject* obj;
  MoverScene() {
    lw.Start(3);
    obj = &lw.world().CreateObject("Mover");
  }
  scrMoveWithWaypoints& Add() { return obj->AddComponent<scrMoveWithWaypoints>(); }
};

TEST(Waypoints, OnePointIsOneLegAfterWhichTheComponentIsGone) {
  MoverScene s;
  s.Add().Setup({{4, 0, 0}}, 0.5f, EaseType::Linear);
  s.lw.Step(0.25f);
  // Fifteen of the thirty frames are done, which is half of 4. One frame moves 4 / 30, about 0.13,
  // so the tolerance of 0.1 does not forgive a frame too many or too few.
  EXPECT_NEAR(s.obj->transform().position().x, 2, 0.1);
  s.lw.Step(0.3f);
  EXPECT_EQ(s.obj->transform().position(), vec3(4, 0, 0));
  EXPECT_FALSE(s.obj->GetComponent<scrMoveWithWaypoints>());
}

TEST(Waypoints, VisitsEveryPointInOrder) {
  MoverScene s;
  auto& m = s.Add();
  // The duration is for each leg, not for the whole path: three legs of 0.2 s take 0.6 s.
  m.Setup({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 0.2f, EaseType::InOutSine);
  s.lw.Step(0.21f);
  EXPECT_EQ(m.currentWaypointId, 1);
  // Only x is compared, because the second leg, from (1, 0, 0) to (1, 1, 0), may already have
  // changed y.
  EXPECT_NEAR(s.obj->transform().position().x, 1, 1e-5);
  s.lw.Step(0.5f);
  // By now the mover has removed itself, so m must no longer be used and the component is looked
  // up afresh.
  EXPECT_EQ(s.obj->transform().position(), vec3(0, 1, 0));
  EXPECT_FALSE(s.obj->GetComponent<scrMoveWithWaypoints>());
}

TEST(Waypoints, EmptyListRemovesTheMoverAtOnceAndLeavesTheObject) {
  MoverScene s;
  s.obj->transform().SetPosition({3, 3, 3});
  s.Add().Setup({}, 1, EaseType::Linear);
  // Checked before any frame runs: Setup itself removes the component when it has no leg to start.
  EXPECT_FALSE(s.obj->GetComponent<scrMoveWithWaypoints>());
  s.lw.Step(0.5f);
  EXPECT_EQ(s.obj->transform().position(), vec3(3, 3, 3));
}

TEST(Waypoints, RemoveThisKillsEveryTweenOnTheTransform) {
  MoverScene s;
  auto& m = s.Add();
  m.Setup({{10, 0, 0}}, 1, EaseType::Linear);
  Tweens().Scale(s.obj->transform(), vec3(5), 1);  // not the mover's
  s.lw.Step(0.3f);
  vec3 at = s.obj->transform().position();
  vec3 scale = s.obj->transform().localScale();
  // The removal clears the transform as a whole, so the foreign scale tween stops with the move.
  // Both values were copied beforehand and must stay put for longer than the 0.7 s the tweens had
  // left.
  m.RemoveThis();
  EXPECT_FALSE(s.obj->GetComponent<scrMoveWithWaypoints>());
  s.lw.Step(1);
  EXPECT_EQ(s.obj->transform().position(), at);
  EXPECT_EQ(s.obj->transform().localScale(), scale);
}

TEST(Waypoints, DestroyedObjectEndsTheLegsQuietly) {
  MoverScene s;
  s.Add().Setup({{1, 0, 0}, {2, 0, 0}}, 0.2f, EaseType::Linear);
  s.lw.Step(0.1f);
  Ref<GameObject> mover(s.obj);
  // Makes sure a leg is really in flight; otherwise the count of zero at the end would prove
  // nothing.
  ASSERT_GT(Tweens().ActiveCount(s.obj->transform()), 0);
  size_t lines = s.lw.log().lines().size();
  s.lw.world().Destroy(*s.obj);
  s.lw.Step(1);
  EXPECT_FALSE(mover) << "the object is gone";
  EXPECT_EQ(Tweens().ActiveCount(), 0) << "no leg outlives its object";
  EXPECT_EQ(s.lw.log().lines().size(), lines) << "nothing is logged";
}

}  // namespace
}  // namespace mp::test
