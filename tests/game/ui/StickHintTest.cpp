// The tutorial's hand on the stick: one stroke goes out to `travel`, holds, comes back and
// rests, again and again; the hand's rectangle slides along the named direction from where
// it was placed, and a hand shown again starts its stroke from the rest place.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "game/ui/scrStickHint.h"
#include "support/TestWorld.h"

namespace mp::test {
namespace {

TEST(StickHint, StrokeGoesOutHoldsAndComesBackEachPeriod) {
  struct Case {
    float t, share;
  };
  for (Case c : {Case{0, 0}, Case{0.225f, 0.5f}, Case{0.45f, 1}, Case{0.55f, 1}, Case{0.775f, 0.5f},
                 Case{0.95f, 0}, Case{1.45f, 1}, Case{-1, 0}})
    EXPECT_NEAR(scrStickHint::Stroke(c.t, 1), c.share, 1e-4f) << "t " << c.t;
  EXPECT_EQ(scrStickHint::Stroke(0.5f, 0), 0) << "no period, no stroke";
}

TEST(StickHint, HandSlidesAlongItsDirectionFromItsRestPlace) {
  TestWorld tw(0.05f);
  GameObject& canvas = tw.world().CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& hand = tw.world().CreateObject("Hand");
  hand.transform().SetParent(&canvas.transform(), false);
  auto& rect = hand.AddComponent<RectTransform>();
  rect.anchoredPosition = {10, -200};
  auto& hint = hand.AddComponent<scrStickHint>();
  hint.direction = {0, 2};  // down the screen; the length does not matter
  hint.travel = 100;
  hint.period = 2;
  tw.Frames(18);  // 0.9 s: the top of the stroke
  EXPECT_NEAR(rect.anchoredPosition.x, 10, 1e-3f);
  EXPECT_NEAR(rect.anchoredPosition.y, -100, 1e-3f);
  hand.SetActive(false);
  hand.SetActive(true);
  tw.Frame();
  EXPECT_NEAR(rect.anchoredPosition.y, -200 + 100 * scrStickHint::Stroke(0.05f, 2), 1e-3f)
      << "shown again, the stroke starts over";
}

}  // namespace
}  // namespace mp::test
