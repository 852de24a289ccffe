/*
 * Drives buttons through presses and releases, script clicks and host input, and checks which
 * handlers run. An event goes from the scene's event system to a Button, whose onClick entries
 * name operations that are looked up in the type registry; the probe's operations then append a
 * line to one static list that the tests compare. That list outlives each test, so the fixture
 * clears it, and the table tests repeat the set-up for each row with a new scene. The probe types
 * must be registered before a click can find their operations.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiScene.h"

namespace {

using mp::Button;
using mp::GameObject;
using mp::vec2;
using mp::test::RectSetup;
using mp::test::UiScene;

// A component with named operations, as a game handler would register them.
class ClickProbe : public mp::Component {
 public:
  // One list for all probes, so the order of calls across different objects shows up as a single
  // sequence.
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
  // Tells probes apart in the shared list: a button named Play records Play.Hit.
  std::string label = "probe";
  void Hit() { Calls().push_back(label + ".Hit"); }
  void Other() { Calls().push_back(label + ".Other"); }
  // Ties the strings used in onClick to member functions. It runs again with every set-up, so
  // registering the same type repeatedly has to be accepted.
  static void Register() {
    mp::Types()
        .Add<ClickProbe>("ClickProbe")
        .Operation("Hit", &ClickProbe::Hit)
        .Operation("Other", &ClickProbe::Other);
  }
};

// A registered component without the probe's operations.
class Bystander : public mp::Component {
 public:
  // Registered with no operations, so a lookup by name that reaches it has to move on to the next
  // component.
  static void Register() { mp::Types().Add<Bystander>("Bystander"); }
};

class UiButtons : public ::testing::Test {
 protected:
  // GoogleTest calls this before each test, and the table tests call it by hand for each row,
  // since otherwise calls from an earlier row would still be in the list.
  void SetUp() override {
    ClickProbe::Register();
    Bystander::Register();
    ClickProbe::Calls().clear();
  }
  std::vector<std::string>& calls() { return ClickProbe::Calls(); }

  // A 100 x 100 button with its top-left corner at (x, y), clicking probe.Hit on its object.
  Button& AddProbeButton(UiScene& ui, GameObject& parent, std::string name, vec2 topLeft) {
    Button& b = ui.AddButton(name, parent, {{0, 0}, {0, 0}, {0, 0}, topLeft, {100, 100}});
    b.gameObject().AddComponent<ClickProbe>().label = name;
    // With a null target the operation is looked up on the button's own object, which is why the
    // probe sits there.
    b.onClick.push_back({nullptr, "Hit"});
    return b;
  }
};

TEST_F(UiButtons, PressAndReleaseInsideClicksOnce) {
  UiScene ui;
  auto& canvas = ui.AddCanvas("Canvas");
  Button& play = AddProbeButton(ui, canvas, "Play", {100, 100});
  // The press picks the object under the pointer and selects it at once; the click waits for the
  // release.
  EXPECT_EQ(ui.events.PointerDown({150, 150}), &play.gameObject());
  EXPECT_EQ(ui.events.selected(), &play.gameObject());
  EXPECT_TRUE(calls().empty()) << "a press alone does not click";
  // The release need not be at the same point, only inside the same button, which covers 100 to
  // 200 on both axes.
  EXPECT_TRUE(ui.events.PointerUp({160, 140}));
  EXPECT_EQ(calls(), std::vector<std::string>{"Play.Hit"});
  EXPECT_EQ(play.clickCount, 1);
  EXPECT_EQ(play.pressCount, 1);
  EXPECT_EQ(ui.events.clicked, std::vector<std::string>{"Canvas/Play"});
  // The first release used up the press, so another one has nothing to pair with and reports
  // false.
  EXPECT_FALSE(ui.events.PointerUp({160, 140})) << "a second release without a press";
  EXPECT_EQ(play.clickCount, 1);
}

TEST_F(UiButtons, PressesThatDoNotEndInsideTheSameClickableButtonDoNothing) {
  struct Case {
    const char* what;
    vec2 down, up;
    // The defaults describe a clickable, visible button, so a row spells out only what it changes.
    bool interactable = true;
    bool hideBeforeUp = false;
  };
  // A covers x 100 to 200 and B covers 300 to 400, so (350, 150) is on B and (300, 300) is below
  // both.
  const Case cases[] = {
      {"released outside", {150, 150}, {300, 300}},
      {"released on the other button", {150, 150}, {350, 150}},
      {"pressed outside, released inside", {50, 50}, {150, 150}},
      {"not interactable", {150, 150}, {150, 150}, false},
      {"hidden between press and release", {150, 150}, {150, 150}, true, true},
  };
  for (const Case& c : cases) {
    SetUp();
    UiScene ui;
    auto& canvas = ui.AddCanvas("Canvas");
    Button& a = AddProbeButton(ui, canvas, "A", {100, 100});
    AddProbeButton(ui, canvas, "B", {300, 100});
    a.interactable = c.interactable;
    ui.events.PointerDown(c.down);
    // The press was valid when made; hiding the button afterwards shows that the release checks
    // again whether it can be clicked.
    if (c.hideBeforeUp) a.gameObject().SetActive(false);
    EXPECT_FALSE(ui.events.PointerUp(c.up)) << c.what;
    EXPECT_TRUE(calls().empty()) << c.what;
    EXPECT_TRUE(ui.events.clicked.empty()) << c.what;
  }
}

TEST_F(UiButtons, TheTopMostClickableButtonTakesThePress) {
  struct Case {
    const char* what;
    int lowerSortOrder, upperSortOrder;  // canvases: "Lower" first in the hierarchy
    bool upperInteractable, upperActive;
    const char* expected;
  };
  // Upper spans 120 to 220 and Lower 100 to 200, so (150, 150) is inside both. Sort order decides
  // first and the hierarchy breaks ties: 5 against 0 puts Lower on top although its canvas came
  // first.
  const Case cases[] = {
      {"later sibling on top", 0, 0, true, true, "Upper.Hit"},
      {"a higher canvas order wins over hierarchy order", 5, 0, true, true, "Lower.Hit"},
      {"a non-interactable button lets the press through", 0, 0, false, true, "Lower.Hit"},
      {"an inactive button lets the press through", 0, 0, true, false, "Lower.Hit"},
  };
  for (const Case& c : cases) {
    SetUp();
    UiScene ui;
    auto& lowerCanvas = ui.AddCanvas("LowerCanvas", c.lowerSortOrder);
    auto& upperCanvas = ui.AddCanvas("UpperCanvas", c.upperSortOrder);
    AddProbeButton(ui, lowerCanvas, "Lower", {100, 100});
    Button& upper = AddProbeButton(ui, upperCanvas, "Upper", {120, 120});
    // These buttons carry no image, so one that cannot be clicked is passed over and the search
    // goes on to what lies beneath.
    upper.interactable = c.upperInteractable;
    upper.gameObject().SetActive(c.upperActive);
    ui.events.PointerDown({150, 150});
    ui.events.PointerUp({150, 150});
    EXPECT_EQ(calls(), std::vector<std::string>{c.expected}) << c.what;
  }
}

TEST_F(UiButtons, ShownImagesStopPressesFromReachingWhatLiesUnder) {
  // Over the "Lower" button (100..200), something laid on top; the press is at (150, 150).
  using Lay = std::function<void(UiScene&, GameObject & canvas)>;
  // Returns the image so a row can hide its object, disable the component or clear its blocking
  // flag; each of these takes away one condition for stopping a press.
  auto panel = [](UiScene& ui, GameObject& canvas) -> mp::Image& {
    return ui.AddRect("Panel", canvas, {{0, 0}, {0, 0}, {0, 0}, {120, 120}, {100, 100}})
        .AddComponent<mp::Image>();
  };
  struct Case {
    const char* what;
    Lay lay;
    // An empty list means the press was swallowed; otherwise it names the operation that should
    // have run.
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a shown panel stops it", [&](UiScene& ui, GameObject& c) { panel(ui, c); }, {}},
      {"a hidden panel does not",
       [&](UiScene& ui, GameObject& c) { panel(ui, c).gameObject().SetActive(false); },
       {"Lower.Hit"}},
      {"a disabled image does not",
       [&](UiScene& ui, GameObject& c) { panel(ui, c).SetEnabled(false); },
       {"Lower.Hit"}},
      {"a decorative image does not",
       [&](UiScene& ui, GameObject& c) { panel(ui, c).blocksPointers = false; },
       {"Lower.Hit"}},
      {"a dimmed background with a button elsewhere stops it",
       [&](UiScene& ui, GameObject& c) {
         // Stretched over the whole canvas by its anchors, so it lies under the press, while its
         // Close button at 300 to 400 does not. The image blocks by itself, even at partial
         // opacity.
         GameObject& dim = ui.AddRect("Dim", c, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
         dim.AddComponent<mp::Image>().color = {0, 0, 0, 0.45f};
         AddProbeButton(ui, dim, "Close", {300, 300});
       },
       {}},
      {"an image on a button's child takes it to that button",
       [&](UiScene& ui, GameObject& c) {
         Button& over = AddProbeButton(ui, c, "Over", {120, 120});
         // The icon spans 130 to 210 and takes the hit first. It has no button of its own, so the
         // press goes to the one on its parent, not down to Lower.
         ui.AddRect("Icon", over.gameObject(), {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {80, 80}})
             .AddComponent<mp::Image>();
       },
       {"Over.Hit"}},
      {"a button that cannot be clicked, with its image, stops it",
       [&](UiScene& ui, GameObject& c) {
         Button& off = AddProbeButton(ui, c, "Off", {120, 120});
         // The counterpart of the row in the test above where a non-interactable button lets the
         // press through: here the image added to it still blocks.
         off.interactable = false;
         off.gameObject().AddComponent<mp::Image>();
       },
       {}},
  };
  for (const Case& c : cases) {
    SetUp();
    UiScene ui;
    auto& canvas = ui.AddCanvas("Canvas");
    AddProbeButton(ui, canvas, "Lower", {100, 100});
    // Laid after Lower is added, so it is the later sibling and ends up on top; the other order
    // would test nothing.
    c.lay(ui, canvas);
    ui.events.PointerDown({150, 150});
    ui.events.PointerUp({150, 150});
    EXPECT_EQ(calls(), c.expected) << c.what;
  }
}

TEST_F(UiButtons, ChildrenAreOnTopOfTheirParentsWithinACanvas) {
  UiScene ui;
  auto& canvas = ui.AddCanvas("Canvas");
  Button& panel = AddProbeButton(ui, canvas, "Panel", {100, 100});
  // Placed relative to its parent, it covers the same 100 to 200 square as the panel, so only the
  // parent and child order can decide who gets the press at (110, 110).
  AddProbeButton(ui, panel.gameObject(), "Close", {0, 0});  // at the panel's corner
  ui.events.PointerDown({110, 110});
  ui.events.PointerUp({110, 110});
  EXPECT_EQ(calls(), std::vector<std::string>{"Close.Hit"});
}

TEST_F(UiButtons, PressOnNothingClearsTheSelectionAndWorldSpaceCanvasesTakeNoTaps) {
  UiScene ui;
  auto& canvas = ui.AddCanvas("World");
  canvas.GetComponent<mp::Canvas>()->worldSpace = true;
  AddProbeButton(ui, canvas, "Floating", {100, 100});
  GameObject& other = ui.tw.world().CreateObject("Other");
  // Selected beforehand so that the clearing can be seen; without it the null check below would
  // pass even if the press did nothing.
  ui.events.SetSelected(&other);
  EXPECT_EQ(ui.events.PointerDown({150, 150}), nullptr);
  EXPECT_EQ(ui.events.selected(), nullptr);
  ui.events.PointerUp({150, 150});
  EXPECT_TRUE(calls().empty());
}

// A handler's target may be an object, whose components are searched for one that has the
// operation, or a component, which is asked directly. Handlers run in list order, and two may
// share a target.
TEST_F(UiButtons, HandlersBindByOperationNameOnAComponentOrAnObject) {
  UiScene ui;
  auto& canvas = ui.AddCanvas("Canvas");
  auto& manager = ui.tw.world().CreateObject("Manager");
  manager.AddComponent<Bystander>();  // first, but without the operation
  auto& probe = manager.AddComponent<ClickProbe>();
  probe.label = "manager";
  auto& second = ui.tw.world().CreateObject("Second").AddComponent<ClickProbe>();
  second.label = "second";

  // No rectangle is needed, since Click is given the object and does no hit test.
  Button& b = ui.AddButton("Buy", canvas, {});
  b.onClick = {{&manager, "Hit"}, {&second, "Other"}, {&second, "Hit"}};
  EXPECT_TRUE(ui.events.Click(b.gameObject()));
  EXPECT_EQ(calls(), (std::vector<std::string>{"manager.Hit", "second.Other", "second.Hit"}));
  EXPECT_EQ(ui.events.selected(), &b.gameObject());
}

TEST_F(UiButtons, UnboundHandlersAreLoggedAndTheRestStillRun) {
  UiScene ui;
  auto& canvas = ui.AddCanvas("Canvas");
  auto& target = ui.tw.world().CreateObject("Target");
  auto& probe = target.AddComponent<ClickProbe>();
  auto& gone = ui.tw.world().CreateObject("Gone").AddComponent<ClickProbe>();
  Button& b = ui.AddButton("Buy", canvas, {});
  // Three entries fail in three ways: a component without the operation, an object where no
  // component has it, and a target destroyed before the click. The last one is good and must still
  // run.
  b.onClick = {{&probe, "Missing"}, {&target, "Missing"}, {&gone, "Hit"}, {&probe, "Hit"}};
  // Destroyed after binding, so the handler still names a target that no longer exists when the
  // click comes.
  ui.tw.world().Destroy(gone);
  // The click counts as accepted even though three handlers could not run; those failures show
  // only in the log.
  EXPECT_TRUE(b.Click());
  EXPECT_EQ(calls(), std::vector<std::string>{"probe.Hit"});
  auto& log = ui.tw.log();
  EXPECT_TRUE(log.Contains("Button Canvas/Buy: ClickProbe has no operation Missing"));
  EXPECT_TRUE(log.Contains("Button Canvas/Buy: no component of Target has an operation Missing"));
  EXPECT_TRUE(log.Contains("Button Canvas/Buy: the target of Hit is gone"));
}

TEST_F(UiButtons, ScriptClicksFollowTheSameRulesAsTaps) {
  UiScene ui;
  auto& canvas = ui.AddCanvas("Canvas");
  Button& b = AddProbeButton(ui, canvas, "Play", {0, 0});
  b.interactable = false;
  EXPECT_FALSE(ui.events.Click(b.gameObject()));
  // A refused click is counted separately and runs no handler.
  EXPECT_EQ(b.refusedClicks, 1);
  b.interactable = true;
  EXPECT_TRUE(ui.events.Click(b.gameObject()));
  EXPECT_EQ(calls(), std::vector<std::string>{"Play.Hit"});
  // An object without a button gives false and a log line, so a script that names the wrong object
  // can be traced.
  EXPECT_FALSE(ui.events.Click(canvas));
  EXPECT_TRUE(ui.tw.log().Contains("click: Canvas has no Button"));
  // Through the registry, as an input script would call it.
  EXPECT_TRUE(mp::World::CallOperation(b, "Click"));
  // One click through the event system and one through the registry; the refused attempt is not
  // included.
  EXPECT_EQ(b.clickCount, 2);
}

TEST_F(UiButtons, HostInputFeedsThePointer) {
  UiScene ui;
  auto& canvas = ui.AddCanvas("Canvas");
  AddProbeButton(ui, canvas, "Play", {100, 100});
  mp::Input& in = ui.tw.world().input;
  in.pointer = {150, 150};
  in.PressMouse(0);
  // The press and the release are handed over in separate frames, so the event system has to
  // remember the pressed button between the two calls.
  ui.events.ProcessInput(in);
  in.BeginFrame();
  in.ReleaseMouse(0);
  ui.events.ProcessInput(in);
  EXPECT_EQ(calls(), std::vector<std::string>{"Play.Hit"});
}

}  // namespace
