// The test advertisement service: a rewarded request shows the marked panel with its
// countdown; watched to the end the video hook and the grant run, closed early only the
// failure hook. An interstitial can be closed after 2 s and restarts the ad timer. With no
// service at all the offer is hidden. The pacing's log lines stay as they are.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "game/ads/AdPacer.h"
#include "game/ads/scrTestAdPanel.h"
#include "support/LevelWorld.h"

namespace mp::test {
namespace {

// Runs a test with one advertisement service and puts the headless default back after.
class AdService : public ::testing::Test {
 protected:
  // The service is static, so it applies to every world, including those a test builds beside lw,
  // until TearDown puts it back.
  void Use(AdServiceEnum service) { scrTestAdPanel::service = service; }
  // The statics outlive the fixture, so a panel still showing at the end of a test has to be
  // forgotten here, or the next test's Panel() would start from it.
  void TearDown() override {
    scrTestAdPanel::service = AdServiceEnum::Logged;
    scrTestAdPanel::current = {};
  }
  // Lost at 90% of the goal: the offer is a full tank, pressable once the count-up is over.
  void LoseWithFillTankOffer() {
    lw.store().SetInt("lvl3attempt", 1);
    lw.store().SetInt("3", 1);
    lw.Start(3);
    lw.gm().currentPoint = 90;
    lw.gm().pointRequiredForLevel = 100;
    // An empty tank makes the grant visible: a refill brings the gas to maxFuelLevel, and a
    // refused one leaves it at 0.
    lw.gm().currentGas = 0;
    lw.gm().LoseButton();
    lw.Step(2.1f);
  }
  bool PressOffer() {
    return UiEvents(lw.world()).Click(lw.Obj("Canvas/GameOverPanel/FailAdsButton"));
  }
  // Null when no panel shows. Ask again after each step or click, because the panel goes when it
  // ends or is closed; pointers to its children are good only until then.
  GameObject* Panel() {
    return scrTestAdPanel::current ? &scrTestAdPanel::current->gameObject() : nullptr;
  }
  LevelWorld lw;
};

TEST_F(AdService, ARewardedVideoWatchedToTheEndGrantsTheOffer) {
  Use(AdServiceEnum::Test);
  LoseWithFillTankOffer();
  EXPECT_TRUE(lw.gm().IsRewardedAdAvalible("RV_FillTank"));
  ASSERT_TRUE(PressOffer());
  EXPECT_EQ(lw.log().Count("FailAdCor RV_FillTank currentRewardType FillTank"), 1)
      << "the offer's own log line stays";
  ASSERT_TRUE(Panel());
  EXPECT_EQ(lw.log().Count("test ad: rewarded RV_FillTank shown"), 1);
  Text* title = Panel()->transform().Find("Badge/Title")->gameObject().GetComponent<Text>();
  EXPECT_EQ(title->text, "TEST ADVERTISEMENT");
  Text* countdown = Panel()->transform().Find("Dial/Countdown")->gameObject().GetComponent<Text>();
  EXPECT_EQ(countdown->text, "5");
  // After 4.5 s of the 5 s, half a second is left and the label reads 1, so the countdown rounds
  // up and doesn't show 0 while time remains.
  lw.Step(4.5f);
  EXPECT_EQ(countdown->text, "1");
  EXPECT_TRUE(lw.gm().isGameOver) << "no grant before the end";
  // The total is now 5.1 s, just past the end.
  lw.Step(0.6f);
  EXPECT_FALSE(Panel());
  EXPECT_EQ(lw.log().Count("test ad: RV_FillTank watched"), 1);
  EXPECT_FALSE(lw.gm().isGameOver) << "the tank is full and play goes on";
  EXPECT_FLOAT_EQ(lw.gm().currentGas, lw.gm().maxFuelLevel);
  EXPECT_TRUE(scrGameManager::isWatchedRW) << "the video reached the pacing";
  EXPECT_EQ(lw.store().GetInt("ads_watched_to_continue3", 0), 1);
}

TEST_F(AdService, ARewardedVideoClosedEarlyGrantsNothing) {
  Use(AdServiceEnum::Test);
  // This flag is static and a rewarded video watched in an earlier test leaves it true, so it is
  // cleared for the check at the end to mean anything.
  scrGameManager::isWatchedRW = false;
  LoseWithFillTankOffer();
  ASSERT_TRUE(PressOffer());
  lw.Step(1);
  GameObject& close = Panel()->transform().Find("Close")->gameObject();
  ASSERT_TRUE(UiEvents(lw.world()).Click(close));
  EXPECT_FALSE(Panel());
  EXPECT_EQ(lw.log().Count("test ad: RV_FillTank closed early"), 1);
  // With the second before the close this makes 6 s, longer than the whole video, so a countdown
  // that outlived the panel would have granted the tank by now.
  lw.Step(5);
  EXPECT_TRUE(lw.gm().isGameOver);
  EXPECT_FLOAT_EQ(lw.gm().currentGas, 0);
  EXPECT_FALSE(scrGameManager::isWatchedRW);
  EXPECT_FALSE(lw.store().HasKey("ads_watched_to_continue3"));
}

TEST_F(AdService, ThePanelTakesEveryTapWhileItShows) {
  Use(AdServiceEnum::Test);
  LoseWithFillTankOffer();
  ASSERT_TRUE(PressOffer());
  // The panel's root object is itself a Button. As the HUD's last child it is hit before the
  // game's own buttons, which is how it keeps taps from them.
  Button* backdrop = Panel()->GetComponent<Button>();
  ASSERT_TRUE(backdrop);
  EXPECT_EQ(Panel()->transform().parent(), &lw.hud().transform());
  EXPECT_EQ(lw.hud().transform().children().back(), &Panel()->transform()) << "drawn on top";
  // The middle, and points near two opposite corners of a 540 by 960 screen.
  for (vec2 at : {vec2(270, 480), vec2(10, 10), vec2(530, 950)})
    EXPECT_EQ(UiEvents(lw.world()).HitTest(at), backdrop) << "a tap anywhere meets the panel";
  // Called directly, since a click at the offer button would meet the backdrop instead.
  lw.gm().WatchFailAdButton();  // a script's press while the panel shows
  EXPECT_EQ(lw.log().Count("test ad: rewarded RV_FillTank shown"), 1) << "one panel at a time";
}

TEST_F(AdService, AnInterstitialClosesAfterTwoSecondsAndRestartsTheAdTimer) {
  Use(AdServiceEnum::Test);
  lw.Start(3);
  // The timer is static and is set after Start; 40 is past the 30 s at which an interstitial falls
  // due.
  scrGameManager::adTimer = 40;
  lw.gm().ShowInterstitialAd();
  ASSERT_EQ(lw.log().Count("ShowInterstitialAd REQUEST"), 1);
  EXPECT_FALSE(Panel()) << "the end panel has its moment first";
  lw.Step(AdPacer::kInterstitialDelay + 0.05f);
  ASSERT_TRUE(Panel());
  GameObject& close = Panel()->transform().Find("Close")->gameObject();
  // The panel has been up for at most 0.05 s, so this reaches at most 1.95 s, and the next step
  // takes it past 2 s.
  lw.Step(1.9f);
  EXPECT_FALSE(close.activeInHierarchy()) << "not closable in its first 2 s";
  lw.Step(0.2f);
  EXPECT_TRUE(close.activeInHierarchy());
  // Showing the panel leaves the timer running on from 40; only the close sets it back.
  EXPECT_GT(scrGameManager::adTimer, 40);
  ASSERT_TRUE(UiEvents(lw.world()).Click(close));
  EXPECT_FALSE(Panel());
  EXPECT_EQ(lw.log().Count("test ad: Interstitial closed"), 1);
  EXPECT_LT(scrGameManager::adTimer, 0.1f);
}

TEST_F(AdService, AnInterstitialLeftAloneEndsByItself) {
  Use(AdServiceEnum::Test);
  lw.Start(3);
  scrGameManager::adTimer = 40;
  lw.gm().ShowInterstitialAd();
  // The panel appears after the delay and ends 5 s later, so about 0.1 s has run on the restarted
  // timer.
  lw.Step(AdPacer::kInterstitialDelay + 5.1f);
  EXPECT_FALSE(Panel());
  EXPECT_LT(scrGameManager::adTimer, 0.2f);
}

TEST_F(AdService, ALevelLeftDuringTheEndPanelsMomentShowsNoInterstitial) {
  Use(AdServiceEnum::Test);
  lw.Start(3);
  scrGameManager::adTimer = 40;
  lw.gm().ShowInterstitialAd();
  lw.Step(1);
  // The same level is launched again, so a request must not carry over even when the level number
  // matches.
  ASSERT_TRUE(lw.Launch(3));  // the player taps on before the ad is due
  // Longer than a whole delay counted from the launch, so neither the old due time nor a restarted
  // wait can still be ahead.
  lw.Step(AdPacer::kInterstitialDelay + 0.1f);
  EXPECT_FALSE(Panel());
  EXPECT_EQ(lw.log().Count("test ad: interstitial Interstitial shown"), 0);
}

TEST_F(AdService, WithoutAServiceRequestsAreOnlyLogged) {
  for (AdServiceEnum service : {AdServiceEnum::Logged, AdServiceEnum::None}) {
    Use(service);
    // Each service gets its own world, so the log count starts from zero. Panel() still works here
    // because it reads the static current, not lw.
    LevelWorld world;
    world.Start(3);
    scrGameManager::adTimer = 40;
    world.gm().ShowInterstitialAd();
    EXPECT_EQ(world.log().Count("ShowInterstitialAd REQUEST"), 1);
    world.Step(AdPacer::kInterstitialDelay + 0.1f);
    EXPECT_FALSE(Panel());
    EXPECT_FALSE(world.gm().IsRewardedAdAvalible("RV_FillTank"));
  }
}

TEST_F(AdService, NoServiceHidesTheOfferWhileLoggedKeepsIt) {
  for (AdServiceEnum service : {AdServiceEnum::Logged, AdServiceEnum::None}) {
    Use(service);
    LevelWorld world;
    world.Start(3);
    world.gm().LoseButton();
    // The count-up is over by now, so an inactive button is truly hidden and not just late. Logged
    // keeps the offer although no video is available under it.
    world.Step(2.1f);
    EXPECT_EQ(world.Obj("Canvas/GameOverPanel/FailAdsButton").activeSelf(),
              service == AdServiceEnum::Logged);
  }
}

}  // namespace
}  // namespace mp::test
