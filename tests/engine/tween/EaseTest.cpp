// Eases: closed-form values of the curves, exact ends, and the relations between the
// In, Out and InOut forms that would catch a curve wired to the wrong name.
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace mp {
namespace {

// Checks Ease in three layers: single points against closed-form values, rules that hold across
// the whole enum, and relations between curves of one family. The point checks run through a
// parameterised fixture that is fed by a table, while the others loop over the enum or over a list
// of families. The last test covers the text form, taking EaseName through ParseEase and back. No
// state is shared between tests, so they can run in any order.
constexpr float kPi = std::numbers::pi_v<float>;

struct EasePoint {
  EaseType type;
  float t;
  float expected;
};

class EaseAt : public ::testing::TestWithParam<EasePoint> {};

TEST_P(EaseAt, MatchesClosedForm) {
  const EasePoint& c = GetParam();
  EXPECT_NEAR(Ease(c.type, c.t), c.expected, 1e-5f) << EaseName(c.type) << " at " << c.t;
}

// Must equal the overshoot constant inside Ease, since the InBack and OutBack rows build their
// expected values from it. InBack at 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
constexpr float kBack = 1.70158f;

// Points sit mid-curve, where the families differ: at 0.5 quad gives 0.25, cubic 0.125 and quart
// 0.0625. InOut rows use 0.25 or 0.75, because 0.5 is the midpoint the halves share. The OutBounce
// rows at 0.2 and 0.5 land on different arcs of the bounce.
INSTANTIATE_TEST_SUITE_P(
    Curves, EaseAt,
    ::testing::Values(
        EasePoint{EaseType::Linear, 0.3f, 0.3f}, EasePoint{EaseType::InQuad, 0.5f, 0.25f},
        EasePoint{EaseType::OutQuad, 0.5f, 0.75f}, EasePoint{EaseType::InOutQuad, 0.25f, 0.125f},
        EasePoint{EaseType::InOutQuad, 0.75f, 0.875f}, EasePoint{EaseType::InCubic, 0.5f, 0.125f},
        EasePoint{EaseType::OutCubic, 0.5f, 0.875f},
        EasePoint{EaseType::InOutCubic, 0.25f, 0.0625f},
        EasePoint{EaseType::InQuart, 0.5f, 0.0625f}, EasePoint{EaseType::OutQuart, 0.5f, 0.9375f},
        EasePoint{EaseType::InQuint, 0.5f, 0.03125f}, EasePoint{EaseType::OutQuint, 0.5f, 0.96875f},
        EasePoint{EaseType::InSine, 0.5f, 1 - std::cos(kPi / 4)},
        EasePoint{EaseType::OutSine, 0.5f, std::sin(kPi / 4)},
        EasePoint{EaseType::InOutSine, 0.25f, 0.5f * (1 - std::cos(kPi / 4))},
        EasePoint{EaseType::InExpo, 0.5f, std::pow(2.0f, -5.0f)},
        EasePoint{EaseType::OutExpo, 0.5f, 1 - std::pow(2.0f, -5.0f)},
        EasePoint{EaseType::InOutExpo, 0.25f, 0.5f * std::pow(2.0f, -5.0f)},
        EasePoint{EaseType::InCirc, 0.5f, 1 - std::sqrt(0.75f)},
        EasePoint{EaseType::OutCirc, 0.5f, std::sqrt(0.75f)},
        EasePoint{EaseType::InBack, 0.5f, 0.25f * ((kBack + 1) * 0.5f - kBack)},
        EasePoint{EaseType::OutBack, 0.5f, 1 + (kBack + 1) * -0.125f + kBack * 0.25f},
        // 2^-5 * sin((0.5 - 0.075) * 2pi / 0.3) + 1, and sin(8.9012) = 0.5
        EasePoint{EaseType::OutElastic, 0.5f, 1 + 0.5f * std::pow(2.0f, -5.0f)},
        EasePoint{EaseType::OutBounce, 0.2f, 7.5625f * 0.04f},
        EasePoint{EaseType::OutBounce, 0.5f, 0.765625f},
        EasePoint{EaseType::InBounce, 0.5f, 0.234375f},
        // The ends are exact, for the curves that miss them on their own as well.
        EasePoint{EaseType::InExpo, 0.0f, 0.0f}, EasePoint{EaseType::OutExpo, 1.0f, 1.0f},
        EasePoint{EaseType::OutBounce, 1.0f, 1.0f}));

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
  for (int i = 0; i < kEaseTypeCount; ++i) {
    // The cast relies on the enumerators running from 0 to kEaseTypeCount - 1 without gaps.
    EaseType type = EaseType(i);
    // Exact comparison on purpose: a bare 2^(10(t - 1)) would leave InExpo at about 0.001 here.
    EXPECT_EQ(Ease(type, 0.0f), 0.0f) << EaseName(type);
    EXPECT_EQ(Ease(type, 1.0f), 1.0f) << EaseName(type);
    EXPECT_EQ(Ease(type, -0.5f), 0.0f) << EaseName(type) << " clamps below";
    EXPECT_EQ(Ease(type, 1.5f), 1.0f) << EaseName(type) << " clamps above";
  }
}

TEST(Ease, BackAndElasticOvershoot) {
  EXPECT_LT(Ease(EaseType::InBack, 0.3f), 0.0f);
  EXPECT_GT(Ease(EaseType::OutBack, 0.7f), 1.0f);
  // Mirrors the OutElastic check below: Out(0.1) is 1 + 0.5 * sin(pi / 6) = 1.25, so In(0.9) is
  // -0.25.
  EXPECT_LT(Ease(EaseType::InElastic, 0.9f), 0.0f);
  EXPECT_GT(Ease(EaseType::OutElastic, 0.1f), 1.0f);
}

// In(t) = 1 - Out(1 - t) for every family, and for those whose InOut is the In and Out
// curves squeezed into halves, InOut(t) = In(2t) / 2 on the first half.
struct Family {
  EaseType in, out, inOut;
  // False for elastic and back, whose InOut form is then left out of the halves check.
  bool inOutIsHalves;
};

TEST(Ease, InOutAndInOutFormsAgree) {
  const Family families[] = {
      {EaseType::InSine, EaseType::OutSine, EaseType::InOutSine, true},
      {EaseType::InQuad, EaseType::OutQuad, EaseType::InOutQuad, true},
      {EaseType::InCubic, EaseType::OutCubic, EaseType::InOutCubic, true},
      {EaseType::InQuart, EaseType::OutQuart, EaseType::InOutQuart, true},
      {EaseType::InQuint, EaseType::OutQuint, EaseType::InOutQuint, true},
      {EaseType::InExpo, EaseType::OutExpo, EaseType::InOutExpo, true},
      {EaseType::InCirc, EaseType::OutCirc, EaseType::InOutCirc, true},
      {EaseType::InElastic, EaseType::OutElastic, EaseType::InOutElastic, false},
      {EaseType::InBack, EaseType::OutBack, EaseType::InOutBack, false},
      {EaseType::InBounce, EaseType::OutBounce, EaseType::InOutBounce, true},
  };
  for (const Family& f : families) {
    for (float t : {0.1f, 0.3f, 0.6f, 0.8f}) {
      // For quad at 0.3, In is 0.09 and Out(0.7) is 0.91. The tolerance absorbs the rounding in 1
      // - t.
      EXPECT_NEAR(Ease(f.in, t), 1 - Ease(f.out, 1 - t), 1e-5f) << EaseName(f.in) << " at " << t;
      // Past the middle 2t leaves the range and In clamps to 1, so the relation holds only for 0.1
      // and 0.3 here.
      if (f.inOutIsHalves && t < 0.5f) {
        EXPECT_NEAR(Ease(f.inOut, t), Ease(f.in, 2 * t) / 2, 1e-5f) << EaseName(f.inOut);
      }
    }
  }
}

TEST(Ease, NamesRoundTrip) {
  for (int i = 0; i < kEaseTypeCount; ++i) {
    // Reset on each pass, so a value parsed earlier can't satisfy the comparison.
    EaseType parsed = EaseType::Linear;
    ASSERT_TRUE(ParseEase(EaseName(EaseType(i)), parsed)) << EaseName(EaseType(i));
    EXPECT_EQ(parsed, EaseType(i));
  }
  // Starts as something other than Linear, so a failed parse that wrote a Linear default would
  // show.
  EaseType untouched = EaseType::OutBack;
  EXPECT_FALSE(ParseEase("outquad", untouched));
  EXPECT_FALSE(ParseEase("", untouched));
  EXPECT_EQ(untouched, EaseType::OutBack);
}

}  // namespace
}  // namespace mp
