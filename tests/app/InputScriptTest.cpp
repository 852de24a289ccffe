/*
 * Exercises the path from script text to game input. ParseInputScript turns JSON into a list of
 * events or an error text, and the tests move that list into an InputPlayer, which carries out
 * what is due at each frame. Every frame is driven by hand in one order: the world's input opens
 * its frame, the player adds its events, pointer input goes through the UI event system where a
 * test needs it, and the world then runs. An event that cannot be carried out leaves an "input:
 * event N" line in the world's log, which the tests read back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/DemoComponents.h"
#include "app/InputScript.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "support/TestWorld.h"

namespace mp::app {
namespace {

TEST(InputScript, ParsesEveryEventKindAtFramesAndTimes) {
  std::string error;
  auto events = ParseInputScript(R"([
    {"frame": 30, "joystick": [0.5, -1]},
    {"time": 1.5, "key": "e"},
    {"frame": 0, "key": "space"},
    {"frame": 2, "mouse": 0},
    {"time": 0, "click": "Canvas/PlayButton"},
    {"frame": 9, "call": "scrGameManager.OnVideoSuccess"}])",
                                 error);
  ASSERT_TRUE(events) << error;
  ASSERT_EQ(events->size(), 6u);
  const auto& e = *events;
  EXPECT_EQ(e[0].kind, InputEvent::Kind::Joystick);
  EXPECT_EQ(e[0].frame, 30);
  EXPECT_EQ(e[0].axes, vec2(0.5f, -1));
  EXPECT_EQ(e[1].kind, InputEvent::Kind::Key);
  // A one-letter key is stored as its character code, while a named key such as "space" is stored
  // as its Key value; both share the code field.
  EXPECT_EQ(e[1].code, 'e');
  EXPECT_DOUBLE_EQ(e[1].time, 1.5);
  // An event set by time carries frame -1, so 0 stays free to mean the first frame, as in the
  // third event.
  EXPECT_EQ(e[1].frame, -1);
  EXPECT_EQ(e[2].code, int(Key::Space));
  EXPECT_EQ(e[3].kind, InputEvent::Kind::Mouse);
  EXPECT_EQ(e[3].code, 0);
  EXPECT_EQ(e[4].text, "Canvas/PlayButton");
  EXPECT_EQ(e[5].text, "scrGameManager.OnVideoSuccess");
  // The index is the event's place in the list counted from 0, so the sixth event has 5. Log lines
  // name events by the same number.
  EXPECT_EQ(e[5].index, 5u);

  // An empty list is a valid script: the result itself must be true even though it holds no
  // events.
  ASSERT_TRUE(ParseInputScript("[]", error));
}

TEST(InputScript, RefusesBadScriptsNamingTheEvent) {
  struct Case {
    const char* script;
    // A fragment looked up anywhere in the message, so the wording after it may change without
    // breaking the row.
    const char* error;
  } cases[] = {
      {"[{\"frame\": 1, \"key\": \"e\"}", "not JSON: "},
      {R"({"frame": 1})", "expected a list of events"},
      {R"([{"frame": 1, "key": "e"}, {"frame": 2, "jump": 1}])",
       "event 1: unknown event kind \"jump\""},
      {R"([{"key": "e"}])", "event 0: needs a \"frame\" or a \"time\""},
      {R"([{"frame": 1, "time": 2, "key": "e"}])", "event 0: has both"},
      {R"([{"frame": 1}])", "event 0: names no event"},
      {R"([{"frame": 1, "key": "e", "mouse": 0}])", "event 0: names more than one event"},
      {R"([{"frame": -1, "key": "e"}])", "event 0: \"frame\" must be a whole number"},
      {R"([{"frame": 1.5, "key": "e"}])", "event 0: \"frame\" must be a whole number"},
      {R"([{"time": "soon", "key": "e"}])", "event 0: \"time\" must be seconds"},
      {R"([{"frame": 1, "joystick": ["a", 0]}])", "event 0: \"joystick\" must be"},
      {R"([{"frame": 1, "joystick": [2, 0]}])", "event 0: \"joystick\" must be"},
      {R"([{"frame": 1, "joystick": [0]}])", "event 0: \"joystick\" must be"},
      {R"([{"frame": 1, "key": 5}])", "event 0: \"key\" must name a key"},
      {R"([{"frame": 1, "key": "bogus"}])", "event 0: \"key\" must name a key"},
      {R"([{"frame": 1, "mouse": 3}])", "event 0: \"mouse\" must be a button"},
      {R"([{"frame": 1, "click": ""}])", "event 0: \"click\" must be an object path"},
      {R"([{"frame": 1, "call": "NoDot"}])", "event 0: \"call\" must be \"Type.Operation\""},
      {R"([{"frame": 1, "call": "A.B.C"}])", "event 0: \"call\" must be \"Type.Operation\""},
      {R"([3])", "event 0: expected an object"},
      {R"([{"frame": 1, "pointer": "tap", "at": [1, 2]}])", "event 0: \"pointer\" must be"},
      {R"([{"frame": 1, "pointer": "down"}])", "event 0: a \"pointer\" event needs"},
      {R"([{"frame": 1, "key": "e", "at": [1, 2]}])", "event 0: \"on\" and \"at\" belong"},
      {R"([{"frame": 1, "pointer": "down", "at": [1]}])", "event 0: \"at\" must be [x, y]"},
      {R"([{"frame": 1, "pointer": "down", "at": [1e9, 0]}])", "event 0: \"at\" must be"},
      {R"([{"frame": 1, "pointer": "up", "on": 3}])", "event 0: \"on\" must be an object path"},
      {R"([{"frame": 1, "screenshot": "shot.jpg"}])", "event 0: \"screenshot\" must be a file"},
      {R"([{"frame": 1, "screenshot": "/tmp/a.png"}])", "event 0: \"screenshot\" must stay"},
      {R"([{"frame": 1, "screenshot": "../a.png"}])", "event 0: \"screenshot\" must stay"},
      {R"([{"frame": 1, "screenshot": "a/../../b.png"}])", "event 0: \"screenshot\" must stay"},
      {R"([{"frame": 1, "screenshot": "a\\b.png"}])", "event 0: \"screenshot\" must stay"},
      {R"([{"frame": 1, "dt": 0}])", "event 0: \"dt\" must be seconds per frame"},
      {R"([{"frame": 1, "dt": 2}])", "event 0: \"dt\" must be seconds per frame"},
      {R"([{"frame": 1, "end": 1}])", "event 0: \"end\" must be true"},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that a message from one row cannot satisfy the next.
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.script, error)) << c.script;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.script << " gave: " << error;
  }
}

// Writes what the input looks like to a behaviour on each frame.
class InputWatcher : public Behaviour {
 public:
  void OnUpdate() override {
    const Input& in = world().input;
    // During OnUpdate the count already includes the running frame. Taking 1 off gives the number
    // the test loop passes to the player, which starts at 0.
    int f = world().time.frameCount - 1;
    if (in.GetKeyDown('e')) LogLine("frame " + std::to_string(f) + ": e down");
    // Asks for held rather than just pressed, so a key that stayed down would write a line on
    // every further frame; the press length check relies on this.
    if (in.GetKey(Key::Space)) LogLine("frame " + std::to_string(f) + ": space held");
    if (in.GetMouseButtonDown(0)) LogLine("frame " + std::to_string(f) + ": mouse down");
    if (in.GetMouseButtonUp(0)) LogLine("frame " + std::to_string(f) + ": mouse up");
  }
};

// One script mixes events that work with events that fail, to show that a failure is logged under
// its own index and does not stop those after it. The list is not sorted by frame: the joystick
// event for frame 1 stands fourth and must still run first.
TEST(InputPlayer, AppliesEventsAtTheStartOfTheirFrameAndReleasesPressesAfterIt) {
  Types().Add<InputWatcher>("InputWatcher");
  RegisterDemoTypes();
  test::TestWorld tw(0.1f);
  World& w = tw.world();
  w.CreateObject("Watcher").AddComponent<InputWatcher>();
  w.CreateObject("Spinner").AddComponent<DemoSpinner>();
  Joystick& stick = w.CreateObject("Stick").AddComponent<Joystick>();
  std::string error;
  auto events = ParseInputScript(R"([
    {"frame": 2, "key": "e"},
    {"time": 0.5, "key": "space"},
    {"frame": 3, "mouse": 0},
    {"frame": 1, "joystick": [0.25, -0.5]},
    {"frame": 4, "call": "DemoSpinner.Shout"},
    {"frame": 4, "call": "Nobody.Shout"},
    {"frame": 4, "call": "DemoSpinner.Whisper"},
    {"frame": 5, "click": "No/Such/Button"}])",
                                 error);
  ASSERT_TRUE(events) << error;
  InputPlayer player(std::move(*events));
  for (int frame = 0; frame < 8; ++frame) {
    // The input's frame opens before the player adds presses to it, and the world runs last, so
    // behaviours see an event in the very frame it was set for.
    w.input.BeginFrame();
    player.BeginFrame(w, frame);
    w.Frame(0.1f);
    if (frame == 1) {
      EXPECT_FLOAT_EQ(stick.Horizontal(), 0.25f);
    }
  }
  // Events that failed count as played too, otherwise the player would never finish here.
  EXPECT_TRUE(player.finished());
  // A scripted stick keeps its last value: it was set at frame 1 and still reads the same after
  // frame 7.
  EXPECT_FLOAT_EQ(stick.Vertical(), -0.5f);
  // The mouse press at frame 3 has no release in the script; the player lets go by itself one
  // frame later, hence "mouse up" at frame 4.
  std::vector<std::string> expected = {
      "frame 2: e down",
      "frame 3: mouse down",
      "frame 4: mouse up",
      "demo: shout",
      "input: event 5: no Nobody in the scene for Nobody.Shout",
      "input: event 6: DemoSpinner has no operation Whisper",
      "frame 5: space held",  // game time 0.5 is reached at the start of frame 5
      "input: event 7: no object \"No/Such/Button\" to click",
  };
  std::vector<std::string> lines;
  // Drops whatever else the world logs, so only the watcher's lines, the player's complaints and
  // the shout are compared.
  for (const std::string& l : w.log.lines())
    if (l.starts_with("frame") || l.starts_with("input") || l == "demo: shout") lines.push_back(l);
  // Order is left open, but each expected line must match exactly one logged line, so a repeated
  // or extra line fails.
  EXPECT_THAT(lines, ::testing::UnorderedElementsAreArray(expected));
  EXPECT_EQ(w.log.Count("frame 5: space held"), 1) << "a key press lasts one frame";
}

// A pointer pressed on the stick, dragged and let go drives the axes through the event system
// as a player's finger does; "on" aims at the object's centre, "at" offsets from it in
// reference pixels, scaled to the screen.
TEST(InputPlayer, PointerEventsDragAnOnScreenStick) {
  // The second screen is half the first in both directions, so the same script must reach the same
  // axes with half the pixel offset.
  for (vec2 screen : {vec2(540, 960), vec2(270, 480)}) {
    test::TestWorld tw(0.1f);
    World& w = tw.world();
    w.CreateObject("Canvas").AddComponent<Canvas>();
    GameObject& o = w.CreateObject("Stick");
    o.transform().SetParent(&w.FindPath("Canvas")->transform(), false);
    RectTransform& rect = o.AddComponent<RectTransform>();
    // The stick reaches 150 from its centre to each side. The drag to 300 therefore ends well
    // outside it, and the horizontal axis must stop at 1.
    rect.sizeDelta = vec2(300, 300);
    Joystick& stick = o.AddComponent<Joystick>();
    std::string error;
    auto events = ParseInputScript(R"([
      {"frame": 1, "pointer": "down", "on": "Canvas/Stick"},
      {"frame": 2, "pointer": "move", "on": "Canvas/Stick", "at": [300, 0]},
      {"frame": 4, "pointer": "up", "on": "Canvas/Stick", "at": [300, 0]},
      {"frame": 5, "pointer": "down", "on": "No/Stick"}])",
                                   error);
    ASSERT_TRUE(events) << error;
    InputPlayer player(std::move(*events));
    InputHooks hooks;
    hooks.screenSize = screen;
    player.SetHooks(hooks);
    // The player needs the screen size to turn aims into pixels, and the event system needs it to
    // find what lies under them. The two must agree, or the pointer would miss the stick.
    UiEvents(w).screenSize = screen;
    for (int frame = 0; frame < 6; ++frame) {
      w.input.BeginFrame();
      player.BeginFrame(w, frame);
      // Runs after the player has moved the pointer and before the world's frame, so a press or
      // drag reaches the stick in the frame it was scripted for.
      UiEvents(w).ProcessInput(w.input);
      w.Frame(0.1f);
      // No event falls on frame 3. The pointer is still down from frame 1, so the axes must hold
      // between the move at 2 and the release at 4.
      if (frame == 3) {
        EXPECT_FLOAT_EQ(stick.Horizontal(), 1) << screen.x;
        EXPECT_NEAR(stick.Vertical(), 0, 1e-5) << screen.x;
      }
    }
    EXPECT_EQ(stick.Horizontal(), 0) << "released sticks read exactly 0";
    EXPECT_EQ(w.log.Count("input: event 3: no interface object \"No/Stick\" to point at"), 1);
  }
}

TEST(InputPlayer, ScreenshotsWaitForTheHostAndAreRefusedWithoutOne) {
  test::TestWorld tw(0.1f);
  World& w = tw.world();
  std::string error;
  auto script = R"([{"frame": 1, "screenshot": "a.png"}, {"frame": 1, "screenshot": "b.png"}])";
  InputPlayer withHost(*ParseInputScript(script, error));
  InputHooks hooks;
  // Its body is empty because having a hook at all is what makes the player accept screenshots;
  // the test collects the paths through TakeScreenshots.
  hooks.screenshot = [](const std::string&) {};
  withHost.SetHooks(hooks);
  InputPlayer alone(*ParseInputScript(script, error));
  for (int frame = 0; frame < 2; ++frame) {
    withHost.BeginFrame(w, frame);
    alone.BeginFrame(w, frame);
    std::vector<std::string> due = withHost.TakeScreenshots();
    std::vector<std::string> expected;
    // Both shots are due at frame 1 and come out together in script order; frame 0 must yield
    // nothing.
    if (frame == 1) expected = {"a.png", "b.png"};
    EXPECT_EQ(due, expected);
    EXPECT_TRUE(alone.TakeScreenshots().empty());
  }
  // Both players write to the same log, so a count of 1 also shows that the one with a hook did
  // not complain.
  EXPECT_EQ(w.log.Count("input: event 0: screenshots need a renderer; use --screenshot or a "
                        "window run"),
            1);
}

}  // namespace
}  // namespace mp::app
