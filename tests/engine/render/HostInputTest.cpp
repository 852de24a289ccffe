// The window's events as the World sees them: mouse and touch (the first finger is mouse
// button 0) reach the input state and the event system, a finger drags the joystick, the
// arrow keys and WASD drive the joysticks, E and space arrive as the game's keys.
#include "engine/render/HostInput.h"

#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "support/TestWorld.h"

namespace mp::test {
namespace {

// Equal to the canvas reference size, so the canvas scale is 1 and the pointer positions in these
// tests are also reference pixels.
constexpr vec2 kScreen{540, 960};

class HostInputTest : public ::testing::Test {
 protected:
  HostInputTest() {
    canvas_ = &world().CreateObject("Canvas");
    canvas_->AddComponent<Canvas>();
  }
  World& world() { return tw_.world(); }
  Input& in() { return world().input; }

  // A control of `size` reference pixels with its top left at `topLeft`.
  GameObject& AddControl(const char* name, vec2 topLeft, vec2 size) {
    GameObject& g = world().CreateObject(name, &canvas_->transform());
    auto& rt = g.AddComponent<RectTransform>();
    // With both anchors at the same point the parent's size adds nothing, so sizeDelta is the
    // control's full size. The pivot at zero makes anchoredPosition refer to its top left corner.
    rt.anchorMin = rt.anchorMax = rt.pivot = vec2(0);
    rt.anchoredPosition = topLeft;
    rt.sizeDelta = size;
    return g;
  }
  // One host frame: events between BeginFrame and EndFrame, then the World's frame.
  template <class F>
  void Frame(F&& events) {
    host_.BeginFrame();
    events();
    // The host's input has to be complete before the World's frame runs, because the controls and
    // the input state are checked right after that frame.
    host_.EndFrame(kScreen);
    tw_.world().Frame(tw_.dt());
  }

  TestWorld tw_;
  // Built from tw_'s world, so it must stay declared after tw_: members are constructed in
  // declaration order and destroyed in reverse.
  HostInput host_{tw_.world()};
  GameObject* canvas_ = nullptr;
};

TEST_F(HostInputTest, MouseButtonsAndPointerReachTheInputState) {
  Frame([&] { host_.MouseButton(0, true, {100, 200}); });
  EXPECT_TRUE(in().GetMouseButtonDown(0));
  EXPECT_TRUE(in().GetMouseButton(0));
  EXPECT_EQ(in().pointer, vec2(100, 200));
  Frame([&] { host_.MouseMove({120, 210}); });
  EXPECT_FALSE(in().GetMouseButtonDown(0)) << "down only in the frame it went down";
  EXPECT_TRUE(in().GetMouseButton(0));
  EXPECT_EQ(in().pointer, vec2(120, 210));
  Frame([&] { host_.MouseButton(0, false, {121, 211}); });
  EXPECT_TRUE(in().GetMouseButtonUp(0));
  EXPECT_FALSE(in().GetMouseButton(0));
  // The left button was released in the frame before, so a held button 0 here could only come from
  // the right button being mistaken for it.
  Frame([&] { host_.MouseButton(1, true, {5, 5}); });
  EXPECT_TRUE(in().GetMouseButtonDown(1));
  EXPECT_FALSE(in().GetMouseButton(0)) << "the right button is not a tap";
}

// The button covers x 100 to 300 and y 100 to 200, so (150, 150) and (160, 160) are inside and
// (500, 900) is outside. The press selects the button, and the click is counted at the release,
// which need not be at the same point.
TEST_F(HostInputTest, AClickIsAPressAndAReleaseInsideTheButton) {
  GameObject& g = AddControl("Play", {100, 100}, {200, 100});
  Button& b = g.AddComponent<Button>();
  Frame([&] { host_.MouseButton(0, true, {150, 150}); });
  EXPECT_EQ(UiEvents(world()).selected(), &g);
  EXPECT_EQ(b.clickCount, 0) << "runs on release";
  Frame([&] { host_.MouseButton(0, false, {160, 160}); });
  EXPECT_EQ(b.clickCount, 1);
  // A tap that starts and ends within one frame still clicks.
  Frame([&] {
    // By the end of this frame the button is up again, so the click must come from the two events
    // themselves and not from comparing the held state between frames.
    host_.MouseButton(0, true, {150, 150});
    host_.MouseButton(0, false, {150, 150});
  });
  EXPECT_EQ(b.clickCount, 2);
  // Released outside: nothing.
  Frame([&] { host_.MouseButton(0, true, {150, 150}); });
  Frame([&] {
    host_.MouseMove({500, 900});
    host_.MouseButton(0, false, {500, 900});
  });
  EXPECT_EQ(b.clickCount, 2);
}

// The ids 7 and 8 are identities, not indexes: touches lists the fingers in the order they went
// down. The phases checked are 0 for a new touch, 1 for moved, 2 for held still and 3 for ended.
TEST_F(HostInputTest, TheFirstFingerIsMouseButtonZeroAndEveryFingerIsATouch) {
  Frame([&] { host_.FingerDown(7, {50, 60}); });
  EXPECT_TRUE(in().GetMouseButtonDown(0));
  EXPECT_EQ(in().pointer, vec2(50, 60));
  ASSERT_EQ(in().touches.size(), 1u);
  EXPECT_EQ(in().touches[0].phase, 0);
  Frame([&] { host_.FingerDown(8, {400, 500}); });
  ASSERT_EQ(in().touches.size(), 2u);
  EXPECT_EQ(in().touches[0].phase, 2) << "held still";
  EXPECT_EQ(in().pointer, vec2(50, 60)) << "a second finger does not move the pointer";
  Frame([&] {
    // The second finger moves first within the frame, yet the pointer must end up where finger 7
    // went.
    host_.FingerMove(8, {410, 510});
    host_.FingerMove(7, {70, 80});
  });
  EXPECT_EQ(in().touches[0].phase, 1);
  EXPECT_EQ(in().pointer, vec2(70, 80));
  Frame([&] { host_.FingerUp(7, {70, 80}); });
  EXPECT_TRUE(in().GetMouseButtonUp(0));
  EXPECT_EQ(in().touches[0].phase, 3);
  Frame([] {});
  ASSERT_EQ(in().touches.size(), 1u) << "ended touches go the frame after";
  // With finger 7 gone, finger 8 moves up to index 0 but keeps its id, so code that follows a
  // finger has to go by id.
  EXPECT_EQ(in().touches[0].id, 8);
  EXPECT_FALSE(in().GetMouseButton(0)) << "the second finger does not take over the mouse";
}

// The stick is 200 pixels wide, so its radius is 100: a finger 50 pixels right of the centre gives
// 50 / 100 = 0.5. Screen y grows downwards while the stick's vertical axis grows upwards, so y =
// 600, 200 pixels above the centre, would be 2 and is clamped to 1.
TEST_F(HostInputTest, AFingerDragsTheJoystickAndReleasingCentresIt) {
  GameObject& g = AddControl("Joystick", {170, 700}, {200, 200});  // centre (270, 800)
  Joystick& j = g.AddComponent<Joystick>();
  Frame([&] { host_.FingerDown(1, {270, 800}); });
  EXPECT_TRUE(j.isPressed());
  Frame([&] { host_.FingerMove(1, {320, 800}); });
  EXPECT_FLOAT_EQ(j.Horizontal(), 0.5f);
  EXPECT_FLOAT_EQ(j.Vertical(), 0);
  Frame([&] { host_.FingerMove(1, {270, 600}); });  // far above: clamped to the rim
  EXPECT_FLOAT_EQ(j.Vertical(), 1);
  Frame([&] { host_.FingerUp(1, {270, 600}); });
  EXPECT_EQ(j.Horizontal(), 0);
  EXPECT_EQ(j.Vertical(), 0);
}

TEST_F(HostInputTest, ArrowKeysAndWasdDriveTheJoysticks) {
  Joystick& j = AddControl("Joystick", {170, 700}, {200, 200}).AddComponent<Joystick>();
  struct Case {
    std::vector<int> keys;
    vec2 axes;
  };
  // Two keys at right angles give a direction of length 1, so each axis is the square root of one
  // half, about 0.707, and not 1.
  const float d = std::sqrt(0.5f);
  const Case cases[] = {
      {{int(Key::Right)}, {1, 0}}, {{'a'}, {-1, 0}},
      {{int(Key::Up)}, {0, 1}},    {{'s'}, {0, -1}},
      {{'w', 'd'}, {d, d}},        {{int(Key::Left), 'd'}, {0, 0}},
  };
  for (const Case& c : cases) {
    Frame([&] {
      // All keys of a case go down in the same frame. The last case mixes an arrow with a letter,
      // so opposite directions must cancel across the two key sets.
      for (int k : c.keys) host_.Key(k, true);
    });
    EXPECT_NEAR(j.Horizontal(), c.axes.x, 1e-6) << c.keys.front();
    EXPECT_NEAR(j.Vertical(), c.axes.y, 1e-6) << c.keys.front();
    Frame([&] {
      for (int k : c.keys) host_.Key(k, false);
    });
    // An exact comparison, unlike the tolerance above: any small remainder would leave the stick
    // drifting.
    EXPECT_EQ(j.Direction(), vec2(0)) << "let go: back to exactly 0";
  }
  // Once the keys are up they leave the stick alone (a script may be setting it).
  j.SetAxes(0.3f, 0.3f);
  // A frame without key events must not write zero to the stick again, or the axes just set would
  // be lost.
  Frame([] {});
  EXPECT_FLOAT_EQ(j.Horizontal(), 0.3f);
}

// The finger lands at x = 220, 50 pixels left of the centre at 270, which gives -0.5; the right
// key alone would give 1. A sum of both would be 0.5, so the expected value shows that the key is
// ignored, not added.
TEST_F(HostInputTest, KeysDoNotFightAFingerOnTheStick) {
  Joystick& j = AddControl("Joystick", {170, 700}, {200, 200}).AddComponent<Joystick>();
  Frame([&] {
    host_.FingerDown(1, {220, 800});
    host_.Key(int(Key::Right), true);
  });
  EXPECT_FLOAT_EQ(j.Horizontal(), -0.5f) << "the finger wins";
}

TEST_F(HostInputTest, EAndSpaceArriveAsTheGamesKeys) {
  Frame([&] {
    host_.Key('e', true);
    host_.Key(int(Key::Space), true);
  });
  // The character 'e' and Key::E must name the same key. Down holds for one frame only, while
  // GetKey stays true until the release.
  EXPECT_TRUE(in().GetKeyDown('e'));
  EXPECT_TRUE(in().GetKeyDown(Key::E));
  EXPECT_TRUE(in().GetKeyDown(Key::Space));
  Frame([] {});
  EXPECT_FALSE(in().GetKeyDown('e'));
  EXPECT_TRUE(in().GetKey(Key::E)) << "still held";
  // Lets go of both held keys at once, with no separate key-up event for either.
  Frame([&] { host_.ReleaseAll(); });
  EXPECT_FALSE(in().GetKey(Key::E));
  EXPECT_FALSE(in().GetKey(Key::Space));
}

}  // namespace
}  // namespace mp::test
