// The level end: the end-state table (what Win, Lose and LoseButton do from each state),
// the stored progress and money of a win, the lose screen's offer and count-up, the end
// events, Restart after a win and after a loss, and the quit step.
#include <gtest/gtest.h>

#include "support/LevelWorld.h"

namespace mp::test {
namespace {

// A level 3 that is being played, without loading panel or trailer in the way.
void PlayLevel(LevelWorld& lw, int level = 3) {
  // Both keys must be stored before Start, since the level's start reads them: an attempt already
  // made, and the level's own number as the flag for a trailer already seen.
  lw.store().SetInt("lvl" + std::to_string(level) + "attempt", 1);
  lw.store().SetInt(std::to_string(level), 1);
  lw.Start(level);
}

enum class State { Playing, Won, Lost, Continued };
enum class Call { Win, Lose, LoseButton };

// Reaches each state through the manager's real calls, so the fields and the stored values are
// what play would leave behind.
void Enter(scrGameManager& g, State s) {
  switch (s) {
    case State::Playing:
      break;
    case State::Won:
      g.Win();
      break;
    case State::Lost:
      g.LoseButton();
      break;
    case State::Continued:  // what a gas refill after a loss leaves
      g.LoseButton();
      // Only the game-over flag is cleared; currentCondition still says onLose. The end calls must
      // therefore go by the flag to let a continued level end again.
      g.isGameOver = false;
      break;
  }
}

void Do(scrGameManager& g, Call c) {
  switch (c) {
    case Call::Win:
      g.Win();
      break;
    case Call::Lose:
      g.Lose();
      break;
    case Call::LoseButton:
      g.LoseButton();
      break;
  }
}

// One row of the table: the state to start from, the call made in it, and what must hold
// afterwards. The name becomes the suffix of the test's name.
struct EndCase {
  const char* name;
  State from;
  Call call;
  bool runs;  // the call did its work (one more interstitial decision)
  TriggerCondition condition;
  bool gameOver;
};

class EndStateTable : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndStateTable, CallFromState) {
  const EndCase& c = GetParam();
  LevelWorld lw;
  PlayLevel(lw);
  scrGameManager& g = lw.gm();
  Enter(g, c.from);
  // Counted after Enter, because reaching Won or Lost has already logged a decision of its own.
  int decisions = lw.log().Count("ShowInterstitialAd");
  int completed = lw.store().GetInt("complatedLevelCount", 0);
  Do(g, c.call);
  // Lose puts off its screen, and the decision with it, by half a second; 0.6 s gets past that
  // delay.
  lw.Step(0.6f);
  EXPECT_EQ(lw.log().Count("ShowInterstitialAd"), decisions + (c.runs ? 1 : 0));
  EXPECT_EQ(g.currentCondition, c.condition);
  EXPECT_EQ(g.isGameOver, c.gameOver);
  if (c.call == Call::Win) {
    EXPECT_EQ(lw.store().GetInt("complatedLevelCount", 0), completed + (c.runs ? 1 : 0));
  }
}

using TC = TriggerCondition;
// The rows follow three rules. A win is final and nothing gets past it. After a loss only Win
// still works. A continued level behaves like one being played.
INSTANTIATE_TEST_SUITE_P(
    Table, EndStateTable,
    ::testing::Values(
        EndCase{"PlayingWin", State::Playing, Call::Win, true, TC::onWin, true},
        EndCase{"PlayingLose", State::Playing, Call::Lose, true, TC::onLose, true},
        EndCase{"PlayingGiveUp", State::Playing, Call::LoseButton, true, TC::onLose, true},
        EndCase{"WonWin", State::Won, Call::Win, false, TC::onWin, true},
        EndCase{"WonLose", State::Won, Call::Lose, false, TC::onWin, true},
        EndCase{"WonGiveUp", State::Won, Call::LoseButton, false, TC::onWin, true},
        EndCase{"LostWin", State::Lost, Call::Win, true, TC::onWin, true},
        EndCase{"LostLose", State::Lost, Call::Lose, false, TC::onLose, true},
        EndCase{"LostGiveUp", State::Lost, Call::LoseButton, false, TC::onLose, true},
        EndCase{"ContinuedWin", State::Continued, Call::Win, true, TC::onWin, true},
        EndCase{"ContinuedLose", State::Continued, Call::Lose, true, TC::onLose, true},
        EndCase{"ContinuedGiveUp", State::Continued, Call::LoseButton, true, TC::onLose, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelEndEvents, SecondLossAfterAContinueFiresTheEventsAgain) {
  LevelWorld lw;
  // The extra step adds to the level's world while it is set up, so the event list is in place
  // before the level is played.
  lw.plan(3).extra = [](World& w) {
    GameObject& flag = w.CreateObject("LoseFlag");
    flag.SetActive(false);
    auto& g = *w.FindPath("GameManager")->GetComponent<scrGameManager>();
    g.EventList = {EventStruct{"show", {&flag}, TriggerCondition::onLose, TriggerEvent::Enable}};
  };
  PlayLevel(lw);
  lw.gm().LoseButton();
  EXPECT_TRUE(lw.Obj("LoseFlag").activeSelf());
  // Hidden by hand so that a second Enable can be seen. The check after Lose runs without a step,
  // so the events fire at once and do not wait for the delayed screen.
  lw.Obj("LoseFlag").SetActive(false);
  lw.gm().isGameOver = false;  // continued
  lw.gm().Lose();
  EXPECT_TRUE(lw.Obj("LoseFlag").activeSelf());
}

// ------------------------------------------------------------ win

TEST(Win, StoresProgressKeepsTheEarnedMoneyAndShowsThePanel) {
  // With six levels, level 3 is not the last one, which is why isGameLoopFinished must stay unset
  // below.
  LevelWorld lw(6);
  lw.store().SetFloat("Money", 100);
  PlayLevel(lw, 3);
  scrGameManager& g = lw.gm();
  g.currentMoney = 100 + 40 - 30;  // 40 earned and 30 spent in the level
  g.gainedMoney = 40;
  lw.hud().tapToNextLabel->SetActive(true);
  g.Win();
  EXPECT_EQ(g.currentMoney, 110) << "100 + 40 earned - 30 spent: the earnings stay";
  EXPECT_EQ(lw.store().GetFloat("Money", 0), 110);
  EXPECT_EQ(lw.store().GetInt("lvl3", 0), 1);
  EXPECT_EQ(lw.store().GetInt("complatedLevelCount", 0), 1);
  // The store receives the field's value plus one, while the field keeps what it was loaded with.
  EXPECT_EQ(g.complatedLevelCount, 0) << "the field itself is not changed";
  EXPECT_FALSE(lw.store().HasKey("isGameLoopFinished"));
  EXPECT_TRUE(lw.hud().winPanel->gameObject().activeSelf());
  EXPECT_TRUE(lw.hud().winPanel->interactable);
  EXPECT_FALSE(lw.hud().tapToNextLabel->activeSelf());
  EXPECT_FALSE(g.magnetController->enabled());
  EXPECT_FALSE(lw.Obj("Canvas/JoystickHolder/Joystick").activeSelf());
  EXPECT_TRUE(lw.log().Contains("ShowInterstitialAd"));
}

TEST(Win, PanelCountsTheEarningsUpOverTwoSeconds) {
  LevelWorld lw;
  PlayLevel(lw);
  lw.gm().gainedMoney = 100;
  lw.gm().Win();
  Text& label = *lw.hud().winGainedMoneyDisplayer;
  lw.Frame();
  EXPECT_EQ(label.text, "+0$") << "in-cubic: hardly moved after one frame";
  lw.Step(1);
  // The count follows the cube of the elapsed share: 61 of 120 frames give 0.508^3 x 100, about
  // 13. After 121 frames it has reached the full amount.
  EXPECT_EQ(label.text, "+13$");
  lw.Step(1);
  EXPECT_EQ(label.text, "+100$");
  EXPECT_EQ(lw.gm().currentMoney, lw.store().GetFloat("Money", -1));
}

TEST(Win, EngineSoundStops) {
  LevelWorld lw;
  PlayLevel(lw);
  // Set by hand, so the cleared flag below can only come from Win.
  lw.gm().engineSpeaker->loop = true;
  lw.gm().Win();
  EXPECT_FALSE(lw.gm().engineSpeaker->loop);
  EXPECT_GE(lw.gm().engineSpeaker->stopCount, 1);
}

TEST(Win, LastLevelFinishesTheLoopAndASecondWinCountsAgain) {
  LevelWorld lw(6);
  // The level is already marked as won and the count stands at 8. Winning it again leaves the mark
  // at 1 but still raises the count to 9.
  lw.store().SetInt("lvl5", 1);
  lw.store().SetInt("complatedLevelCount", 8);
  PlayLevel(lw, 5);
  lw.gm().Win();
  EXPECT_EQ(lw.store().GetInt("isGameLoopFinished", 0), 1);
  EXPECT_EQ(lw.store().GetInt("lvl5", 0), 1);
  EXPECT_EQ(lw.store().GetInt("complatedLevelCount", 0), 9);
}

// ------------------------------------------------------------ lose and the lose screen

TEST(Lose, ShowsTheScreenAfterHalfASecondGiveUpAtOnce) {
  LevelWorld lw;
  PlayLevel(lw);
  lw.gm().Lose();
  // The magnet is switched off by Lose itself, before the half second that the screen waits. The
  // steps to 0.45 s and 0.55 s bracket that delay.
  EXPECT_FALSE(lw.gm().magnet->enabled());
  EXPECT_FALSE(lw.log().Contains("DelayedGameOverScreen"));
  lw.Step(0.45f);
  EXPECT_FALSE(lw.hud().gameOverPanel->activeSelf());
  lw.Step(0.1f);
  EXPECT_EQ(lw.log().Count("DelayedGameOverScreen"), 1);
  EXPECT_TRUE(lw.hud().gameOverPanel->activeSelf());
  EXPECT_FALSE(lw.gm().magnetController->enabled());

  LevelWorld lw2;
  PlayLevel(lw2);
  lw2.gm().LoseButton();
  // No frame has run since the call, so giving up shows the screen without the delay.
  EXPECT_EQ(lw2.log().Count("DelayedGameOverScreen"), 1);
  EXPECT_TRUE(lw2.hud().gameOverPanel->activeSelf());
  EXPECT_FALSE(lw2.gm().magnet->enabled());
  // The decision comes after the screen.
  auto& lines = lw2.log().lines();
  auto screen = std::find(lines.begin(), lines.end(), "DelayedGameOverScreen");
  auto decision = std::find(lines.begin(), lines.end(), "ShowInterstitialAd");
  EXPECT_LT(screen, decision);
}

TEST(Lose, OfferDependsOnTheShareOfTheGoal) {
  struct Case {
    float points, goal, earned;
    const char* label;
    RewardTypeEnum reward;
  };
  // The refill is offered from 85 percent of the goal upwards: 85 of 100 gets it, 84.9 gets the
  // tripling. Below that any earnings, even 0.5, are enough for the tripling. A goal of 0 gives no
  // share to compute and falls to the refill.
  for (Case c : {Case{85, 100, 10, "FILL TANK", RewardTypeEnum::FillTank},
                 Case{84.9f, 100, 10, "GET 3X", RewardTypeEnum::GetTriple},
                 Case{100, 100, 10, "FILL TANK", RewardTypeEnum::FillTank},
                 Case{30, 100, 0.5f, "GET 3X", RewardTypeEnum::GetTriple},
                 // nothing earned: three times nothing is no offer, the refill stands in
                 Case{0, 100, 0, "FILL TANK", RewardTypeEnum::FillTank},
                 Case{0, 0, 0, "FILL TANK", RewardTypeEnum::FillTank},  // no junk, nothing scored
                 Case{5, 0, 10, "FILL TANK", RewardTypeEnum::FillTank}}) {
    LevelWorld lw;
    PlayLevel(lw);
    // The values are written straight into the manager before LoseButton, which chooses the offer
    // from them.
    lw.gm().gainedMoney = c.earned;
    lw.gm().currentPoint = c.points;
    lw.gm().pointRequiredForLevel = c.goal;
    lw.gm().LoseButton();
    EXPECT_EQ(lw.Obj("Canvas/GameOverPanel/FailAdsButton/Label").GetComponent<Text>()->text,
              c.label)
        << c.points << "/" << c.goal;
    EXPECT_EQ(lw.gm().currentRewardType, c.reward);
  }
}

TEST(Lose, MoneyCountsUpOverTwoSecondsThenTheOfferAndRetryUnlock) {
  LevelWorld lw;
  PlayLevel(lw);
  lw.gm().gainedMoney = 100;
  lw.gm().LoseButton();
  Text& label = *lw.hud().failedGainedMoneyDisplayer;
  lw.Frame();
  EXPECT_EQ(label.text, "+0$") << "in-cubic: hardly moved after one frame";
  lw.Step(1);
  EXPECT_EQ(label.text, "+13$") << "in-cubic at about half way: (61/120)^3 x 100";
  // The offer stays locked while the money is counting, and opens when the count ends after two
  // seconds. The retry label follows about one second later still.
  EXPECT_FALSE(lw.hud().failAdsButton->interactable);
  lw.Step(1);
  EXPECT_EQ(label.text, "+100$");
  EXPECT_TRUE(lw.hud().failAdsButton->interactable);
  EXPECT_FALSE(lw.hud().tapToRetryLabel->activeSelf());
  lw.Step(1.05f);
  EXPECT_TRUE(lw.hud().tapToRetryLabel->activeSelf());
}

TEST(Lose, NothingEarnedShowsPlusZeroThroughout) {
  LevelWorld lw;
  PlayLevel(lw);
  lw.gm().LoseButton();
  Text& label = *lw.hud().failedGainedMoneyDisplayer;
  // 130 frames reach past the 120 of the count-up, so the end value is covered too. The assertion
  // stops at the first wrong frame instead of reporting each one.
  for (int i = 0; i < 130; ++i) {
    lw.Frame();
    ASSERT_EQ(label.text, "+0$") << "frame " << i;
  }
}

TEST(Lose, GiveUpButtonAfterTheEndDoesNothing) {
  LevelWorld lw;
  PlayLevel(lw);
  lw.gm().Win();
  // Goes through the canvas's button handler rather than the manager, so the guard is checked
  // along the way a click takes.
  lw.hud().LoseButton();
  EXPECT_EQ(lw.gm().currentCondition, TriggerCondition::onWin);
  EXPECT_FALSE(lw.log().Contains("DelayedGameOverScreen"));
}

// ------------------------------------------------------------ end events

TEST(LevelEndEvents, ApplyByConditionInListOrder) {
  struct Case {
    Call end;
    bool onWinShown, onLoseShown, onEndShown, hiddenAtEnd;
  };
  for (Case c : {Case{Call::Win, true, false, true, true},
                 Case{Call::LoseButton, false, true, true, true}}) {
    LevelWorld lw;
    lw.plan(3).extra = [](World& w) {
      GameObject& a = w.CreateObject("OnWin");
      GameObject& b = w.CreateObject("OnLose");
      GameObject& e = w.CreateObject("OnEnd");
      GameObject& gone = w.CreateObject("Gone");
      // The three objects to be enabled start hidden and "Gone" stays visible, so each event has a
      // change to show.
      for (GameObject* o : {&a, &b, &e}) o->SetActive(false);
      auto& g = *w.FindPath("GameManager")->GetComponent<scrGameManager>();
      g.EventList = {
          EventStruct{"win", {&a}, TriggerCondition::onWin, TriggerEvent::Enable},
          EventStruct{"lose", {&b}, TriggerCondition::onLose, TriggerEvent::Enable},
          EventStruct{"end", {&e, nullptr}, TriggerCondition::onEnd, TriggerEvent::Enable},
          EventStruct{"hide", {&gone}, TriggerCondition::onEnd, TriggerEvent::Disable},
      };
    };
    PlayLevel(lw);
    Do(lw.gm(), c.end);
    EXPECT_EQ(lw.Obj("OnWin").activeSelf(), c.onWinShown);
    EXPECT_EQ(lw.Obj("OnLose").activeSelf(), c.onLoseShown);
    EXPECT_EQ(lw.Obj("OnEnd").activeSelf(), c.onEndShown);
    EXPECT_EQ(!lw.Obj("Gone").activeSelf(), c.hiddenAtEnd);
    // The empty second subject is skipped and logged with its position in the list, counted from
    // 0, while the first subject of the same event is still enabled.
    EXPECT_TRUE(lw.log().Contains("EventList[2] \"end\": subjects[1] is empty; skipped"));
  }
}

// ------------------------------------------------------------ restart and quit

TEST(Restart, AfterALossReloadsTheSameLevelAndKeepsTheUpgrades) {
  LevelWorld lw;
  PlayLevel(lw);
  // Written after the level has started, so the running level has not applied them; the reloaded
  // one must read them from the store.
  lw.store().SetInt("power", 2);
  lw.store().SetInt("gasTank", 1);
  lw.gm().LoseButton();
  // The reload destroys the old manager, and the Ref turns empty then. That happens in the frame
  // after Restart, not inside the call.
  Ref<scrGameManager> old = &lw.gm();
  lw.gm().Restart();
  lw.Frame();
  EXPECT_FALSE(old);
  EXPECT_EQ(lw.world().activeSceneIndex(), 3);
  EXPECT_EQ(lw.store().GetInt("power", 0), 2);
  lw.Frame();
  EXPECT_EQ(lw.inLevelA.currentLevel, 2) << "replayed by the new level's start";
}

TEST(Restart, WhilePlayingReloadsTheSameLevel) {
  LevelWorld lw;
  PlayLevel(lw, 4);
  lw.gm().Restart();
  lw.Frame();
  EXPECT_EQ(lw.world().activeSceneIndex(), 4);
}

TEST(Restart, AfterAWinLoadsTheNextLevelAndClearsTheInLevelUpgrades) {
  LevelWorld lw(6);
  lw.store().SetInt("power", 2);
  lw.store().SetInt("length", 1);
  lw.store().SetInt("gasTank", 3);
  PlayLevel(lw, 3);
  lw.gm().Win();
  lw.gm().Restart();
  // Right after Restart the asset stands at -1, below its first level, and the store at 0. The
  // next level's start then replays the stored 0 and brings the asset up to 0.
  EXPECT_EQ(lw.inLevelA.currentLevel, -1);
  // The default of -9 tells a stored 0 from a key that is missing.
  EXPECT_EQ(lw.store().GetInt("power", -9), 0);
  EXPECT_EQ(lw.store().GetInt("length", -9), 0);
  EXPECT_EQ(lw.store().GetInt("gasTank", 0), 3) << "permanent upgrades stay";
  lw.Frames(2);
  EXPECT_EQ(lw.world().activeSceneIndex(), 4);
  EXPECT_EQ(lw.inLevelA.currentLevel, 0);
  EXPECT_EQ(lw.perma.currentLevel, 3);
}

TEST(Restart, AfterWinningTheLastLevelLoopsBackToBuildIndexThree) {
  // Four levels is the smallest build that has index 3, and there the last level loops to itself.
  // With three levels or one, index 3 does not exist and the loop goes back to 0.
  for (auto [levels, expected] :
       {std::pair{6, 3}, std::pair{4, 3}, std::pair{3, 0}, std::pair{1, 0}}) {
    LevelWorld lw(levels);
    int last = levels - 1;
    PlayLevel(lw, last);
    lw.gm().Win();
    EXPECT_EQ(lw.store().GetInt("isGameLoopFinished", 0), 1);
    lw.gm().Restart();
    lw.Frame();
    EXPECT_EQ(lw.world().activeSceneIndex(), expected) << levels << " levels";
  }
}

TEST(Restart, KillsEveryTween) {
  LevelWorld lw;
  PlayLevel(lw);
  lw.gm().LoseButton();  // starts the count-up tween
  // Makes sure there is something to kill, or the zero after Restart would be meaningless.
  ASSERT_GT(Tweens().ActiveCount(), 0);
  lw.gm().Restart();
  EXPECT_EQ(Tweens().ActiveCount(), 0);
}

TEST(Quit, InLevelUpgradesGoToLevelZeroInTheAssetOnly) {
  LevelWorld lw;
  lw.store().SetInt("power", 2);
  lw.store().SetInt("gasTank", 1);
  PlayLevel(lw);
  lw.world().Quit();
  // Only the asset of the in-level upgrade drops to 0. The permanent one keeps its level, and the
  // stored power of 2 remains for a later start to replay.
  EXPECT_EQ(lw.inLevelA.currentLevel, 0);
  EXPECT_EQ(lw.perma.currentLevel, 1);
  EXPECT_EQ(lw.store().GetInt("power", 0), 2) << "nothing is stored";
}

}  // namespace
}  // namespace mp::test
