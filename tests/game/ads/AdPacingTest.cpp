// Ad pacing: the stored settings and their loader with its awaitable completion, every
// branch of the interstitial decision with its exact log lines, and the service hooks.
#include <gtest/gtest.h>

#include <climits>

#include "engine/data/data.h"
#include "support/LevelWorld.h"

namespace mp::test {
namespace {

using G = scrGameManager;

// A running level with the loading panel and trailer out of the way.
void QuietLevel(LevelWorld& lw, int level) {
  // For level 3 these keys are lvl3attempt and 3. They are written before Start so that the level
  // finds them when it comes up.
  lw.store().SetInt("lvl" + std::to_string(level) + "attempt", 1);
  lw.store().SetInt(std::to_string(level), 1);
  lw.Start(level);
}

// The lines one decision writes.
std::vector<std::string> Decide(LevelWorld& lw) {
  // The log keeps growing through the whole test, so the length before the call marks where this
  // decision's lines begin.
  size_t from = lw.log().lines().size();
  lw.gm().ShowInterstitialAd();
  auto& all = lw.log().lines();
  // The cast gives the iterator a signed offset. The lines are copied, so later logging cannot
  // change the result.
  return {all.begin() + long(from), all.end()};
}

using Lines = std::vector<std::string>;

// ------------------------------------------------------------ the settings loader

TEST(AdSettings, DefaultsWithAnEmptyStore) {
  // Nothing is stored except the two level keys, so the values below are the loader's fallbacks.
  // All but the money bonus are static members, shared by successive managers.
  LevelWorld lw;
  QuietLevel(lw, 3);
  EXPECT_EQ(lw.gm().gainingMoneyMultiplierBonus, 2);
  EXPECT_EQ(G::INTERSTITIAL_AD_TIME_INTERVAL, 30);
  EXPECT_TRUE(G::isHaveAdTimer);
  EXPECT_FALSE(G::isHaveAdFrequency);
  EXPECT_EQ(G::INTERSTITIAL_AD_INTERVAL_DEPENDENCY, "AND");
  EXPECT_EQ(G::INTERSTITIAL_AD_FREQUENCY_INTERVAL, 0);
  EXPECT_EQ(G::INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT, 1);
  EXPECT_FALSE(G::RESET_INTERSTITIAL_INTERVAL);
  EXPECT_TRUE(G::INTERSTITIALS_ACTIVE);
  EXPECT_TRUE(G::RV_RESET_INT_QUEUE);
}

// The flags do not share one conversion, and the stored numbers are chosen to tell them apart.
// isHaveAdTimer and RV_RESET_INT_QUEUE turn false for 2 and 3, while isHaveAdFrequency and
// RESET_INTERSTITIAL_INTERVAL turn true for 2 and 5.
TEST(AdSettings, StoredValuesWithTheirConversionsReloadedAtEveryLevelStart) {
  LevelWorld lw;
  Store& s = lw.store();
  s.SetInt("gainingMoneyMultiplierBonus", 3);
  s.SetFloat("INTERSTITIAL_AD_TIME_INTERVAL", 12.5f);
  s.SetInt("isHaveAdTimer", 2);      // true only when 1
  s.SetInt("isHaveAdFrequency", 2);  // true when not 0
  // The text is kept as written, without a change of case. That matters because the decision
  // compares it exactly.
  s.SetString("INTERSTITIAL_AD_INTERVAL_DEPENDENCY", "or");
  s.SetInt("INTERSTITIAL_AD_FREQUENCY_INTERVAL", 4);
  s.SetInt("INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT", 3);
  s.SetInt("RESET_INTERSTITIAL_INTERVAL", 5);
  s.SetInt("INTERSTITIALS_ACTIVE", 0);
  s.SetInt("RV_RESET_INT_QUEUE", 3);
  QuietLevel(lw, 3);
  EXPECT_EQ(lw.gm().gainingMoneyMultiplierBonus, 3);
  EXPECT_EQ(G::INTERSTITIAL_AD_TIME_INTERVAL, 12.5f);
  EXPECT_FALSE(G::isHaveAdTimer);
  EXPECT_TRUE(G::isHaveAdFrequency);
  EXPECT_EQ(G::INTERSTITIAL_AD_INTERVAL_DEPENDENCY, "or");
  EXPECT_EQ(G::INTERSTITIAL_AD_FREQUENCY_INTERVAL, 4);
  EXPECT_EQ(G::INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT, 3);
  EXPECT_TRUE(G::RESET_INTERSTITIAL_INTERVAL);
  EXPECT_FALSE(G::INTERSTITIALS_ACTIVE);
  EXPECT_FALSE(G::RV_RESET_INT_QUEUE);

  s.SetFloat("INTERSTITIAL_AD_TIME_INTERVAL", 45);  // a remote service writes; next level reads
  // The static interval still holds 12.5 at this point. The restarted level needs a frame before
  // its loader has replaced it with 45.
  lw.gm().Restart();
  lw.Frame();
  EXPECT_EQ(G::INTERSTITIAL_AD_TIME_INTERVAL, 45);
}

TEST(AdSettings, LoaderWaitsForARemoteSettingsHook) {
  for (bool succeeded : {true, false}) {
    LevelWorld lw;
    QuietLevel(lw, 3);
    // Level start has already loaded the settings once; this starts the loader again to get a
    // handle that can be watched.
    SequenceHandle h = lw.gm().StartGameAsync();
    // Holding the completion itself lets the test read its result after the loader has ended.
    auto task = lw.gm().remoteConfigTaskCompletion;
    // Time alone must not finish the wait; one of the two hooks has to be called.
    lw.Step(2);
    EXPECT_TRUE(SequenceSystem().IsRunning(h)) << "pending while no hook is called";
    if (succeeded)
      lw.gm().OnRemoteConfigLoadingSucceeded({{"INTERSTITIAL_AD_TIME_INTERVAL", "1"}});
    else
      World::CallOperation(lw.gm(), "OnRemoteConfigLoadingFailed");
    // The hook completes the task, and the waiting sequence gets this frame to resume and end.
    lw.Frame();
    EXPECT_FALSE(SequenceSystem().IsRunning(h));
    EXPECT_TRUE(task->isCompleted());
    EXPECT_EQ(task->result(), succeeded);
    EXPECT_EQ(G::INTERSTITIAL_AD_TIME_INTERVAL, 30) << "the map is not read";
    // A second notification changes nothing.
    lw.gm().OnRemoteConfigLoadingSucceeded({});
    lw.gm().OnRemoteConfigLoadingFailed();
    // The first result stands. In the success round the later failure call must not turn true into
    // false, and in the failure round the later success call must not turn it into true.
    EXPECT_EQ(task->result(), succeeded);
  }
}

TEST(AdSettings, HooksBeforeAnyLoaderAreHarmless) {
  LevelWorld lw;
  // Has to be in place before Start. With isDebug set, the level comes up without creating a
  // completion, which is the state this test needs.
  lw.plan(0).setUp = [](scrGameManager& g) { g.isDebug = true; };
  lw.Start(0);
  // A fatal check: with a completion present the rest would test a different situation.
  ASSERT_FALSE(lw.gm().remoteConfigTaskCompletion);
  // The snapshot is compared as a whole after the hooks. The static interval is saved separately
  // below.
  nlohmann::json before = DumpFields(lw.gm());
  float interval = G::INTERSTITIAL_AD_TIME_INTERVAL;
  size_t lines = lw.log().lines().size();
  lw.gm().OnRemoteConfigLoadingSucceeded({});
  lw.gm().OnRemoteConfigLoadingFailed();
  EXPECT_FALSE(lw.gm().remoteConfigTaskCompletion);
  EXPECT_EQ(DumpFields(lw.gm()), before) << "the manager is unchanged";
  EXPECT_EQ(G::INTERSTITIAL_AD_TIME_INTERVAL, interval);
  EXPECT_EQ(lw.log().lines().size(), lines) << "nothing is logged";
}

// ------------------------------------------------------------ the decision

struct DecisionCase {
  // Becomes the suffix of the test's name, so it must be unique in the list and hold nothing but
  // letters, digits and underscores.
  const char* name;
  int level;
  // Marks the level as already won, which lifts the first-show limit on level 0.
  bool wonLevel;
  float adTimer;
  // Starting value of canceledAdCount, the number that the frequency condition compares with its
  // interval.
  int canceled;
  bool watched;
  std::function<void()> settings;  // after the loader ran
  // The complete output in order. An additional line fails the case just as a missing one does.
  Lines lines;
  int canceledAfter;
  float adTimerAfter;
};

class AdDecision : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(AdDecision, LogsExactly) {
  const DecisionCase& c = GetParam();
  LevelWorld lw;
  // The win is stored before the level starts, under a key such as lvl0.
  if (c.wonLevel) lw.store().SetInt("lvl" + std::to_string(c.level), 1);
  QuietLevel(lw, c.level);
  // The loader overwrites the static settings at level start, so a change made earlier would be
  // lost.
  if (c.settings) c.settings();
  // Set last, with no frame before the decision, so the timer still has exactly this value when it
  // is logged and compared.
  G::adTimer = c.adTimer;
  G::canceledAdCount = c.canceled;
  G::isWatchedRW = c.watched;
  EXPECT_EQ(Decide(lw), c.lines);
  EXPECT_EQ(G::canceledAdCount, c.canceledAfter);
  EXPECT_EQ(G::adTimer, c.adTimerAfter);
  // Each path has to leave the flag down, so one rewarded video affects one decision.
  EXPECT_FALSE(G::isWatchedRW);
}

// A watched video ends the decision first. With the queue reset on, it zeroes the timer and adds
// the frequency interval to the count, stopping at INT_MAX. Next, a never-won level 0 must reach
// the first-show attempt. After that, control counts the timer and frequency conditions that hold,
// and one that is switched off counts as held. AND needs 2, other texts need 1. A timer of 5
// against 30 with frequency off gives 1, so AND makes no request.
INSTANTIATE_TEST_SUITE_P(
    Branches, AdDecision,
    ::testing::Values(
        DecisionCase{"FirstLevelTimerShort",
                     0,
                     false,
                     5,
                     0,
                     false,
                     {},
                     {"ShowInterstitialAd", "control: 1 : canceledAdCount 0 : adTimer5/30",
                      "INTERSTITIAL_AD_INTERVAL_DEPENDENCY TRUE: 1"},
                     0,
                     5},
        DecisionCase{"FirstLevelTimerReached",
                     0,
                     false,
                     30,
                     0,
                     false,
                     {},
                     {"ShowInterstitialAd", "control: 2 : canceledAdCount 0 : adTimer30/30",
                      "ShowInterstitialAd REQUEST"},
                     0,
                     30},
        DecisionCase{"OtherLevelAlwaysEligible",
                     4,
                     false,
                     31.25f,
                     7,
                     false,
                     {},
                     {"ShowInterstitialAd", "control: 2 : canceledAdCount 7 : adTimer31.25/30",
                      "ShowInterstitialAd REQUEST"},
                     7,
                     31.25f},
        DecisionCase{"WonFirstLevelEligible",
                     0,
                     true,
                     0.5f,
                     0,
                     false,
                     [] { G::INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT = 99; },
                     {"ShowInterstitialAd", "control: 1 : canceledAdCount 0 : adTimer0.5/30",
                      "INTERSTITIAL_AD_INTERVAL_DEPENDENCY TRUE: 1"},
                     0,
                     0.5f},
        DecisionCase{"NotYetEligible",
                     0,
                     false,
                     100,
                     4,
                     false,
                     [] { G::INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT = 3; },
                     {"ShowInterstitialAd", "canceledAdCount: 5"},
                     5,
                     100},
        DecisionCase{"OtherDependencyOneIsEnough",
                     4,
                     false,
                     1,
                     0,
                     false,
                     [] { G::INTERSTITIAL_AD_INTERVAL_DEPENDENCY = "OR"; },
                     {"ShowInterstitialAd", "control: 1 : canceledAdCount 0 : adTimer1/30",
                      "ShowInterstitialAd REQUEST"},
                     0,
                     1},
        DecisionCase{"LowerCaseAndMeansOneIsEnoughButNoneHold",
                     4,
                     false,
                     1,
                     0,
                     false,
                     [] {
                       // Not equal to the upper-case AND, so one condition would be enough.
                       // Neither holds here: the timer is at 1 of 30, and the count is at 1 of 5.
                       G::INTERSTITIAL_AD_INTERVAL_DEPENDENCY = "and";
                       // Turning this on also makes the decision raise the count, which is why the
                       // log shows 1 although the case starts at 0.
                       G::isHaveAdFrequency = true;
                       G::INTERSTITIAL_AD_FREQUENCY_INTERVAL = 5;
                     },
                     {"ShowInterstitialAd", "control: 0 : canceledAdCount 1 : adTimer1/30",
                      "INTERSTITIAL_AD_INTERVAL_DEPENDENCY FALSE: 0"},
                     1,
                     1},
        DecisionCase{"EmptyDependencyOneIsEnough",
                     4,
                     false,
                     0,
                     0,
                     false,
                     [] { G::INTERSTITIAL_AD_INTERVAL_DEPENDENCY = ""; },
                     {"ShowInterstitialAd", "control: 1 : canceledAdCount 0 : adTimer0/30",
                      "ShowInterstitialAd REQUEST"},
                     0,
                     0},
        DecisionCase{"TimerConditionOff",
                     4,
                     false,
                     0,
                     0,
                     false,
                     [] { G::isHaveAdTimer = false; },
                     {"ShowInterstitialAd", "control: 2 : canceledAdCount 0 : adTimer0/30",
                      "ShowInterstitialAd REQUEST"},
                     0,
                     0},
        DecisionCase{"FrequencyReached",
                     4,
                     false,
                     40,
                     2,
                     false,
                     [] {
                       // The count goes up before it is compared: 2 becomes 3 and meets the
                       // interval of 3 in this same decision.
                       G::isHaveAdFrequency = true;
                       G::INTERSTITIAL_AD_FREQUENCY_INTERVAL = 3;
                     },
                     {"ShowInterstitialAd", "control: 2 : canceledAdCount 3 : adTimer40/30",
                      "ShowInterstitialAd REQUEST"},
                     3,
                     40},
        DecisionCase{"WatchedRewardedVideo",
                     4,
                     false,
                     40,
                     2,
                     true,
                     [] { G::INTERSTITIAL_AD_FREQUENCY_INTERVAL = 3; },
                     {"ShowInterstitialAd", "isWatchedRW: "},
                     5,
                     0},
        DecisionCase{"WatchedRewardedVideoWithoutQueueReset",
                     4,
                     false,
                     40,
                     2,
                     true,
                     [] {
                       // The frequency condition itself stays off. The interval is set so that an
                       // unwanted addition would show as 5 instead of 2.
                       G::INTERSTITIAL_AD_FREQUENCY_INTERVAL = 3;
                       // Without the queue reset the watched video still uses up this decision,
                       // but count and timer keep their values.
                       G::RV_RESET_INT_QUEUE = false;
                     },
                     {"ShowInterstitialAd", "isWatchedRW: "},
                     2,
                     40},
        DecisionCase{"HugeFrequencyIntervalDoesNotOverflowTheCount",
                     4,
                     false,
                     0,
                     5,
                     true,
                     [] { G::INTERSTITIAL_AD_FREQUENCY_INTERVAL = INT_MAX; },
                     {"ShowInterstitialAd", "isWatchedRW: "},
                     INT_MAX,
                     0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdDecisionSequence, FirstShowAtThreeOnANeverWonFirstLevel) {
  LevelWorld lw;
  // Stored rather than assigned, so the limit takes the loader's path into the static setting.
  lw.store().SetInt("INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT", 3);
  QuietLevel(lw, 0);
  // Above the interval of 30, so the timer cannot be what holds back the first two decisions.
  G::adTimer = 50;
  EXPECT_EQ(Decide(lw), (Lines{"ShowInterstitialAd", "canceledAdCount: 1"}));
  EXPECT_EQ(Decide(lw), (Lines{"ShowInterstitialAd", "canceledAdCount: 2"}));
  // Index 2 follows the opening line and the control line. The third attempt reaches the limit of
  // 3, so the decision goes on to its conditions.
  EXPECT_EQ(Decide(lw)[2], "ShowInterstitialAd REQUEST");
  EXPECT_EQ(G::firstLevelAttemptCounter, 3);
}

TEST(AdDecisionSequence, FrequencyCountRisesAtEveryDecisionButTheRewardedOne) {
  LevelWorld lw;
  lw.store().SetInt("isHaveAdFrequency", 1);
  lw.store().SetInt("INTERSTITIAL_AD_FREQUENCY_INTERVAL", 3);
  // With the timer switched off, its condition counts as held and control is at least 1. The
  // frequency alone then decides between 1 and 2.
  lw.store().SetInt("isHaveAdTimer", 0);
  QuietLevel(lw, 4);
  // The four decisions raise the count to 1, 2, 3 and 4. The first two are below the interval of
  // 3; the last two reach it, because a request does not set the count back.
  EXPECT_EQ(Decide(lw).back(), "INTERSTITIAL_AD_INTERVAL_DEPENDENCY TRUE: 1");
  EXPECT_EQ(Decide(lw).back(), "INTERSTITIAL_AD_INTERVAL_DEPENDENCY TRUE: 1");
  EXPECT_EQ(Decide(lw).back(), "ShowInterstitialAd REQUEST");
  EXPECT_EQ(Decide(lw).back(), "ShowInterstitialAd REQUEST");
  EXPECT_EQ(G::canceledAdCount, 4);
  // Raises the flag that the next decision consumes. That decision adds the interval, so the count
  // goes from 4 to 4 + 3 = 7.
  lw.gm().OnVideoSuccess();
  EXPECT_EQ(Decide(lw).back(), "isWatchedRW: ");
  EXPECT_EQ(G::canceledAdCount, 7) << "the rewarded video adds the interval, not one";
}

TEST(AdDecisionSequence, TimerCountsFromTheAppStartAcrossLevels) {
  LevelWorld lw;
  QuietLevel(lw, 3);
  // One more than the default interval of 30, so losing the level leads to a request.
  lw.Step(31);
  lw.gm().LoseButton();
  EXPECT_EQ(lw.log().Count("ShowInterstitialAd REQUEST"), 1);
  lw.gm().Restart();
  lw.Frame();
  // Far too short to reach 30 by itself. A second request shows that the time from the previous
  // level still counts.
  lw.Step(0.5f);
  lw.gm().LoseButton();
  EXPECT_EQ(lw.log().Count("ShowInterstitialAd REQUEST"), 2) << "nothing restarted the timer";
  // Neither the request nor the restart cleared the timer; this hook does.
  lw.gm().OnInterstitialClose();
  EXPECT_EQ(G::adTimer, 0);
}

TEST(AdHooks, DoWhatTheyShould) {
  LevelWorld lw;
  QuietLevel(lw, 3);
  G::adTimer = 12;
  // These hooks must be callable by name, yet they change neither the timer nor the rewarded flag.
  // The timer starts at 12 so that a reset would show.
  for (const char* op : {"OnInterstitialFail", "OnVideoFail", "OnVideoCancel", "ShowForcedAdLoop"})
    EXPECT_TRUE(World::CallOperation(lw.gm(), op)) << op;
  EXPECT_EQ(G::adTimer, 12);
  EXPECT_FALSE(G::isWatchedRW);
  EXPECT_TRUE(World::CallOperation(lw.gm(), "OnVideoSuccess"));
  EXPECT_TRUE(G::isWatchedRW);
  EXPECT_TRUE(World::CallOperation(lw.gm(), "OnInterstitialClose"));
  EXPECT_EQ(G::adTimer, 0);
  // A value that no setting uses here, so an overwritten output would be noticed. The lookup
  // reports failure even for a key that the loader knows.
  int result = 77;
  EXPECT_FALSE(lw.gm().TryGetIntValue("INTERSTITIAL_AD_TIME_INTERVAL", result));
  EXPECT_EQ(result, 77);
}

}  // namespace
}  // namespace mp::test
