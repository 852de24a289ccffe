// The tween manager on plain values: timing and completion order, loops, delays, kills
// (also from inside callbacks), handles, counts and the capacity warning.
#include "engine/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace mp {
namespace {

// One step of the 60 Hz frame used below; 1/60 has no exact binary value, so summed frames can
// miss a duration by a rounding error, and the frame counts below expect completion on the nominal
// frame all the same.
constexpr float kFrame = 1.0f / 60.0f;

class TweenManagerTest : public ::testing::Test {
 protected:
  // The callback reaches log through this only when it is called. As log is declared after tweens,
  // it is built later and destroyed earlier, so the manager must not report anything from its
  // constructor or destructor.
  TweenManager tweens{[this](const std::string& line) { log.push_back(line); }};
  std::vector<std::string> log;

  // Makes n separate updates rather than one long one, so per-update callbacks and completion
  // frames can be counted; Frames(5, 0.25f) advances 1.25 seconds in five steps.
  void Frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) tweens.Update(dt);
  }
};

TEST_F(TweenManagerTest, DefaultEaseIsOutQuad) {
  float v = 0;
  tweens.To(&v, 10, 1.0f);
  tweens.Update(0.5f);
  EXPECT_FLOAT_EQ(v, 10 * Ease(EaseType::OutQuad, 0.5f));
  // OutQuad at half time is 1 - (1 - 0.5)^2 = 0.75, so 7.5 of 10. The literal pins the curve
  // itself, which the line above would not notice changing.
  EXPECT_FLOAT_EQ(v, 7.5f);
}

TEST_F(TweenManagerTest, StartIsReadOnTheFirstUpdateNotWhenMade) {
  float v = 0;
  tweens.To(&v, 10, 1.0f).SetEase(EaseType::Linear);
  v = 4;  // moved after the tween was made, before its first update
  tweens.Update(0.5f);
  // From 4 to 10, halfway is 7; a start captured when the tween was made would give 5.
  EXPECT_FLOAT_EQ(v, 7);
}

TEST_F(TweenManagerTest, HalfSecondAtSixtyFramesUpdatesThirtyTimesThenCompletesInOrder) {
  float v = 0;
  std::vector<std::string> events;
  TweenHandle h = tweens.To(&v, 10, 0.5f)
                      .OnUpdate([&] { events.push_back("update " + std::to_string(v)); })
                      .OnComplete([&] { events.push_back("complete " + std::to_string(v)); });
  // 0.5 seconds is 30 frames, so after 29 the tween is one step short: one update event per frame
  // and no completion yet.
  Frames(29);
  EXPECT_EQ(events.size(), 29u);
  EXPECT_TRUE(tweens.IsActive(h));
  EXPECT_LT(v, 10);
  tweens.Update(kFrame);
  // The 30th frame adds two events, the last update and then the completion, and both callbacks
  // already see the end value.
  ASSERT_EQ(events.size(), 31u);
  EXPECT_EQ(v, 10.0f);  // the end value exactly
  EXPECT_EQ(events[29], "update " + std::to_string(10.0f));
  EXPECT_EQ(events[30], "complete " + std::to_string(10.0f));
  EXPECT_FALSE(tweens.IsActive(h));
  // Further frames must add nothing: a finished tween runs neither callback again.
  Frames(5);
  EXPECT_EQ(events.size(), 31u);
}

TEST_F(TweenManagerTest, TweenMadeBeforeTheUpdateGetsThatFramesTime) {
  float v = 0;
  tweens.To(&v, 1, 1.0f).SetEase(EaseType::Linear);
  tweens.Update(0.25f);
  EXPECT_FLOAT_EQ(v, 0.25f);
}

TEST_F(TweenManagerTest, TweenMadeInsideACallbackStartsWithTheNextUpdate) {
  float a = 0, b = 0;
  // The lambda runs while the manager is in the middle of its update, so the new tween joins the
  // storage being walked but must not be advanced in that same pass.
  tweens.To(&a, 1, 0.1f).OnComplete([&] { tweens.To(&b, 1, 1.0f).SetEase(EaseType::Linear); });
  tweens.Update(0.1f);  // a completes and makes b
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(tweens.ActiveCount(), 1);  // b is alive, only not yet updated
  b = 0.5f;                            // b reads its start on its own first update
  tweens.Update(0.25f);
  // From the new start 0.5 to 1, a quarter of the way: 0.5 + 0.5 * 0.25 = 0.625. Time left over
  // from the creating update would push it further.
  EXPECT_FLOAT_EQ(b, 0.5f + 0.5f * 0.25f);
}

TEST_F(TweenManagerTest, ChainOfThreeFifthsCompletesAtFrame36) {
  float v = 0;
  int frame = 0, doneAt = 0;
  // The callbacks hold these lambdas and counters by reference, so they are locals declared before
  // the first tween and outlive the whole chain.
  auto third = [&] { tweens.To(&v, 3, 0.2f).OnComplete([&] { doneAt = frame; }); };
  auto second = [&] { tweens.To(&v, 2, 0.2f).OnComplete(third); };
  tweens.To(&v, 1, 0.2f).OnComplete(second);
  // Each 0.2 second link takes 12 frames and its successor starts with the next update, giving
  // ends at frames 12, 24 and 36 with no frame lost or shared. The bound of 100 ends the loop if
  // the chain breaks.
  while (frame < 100 && doneAt == 0) {
    ++frame;
    tweens.Update(kFrame);
  }
  EXPECT_EQ(doneAt, 36);
  EXPECT_EQ(v, 3);
}

TEST_F(TweenManagerTest, DelayWaitsThenTheStartIsRead) {
  float v = 0;
  int updates = 0, frame = 0, doneAt = 0;
  tweens.To(&v, 10, 0.2f)
      .SetDelay(0.1f)
      .SetEase(EaseType::Linear)
      .OnUpdate([&] { ++updates; })
      .OnComplete([&] { doneAt = frame; });
  // Leaves frame at 6, so the second loop goes on with the same numbering. The completion callback
  // reads frame during Update, before the increment, and so stores the frame it ran in.
  for (frame = 1; frame <= 5; ++frame) tweens.Update(kFrame);
  EXPECT_EQ(updates, 0);
  v = 5;  // read as the start once the delay is over
  for (; frame <= 40 && doneAt == 0; ++frame) tweens.Update(kFrame);
  // 0.1 seconds is 6 frames and 0.2 is 12, hence 18. Frame 6 uses up the delay and leaves no time
  // for the tween, yet it reads the start and counts as an update, which makes 13.
  EXPECT_EQ(doneAt, 18);   // delay plus duration, quantised to frames
  EXPECT_EQ(updates, 13);  // the frame the delay ends on, at the start, then twelve more
  EXPECT_EQ(v, 10);
}

TEST_F(TweenManagerTest, ZeroDurationCompletesOnItsFirstUpdate) {
  float v = 0;
  bool done = false;
  // With no duration there is no progress to divide out, so the tween must go straight to its end
  // value and still run its callback.
  tweens.To(&v, 3, 0.0f).OnComplete([&] { done = true; });
  tweens.Update(kFrame);
  EXPECT_EQ(v, 3);
  EXPECT_TRUE(done);
}

// Samples the value after each update, so entry i is the state at (i + 1) * dt. With dt 0.25 the
// times and linear values are exact in binary, which is why the loop tests can compare with
// EXPECT_EQ.
std::vector<float> Record(TweenManager& tweens, float& v, int frames, float dt) {
  std::vector<float> out;
  for (int i = 0; i < frames; ++i) {
    tweens.Update(dt);
    out.push_back(v);
  }
  return out;
}

TEST_F(TweenManagerTest, RestartLoopsRunTheirCountThenComplete) {
  float v = 0;
  int completions = 0;
  tweens.To(&v, 10, 1.0f).SetEase(EaseType::Linear).SetLoops(3).OnComplete([&] { ++completions; });
  std::vector<float> got = Record(tweens, v, 12, 0.25f);
  // Three loops of four samples. A sample that falls right on a loop's end shows 10, not the next
  // loop's start, so 0 never appears; the callback belongs to the last loop alone.
  std::vector<float> want = {2.5, 5, 7.5, 10, 2.5, 5, 7.5, 10, 2.5, 5, 7.5, 10};
  EXPECT_EQ(got, want);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenManagerTest, YoyoLoopsComeBackToTheStartAtTheEndOfOddLoops) {
  float v = 0;
  int completions = 0;
  tweens.To(&v, 10, 1.0f).SetEase(EaseType::Linear).SetLoops(4, LoopType::Yoyo).OnComplete([&] {
    ++completions;
  });
  std::vector<float> got = Record(tweens, v, 16, 0.25f);
  // Counting loops from zero, even ones run 0 to 10 and odd ones 10 to 0. Four loops therefore end
  // on 0, and the completion must leave the value there instead of setting it to 10.
  std::vector<float> want = {2.5, 5, 7.5, 10, 7.5, 5, 2.5, 0, 2.5, 5, 7.5, 10, 7.5, 5, 2.5, 0};
  EXPECT_EQ(got, want);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenManagerTest, YoyoPlaysTheEaseBackwardsInTime) {
  float v = 0;
  tweens.To(&v, 1, 1.0f).SetEase(EaseType::InQuad).SetLoops(2, LoopType::Yoyo);
  Record(tweens, v, 5, 0.25f);  // one loop out, then a quarter of the way back
  // Time 1.25 is 0.25 into the backward loop, which mirrors to 0.75 on the same curve: 0.75^2 =
  // 0.5625. Easing the way back afresh would give 1 - 0.25^2 = 0.9375.
  EXPECT_FLOAT_EQ(v, Ease(EaseType::InQuad, 0.75f));
}

TEST_F(TweenManagerTest, EndlessLoopsNeverComplete) {
  float v = 0;
  bool done = false;
  TweenHandle h =
      tweens.To(&v, 1, 0.1f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { done = true; });
  // 1000 frames is over 16 seconds, more than 160 loops of 0.1 seconds; a loop count of -1 must
  // not run out in that time.
  Frames(1000);
  EXPECT_TRUE(tweens.IsActive(h));
  EXPECT_FALSE(done);
}

// Each way of killing, with and without completing.
enum class KillBy { Handle, Target, All, TweenObject };

// One parameter row: which call does the killing, and whether it is asked to complete the tween
// first.
struct KillCase {
  KillBy by;
  bool complete;
};

class KillTest : public TweenManagerTest, public ::testing::WithParamInterface<KillCase> {
 protected:
  // Sends the same request through the call the parameter selects, so both tests below hold for
  // all four ways. The target branch expects a count of 1, so the test must have exactly one live
  // tween on that pointer.
  void KillIt(Tween& t, float* target) {
    switch (GetParam().by) {
      case KillBy::Handle:
        tweens.Kill(t.handle(), GetParam().complete);
        break;
      case KillBy::Target:
        EXPECT_EQ(tweens.Kill(target, GetParam().complete), 1);
        break;
      case KillBy::All:
        tweens.KillAll(GetParam().complete);
        break;
      case KillBy::TweenObject:
        t.Kill(GetParam().complete);
        break;
    }
  }
};

TEST_P(KillTest, CompletingSetsTheEndValueAndRunsTheCallbacksInOrder) {
  float v = 0;
  std::vector<std::string> events;
  Tween t = tweens.To(&v, 10, 1.0f)
                .OnUpdate([&] { events.push_back("update " + std::to_string(v)); })
                .OnComplete([&] { events.push_back("complete " + std::to_string(v)); });
  tweens.Update(0.25f);
  // A quarter of the way along the default OutQuad: 10 * (1 - 0.75^2) = 4.375. A plain kill must
  // freeze the value here.
  float mid = v;
  // Drops the event of the update above, so what is compared later comes from the kill alone.
  events.clear();
  KillIt(t, &v);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(tweens.ActiveCount(), 0);
  if (GetParam().complete) {
    EXPECT_EQ(v, 10);
    std::vector<std::string> want = {"update " + std::to_string(10.0f),
                                     "complete " + std::to_string(10.0f)};
    EXPECT_EQ(events, want);
  } else {
    EXPECT_EQ(v, mid);
    EXPECT_TRUE(events.empty());
  }
  tweens.Update(0.25f);
  EXPECT_EQ(v, GetParam().complete ? 10 : mid);  // nothing runs afterwards
}

// A tween that loops for ever has no last loop and so no final value to land on. Asking to
// complete it falls back to a plain kill: the value stays at 4.375 and the callback is skipped.
TEST_P(KillTest, EndlessLoopsAreOnlyKilledEvenWhenCompleting) {
  float v = 0;
  bool done = false;
  Tween t = tweens.To(&v, 10, 1.0f).SetLoops(-1).OnComplete([&] { done = true; });
  tweens.Update(0.25f);
  float mid = v;
  KillIt(t, &v);
  EXPECT_FALSE(t.IsActive());
  EXPECT_FALSE(done);
  EXPECT_EQ(v, mid);
}

std::string KillCaseName(const ::testing::TestParamInfo<KillCase>& info) {
  // Indexed by the enum's value, so the order must match KillBy. The names must be unique and
  // purely alphanumeric for GoogleTest; {Target, true} becomes TargetCompleting.
  static const char* const by[] = {"Handle", "Target", "All", "TweenObject"};
  return std::string(by[int(info.param.by)]) + (info.param.complete ? "Completing" : "Plain");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, KillTest,
    ::testing::Values(KillCase{KillBy::Handle, false}, KillCase{KillBy::Handle, true},
                      KillCase{KillBy::Target, false}, KillCase{KillBy::Target, true},
                      KillCase{KillBy::All, false}, KillCase{KillBy::All, true},
                      KillCase{KillBy::TweenObject, false}, KillCase{KillBy::TweenObject, true}),
    KillCaseName);

TEST_F(TweenManagerTest, CompletingBeforeTheFirstUpdateReadsTheStartThenLandsOnTheFinalValue) {
  float a = 2, b = 2;
  tweens.To(&a, 10, 1.0f);
  tweens.To(&b, 10, 1.0f).SetLoops(2, LoopType::Yoyo);  // an even yoyo ends at its start
  // No update has run, so neither start has been read. It has to be read before the final value is
  // written, as the yoyo tween needs it to land on 2.
  tweens.KillAll(true);
  EXPECT_EQ(a, 10);
  EXPECT_EQ(b, 2);
}

TEST_F(TweenManagerTest, CompletingMidYoyoLandsWhereTheLastLoopEnds) {
  float odd = 0, even = 0;
  tweens.To(&odd, 10, 1.0f).SetLoops(3, LoopType::Yoyo);
  tweens.To(&even, 10, 1.0f).SetLoops(4, LoopType::Yoyo);
  // 1.25 seconds is a quarter into loop two of both. Completing looks at the whole loop count, not
  // the present direction: three loops end going out, at 10, and four end coming back, at 0.
  Frames(5, 0.25f);  // both in their backward second loop
  tweens.KillAll(true);
  EXPECT_EQ(odd, 10);
  EXPECT_EQ(even, 0);
}

TEST_F(TweenManagerTest, KillByTargetLeavesOtherTargetsAndCounts) {
  float a = 0, b = 0;
  tweens.To(&a, 1, 1.0f);
  tweens.To(&a, 2, 1.0f);
  tweens.To(&b, 1, 1.0f);
  float other = 0;
  // A getter and setter pair has no address that identifies it, so SetTarget is what files this
  // tween under b.
  tweens.To([&] { return other; }, [&](float x) { other = x; }, 1, 1.0f).SetTarget(&b);
  EXPECT_EQ(tweens.ActiveCount(), 4);
  EXPECT_EQ(tweens.ActiveCount(&a), 2);
  EXPECT_EQ(tweens.ActiveCount(&b), 2);
  EXPECT_EQ(tweens.Kill(&a), 2);
  EXPECT_EQ(tweens.ActiveCount(), 2);
  EXPECT_EQ(tweens.ActiveCount(&a), 0);
  tweens.Update(0.5f);
  EXPECT_EQ(a, 0);
  EXPECT_GT(b, 0);
  EXPECT_GT(other, 0);
  // Two tweens are still alive here; an empty target must match neither of them instead of acting
  // as a wildcard.
  EXPECT_EQ(tweens.Kill(TweenTarget{}), 0);  // an empty target names nothing
  EXPECT_EQ(tweens.ActiveCount(), 2);
}

// Any engine object will do as a target; a slider or a component in the game.
struct Gauge : Object {
  float value = 0;
};

// The lambdas hold a raw pointer to the gauge, so the manager has to notice that the target is
// gone before it calls the getter or setter. Such a tween is dropped without a last value or a
// completion.
TEST_F(TweenManagerTest, AValueTweenDiesQuietlyWithItsTargetObject) {
  auto gauge = std::make_unique<Gauge>();
  Gauge* g = gauge.get();
  int sets = 0, completions = 0;
  TweenHandle h = tweens
                      .To([g] { return g->value; },
                          [g, &sets](float v) {
                            g->value = v;
                            ++sets;
                          },
                          1, 1.0f)
                      .SetTarget(*g)
                      .OnComplete([&] { ++completions; });
  float plain = 0;
  tweens.To(&plain, 1, 1.0f).SetTarget(g);  // a pointer target dies with it as well
  tweens.Update(0.25f);
  EXPECT_EQ(sets, 1);
  // Looking up by the object's handle finds both tweens, whether the target was given as a
  // reference or as a pointer.
  EXPECT_EQ(tweens.ActiveCount(gauge->handle()), 2);
  gauge.reset();
  float before = plain;
  tweens.Update(0.25f);
  EXPECT_FALSE(tweens.IsActive(h));
  EXPECT_EQ(sets, 1);
  // The float itself still exists; its tween stops because SetTarget tied its life to the gauge.
  EXPECT_EQ(plain, before);
  // Completing everything now must not bring the dropped tweens back: their completion callbacks
  // stay silent.
  tweens.KillAll(true);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenManagerTest, HandlesStayDeadWhenTheirSlotIsReused) {
  float a = 0, b = 0;
  TweenHandle old = tweens.To(&a, 1, 0.1f);
  tweens.Update(0.1f);
  EXPECT_FALSE(tweens.IsActive(old));
  TweenHandle fresh = tweens.To(&b, 1, 1.0f);
  // Both handles share an index, so the index alone cannot tell a live tween from a dead one;
  // IsActive and Kill must compare more than that.
  EXPECT_EQ(fresh.index, old.index);  // the slot came back
  EXPECT_FALSE(tweens.IsActive(old));
  // If the stale handle matched, completing would set b to 1 and end the fresh tween; the checks
  // below rule out both.
  tweens.Kill(old, true);  // must not touch the new tween
  EXPECT_TRUE(tweens.IsActive(fresh));
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(tweens.IsActive(TweenHandle{}));
}

TEST_F(TweenManagerTest, CallsOnADeadTweenDoNothing) {
  float v = 0;
  Tween t = tweens.To(&v, 1, 0.1f);
  tweens.Update(0.1f);
  bool ran = false;
  // The tween has finished, so the chained setters must neither revive it nor store the new
  // callback in a slot that another tween may take over.
  t.SetEase(EaseType::InBack).SetLoops(3).SetDelay(1).OnComplete([&] { ran = true; });
  Frames(10);
  EXPECT_FALSE(ran);
  // A default-made Tween was never given out by a manager, and the same calls must pass over it
  // too.
  Tween none;
  none.SetEase(EaseType::Linear).Kill(true);
  EXPECT_FALSE(none.IsActive());
}

TEST_F(TweenManagerTest, ValueTweensThroughGetterAndSetter) {
  float f = 1;
  vec3 p(1, 2, 3);
  tweens.To([&] { return f; }, [&](float x) { f = x; }, 3, 1.0f).SetEase(EaseType::Linear);
  // The vector tween blends each component separately: (1, 2, 3) to (3, 2, 1) is (2, 2, 2) at half
  // time.
  tweens.To([&] { return p; }, [&](vec3 x) { p = x; }, vec3(3, 2, 1), 1.0f)
      .SetEase(EaseType::Linear);
  tweens.Update(0.5f);
  EXPECT_FLOAT_EQ(f, 2);
  EXPECT_FLOAT_EQ(p.x, 2);
  EXPECT_FLOAT_EQ(p.y, 2);
  EXPECT_FLOAT_EQ(p.z, 2);
  tweens.Update(0.5f);
  EXPECT_EQ(f, 3);
  EXPECT_EQ(p, vec3(3, 2, 1));
}

TEST_F(TweenManagerTest, KillingFromCallbacksIsSafe) {
  float a = 0, b = 0, c = 0;
  // Filled in after the first lambda is made, so they are captured by reference and read when the
  // callback runs.
  TweenHandle hb, hc;
  int bUpdates = 0;
  // a kills b, which comes later in the update, and c, which is killed with completing.
  tweens.To(&a, 1, 1.0f).OnUpdate([&] {
    tweens.Kill(hb);
    tweens.Kill(hc, true);
  });
  hb = tweens.To(&b, 1, 1.0f).OnUpdate([&] { ++bUpdates; });
  hc = tweens.To(&c, 5, 1.0f);
  tweens.Update(0.5f);
  EXPECT_GT(a, 0);
  EXPECT_EQ(b, 0);  // killed before its turn: not updated at all
  EXPECT_EQ(bUpdates, 0);
  EXPECT_EQ(c, 5);
  EXPECT_EQ(tweens.ActiveCount(), 1);
}

TEST_F(TweenManagerTest, ATweenMayKillItselfAndTheOnesAlreadyUpdated) {
  std::vector<float> v(6, 0);
  std::vector<TweenHandle> h(6);
  int completions = 0;
  for (int i = 0; i < 6; ++i) h[i] = tweens.To(&v[i], 1, 1.0f).OnComplete([&] { ++completions; });
  // The fourth kills itself and the first (already updated this frame) from its update.
  tweens.Kill(h[3]);
  h[3] = tweens.To(&v[3], 1, 1.0f).OnUpdate([&] {
    tweens.Kill(h[3]);
    tweens.Kill(h[0], true);
  });
  tweens.Update(0.5f);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(completions, 1);
  // Six tweens less the one that killed itself and the one it completed leaves four; only the
  // latter counted as a completion.
  EXPECT_EQ(tweens.ActiveCount(), 4);
  tweens.Update(0.5f);  // the survivors (1, 2, 4, 5) complete
  EXPECT_EQ(completions, 5);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenManagerTest, KillAllFromACompletionCallbackCompletesTheRestOnce) {
  std::vector<float> v(5, 0);
  int completions = 0;
  tweens.To(&v[0], 1, 0.1f).OnComplete([&] {
    ++completions;
    // The tween whose callback is running must already count as finished here. Otherwise KillAll
    // would complete it again and re-enter this lambda; the total is 1 + 4 = 5.
    tweens.KillAll(true);
  });
  for (int i = 1; i < 5; ++i) tweens.To(&v[i], 1, 1.0f).OnComplete([&] { ++completions; });
  tweens.Update(0.1f);
  EXPECT_EQ(completions, 5);
  EXPECT_EQ(v, std::vector<float>(5, 1));
  Frames(3);
  EXPECT_EQ(completions, 5);
}

TEST_F(TweenManagerTest, KillByTargetFromACallbackMeetsEachTweenOnce) {
  // The first tween ends this frame, so the ones behind it are moved up while the third
  // one's callback kills the second by target.
  float a = 0, b = 0, c = 0;
  int bCompletions = 0, killed = -1;
  tweens.To(&a, 1, 0.0f);
  tweens.To(&b, 1, 1.0f).OnComplete([&] { ++bCompletions; });
  tweens.To(&c, 1, 1.0f).OnUpdate([&] {
    // Keeps the count from the first call only, as later updates find nothing left on b and would
    // overwrite 1 with 0.
    if (killed < 0) killed = tweens.Kill(&b, true);
  });
  tweens.Update(0.1f);
  EXPECT_EQ(killed, 1);
  EXPECT_EQ(bCompletions, 1);
  EXPECT_EQ(tweens.ActiveCount(), 1);
  Frames(60);
  EXPECT_EQ(bCompletions, 1);
}

TEST_F(TweenManagerTest, ACallbackMayReplaceItsOwnTweenOnTheSameTarget) {
  float v = 0;
  int restarts = 0;
  // Refers to itself by reference, so it must outlive the tweens that call it. Completions 1 to 4
  // start tweens towards 2, 3, 4 and 5, and the fifth starts none.
  std::function<void()> again = [&] {
    if (++restarts < 5) tweens.To(&v, float(restarts + 1), 0.05f).OnComplete(again);
  };
  tweens.To(&v, 1, 0.05f).OnComplete(again);
  // Five tweens of 0.05 seconds need about 15 frames; the rest would show a restart too many.
  Frames(60);
  EXPECT_EQ(restarts, 5);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenManagerTest, CallbackMayReplaceItselfWhileRunning) {
  float v = 0;
  std::vector<int> calls;
  Tween t = tweens.To(&v, 1, 1.0f);
  t.OnUpdate([&] {
    calls.push_back(1);
    // Replaces the very function that is running, so the manager must keep the old one alive until
    // it returns. The new one is first called on the next update, hence 1, 2, 2.
    t.OnUpdate([&] { calls.push_back(2); });
  });
  Frames(3);
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

TEST_F(TweenManagerTest, CapacityWarningIsLoggedOnceWhileTheManagerGrows) {
  tweens.SetCapacity(4);
  std::vector<float> v(40, 0);
  for (int i = 0; i < 4; ++i) tweens.To(&v[i], 1, 1.0f);
  EXPECT_TRUE(log.empty());
  // The fifth tween passes the capacity of 4 and causes the one warning; the 35 that follow force
  // more growth without another.
  tweens.To(&v[4], 1, 1.0f);
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0], "tween: capacity of 4 tweens exceeded; growing");
  for (int i = 5; i < 40; ++i) tweens.To(&v[i], 1, 1.0f);
  tweens.Update(0.5f);
  EXPECT_EQ(log.size(), 1u);
  EXPECT_GE(tweens.capacity(), 40);
  EXPECT_EQ(tweens.ActiveCount(), 40);
  tweens.Update(0.5f);
  EXPECT_EQ(v, std::vector<float>(40, 1));

  std::vector<std::string> otherLog;
  // A second manager warns on its own account: the once-only state belongs to the manager and is
  // not shared.
  TweenManager other([&](const std::string& line) { otherLog.push_back(line); });
  other.SetCapacity(1);
  other.To(&v[0], 1, 1.0f);
  other.To(&v[1], 1, 1.0f);
  EXPECT_EQ(otherLog, (std::vector<std::string>{"tween: capacity of 1 tweens exceeded; growing"}));
}

TEST_F(TweenManagerTest, GrowingFromInsideACallbackIsSafe) {
  // Two tweens make 300 more each from their first update, well past the room reserved,
  // and one of them sets the capacity as well.
  tweens.SetCapacity(2);
  // Sized in full at the start, because the tweens keep pointers to the elements and a
  // reallocation would leave them dangling.
  std::vector<float> v(602, 0);
  std::vector<float> w(300, 0);
  for (int i = 0; i < 2; ++i)
    tweens.To(&v[i], 1, 1.0f).OnUpdate([&, i] {
      if (i == 0) tweens.SetCapacity(3);
      // Tween 0 fills elements 2 to 301 and tween 1 fills 302 to 601.
      for (int k = 2 + i * 300; k < 2 + (i + 1) * 300; ++k)
        if (tweens.ActiveCount(&v[k]) == 0) tweens.To(&v[k], 1, 0.5f);
    });
  for (int i = 0; i < 300; ++i) tweens.To(&w[i], 1, 0.5f);
  tweens.Update(0.5f);
  // The 300 on w have ended, leaving the first two at half time and their 600 new ones, which have
  // had no time yet. Half a second more finishes them all together.
  EXPECT_EQ(tweens.ActiveCount(), 602);
  EXPECT_EQ(w, std::vector<float>(300, 1));
  tweens.Update(0.5f);
  EXPECT_EQ(v, std::vector<float>(602, 1));
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(TweenManagerTest, ManyTweensWithChurnStayConsistent) {
  // Tweens of differing lengths die on different frames, so the storage is compacted
  // under running ones; each must complete exactly once and hold its end value.
  std::vector<float> v(300, 0);
  std::vector<int> done(300, 0);
  for (int i = 0; i < 300; ++i)
    tweens.To(&v[i], float(i), 0.01f * float(i % 17))
        .SetEase(EaseType(i % kEaseTypeCount))
        .OnComplete([&, i] { ++done[i]; });
  Frames(20);
  for (int i = 0; i < 300; ++i) {
    EXPECT_EQ(done[i], 1) << i;
    EXPECT_EQ(v[i], float(i)) << i;
  }
  EXPECT_EQ(tweens.ActiveCount(), 0);
}

}  // namespace
}  // namespace mp
