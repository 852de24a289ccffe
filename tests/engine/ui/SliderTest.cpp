/*
 * Checks how a slider stores values and reports changes. SetValue fits the value to the range,
 * rounds it if asked, and notifies when the stored result differs. A counting component on the
 * same object receives the notifications by operation name.
 */
#include <gtest/gtest.h>

#include "UiScene.h"

namespace {

class ChangeCounter : public mp::Component {
 public:
  int changes = 0;
  float lastSeen = -1;
  // Has to be set before the first notification, since Changed reads through it. The counter does
  // not own the slider.
  mp::Slider* slider = nullptr;
  void Changed() {
    ++changes;
    lastSeen = slider->value;
  }
};

TEST(UiSlider, SetValueClampsIntoTheRangeAndRoundsWholeNumbers) {
  struct Case {
    float min, max;
    bool whole;
    float set;
    float value, fraction;
  };
  // 12.7 in 0..10 ends at 10, so rounding never carries the value past the maximum. The fraction
  // is measured from the minimum: 15 in 10..20 is 0.5.
  const Case cases[] = {
      {0, 1, false, 0.25f, 0.25f, 0.25f},
      {0, 1, false, 1.5f, 1, 1},
      {0, 1, false, -2, 0, 0},
      {10, 20, false, 15, 15, 0.5f},
      {10, 20, false, 5, 10, 0},
      {0, 10, true, 3.4f, 3, 0.3f},
      {0, 10, true, 3.6f, 4, 0.4f},
      {0, 10, true, 12.7f, 10, 1},
      {5, 5, false, 9, 5, 0},  // an empty range: the fill reads 0
  };
  mp::test::UiScene ui;
  for (const Case& c : cases) {
    auto& s = ui.tw.world().CreateObject("bar").AddComponent<mp::Slider>();
    s.minValue = c.min;
    s.maxValue = c.max;
    s.wholeNumbers = c.whole;
    s.SetValue(c.set);
    EXPECT_FLOAT_EQ(s.value, c.value) << "set " << c.set << " in " << c.min << ".." << c.max;
    EXPECT_FLOAT_EQ(s.fillFraction(), c.fraction) << "set " << c.set;
  }
}

TEST(UiSlider, ChangeHandlersRunOnlyWhenTheValueChanges) {
  // The handler is stored as a name, so the operation is registered before the slider has to find
  // it.
  mp::Types().Add<ChangeCounter>("ChangeCounter").Operation("Changed", &ChangeCounter::Changed);
  mp::test::UiScene ui;
  auto& g = ui.tw.world().CreateObject("gas");
  auto& s = g.AddComponent<mp::Slider>();
  auto& counter = g.AddComponent<ChangeCounter>();
  counter.slider = &s;
  // With a null target the call still reaches the counter beside the slider.
  s.onValueChanged.push_back({nullptr, "Changed"});
  s.SetValue(0.5f);
  s.SetValue(0.5f);
  s.SetValue(7);  // clamps to 1
  s.SetValue(9);  // still 1
  // lastSeen stays 1 below, which shows that this write reached no handler.
  s.SetValueWithoutNotify(0.2f);
  EXPECT_EQ(counter.changes, 2);
  EXPECT_FLOAT_EQ(counter.lastSeen, 1);
  EXPECT_EQ(s.valueChanges, 2);
  s.SetMaxValue(0.1f);  // shrinking the range clamps the value and notifies
  EXPECT_FLOAT_EQ(s.value, 0.1f);
  EXPECT_EQ(counter.changes, 3);
}

}  // namespace
