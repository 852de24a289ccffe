// The frame step and the level timeline: when entries fire, StopSystem holding back later
// entries, WaitFor holding them back until the player acts or its time-out, marking before the
// action, nothing before the HUD exists, every action, and the safe skipping of entries whose
// subject, animator or target is missing.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "game/flow/scrMoveWithWaypoints.h"
#include "game/flow/scrSlider.h"
#include "game/flow/scrTimer.h"
#include "support/AllocationCounter.h"
#include "support/LevelWorld.h"

namespace mp::test {
namespace {

using T = InvokeTypeEnum;

// The subject is given as a path in the description, because the scene's objects do not exist yet
// when a test builds its entries; Timeline turns the path into a pointer later.
InvokeStruct Entry(T type, float at, const char* subjectPath = nullptr) {
  InvokeStruct e;
  e.invokeType = type;
  e.invokeTimer = at;
  // A std::string must not be built from a null pointer, so an entry without a subject gets an
  // empty path, which Timeline does not look up.
  e.description = subjectPath ? subjectPath : "";
  return e;
}

// A level whose timeline is `entries`; subjects are named by path in their descriptions and
// resolved once the scene's objects exist. `props` adds the subjects.
void Timeline(LevelWorld& lw, int level, std::vector<InvokeStruct> entries,
              std::function<void(World&)> props = {}) {
  // Captured by value, since the hook runs after this call has returned. It replaces whatever was
  // in extra, so a test that needs a further step must wrap the stored hook, as the MoveToTarget
  // tests do.
  lw.plan(level).extra = [entries, props](World& w) {
    // The props come first: a path looked up before its object exists would leave the subject
    // null.
    if (props) props(w);
    auto& g = *w.FindPath("GameManager")->GetComponent<scrGameManager>();
    g.InvokeList = entries;
    // The loop goes over the manager's own copy, as the captured list is const and is not what the
    // level reads. A path that matches nothing leaves the subject null, which the missing-data
    // cases rely on.
    for (InvokeStruct& e : g.InvokeList)
      if (!e.description.empty()) e.subject = w.FindPath(e.description);
  };
}

// Objects A, B, C (shown) and Hidden (hidden) for the entries to act on.
void Props(World& w) {
  for (const char* name : {"A", "B", "C"}) w.CreateObject(name);
  w.CreateObject("Hidden").SetActive(false);
}

// Runs frames until `done` holds; the game time then, or -1 after `limit` seconds.
float TimeWhen(LevelWorld& lw, const std::function<bool()>& done, float limit = 20) {
  // The limit is a reading of the level's clock, not a span from this call. That clock stands
  // still while there is no HUD, so with withHud = false this loop would not end unless `done`
  // came true.
  while (lw.gm().currentGameTime < limit) {
    // Tested before the frame runs, so a condition that already holds returns the present time
    // without moving the level on.
    if (done()) return lw.gm().currentGameTime;
    lw.Frame();
  }
  // Level times are not negative, so -1 fails the EXPECT_NEAR checks of the callers.
  return -1;
}

// ------------------------------------------------------------ when entries fire

TEST(TimelineScan, EntryAtZeroFiresOnTheFirstFrame) {
  // Start already runs the first frame, so the entry must have fired without a further Step.
  LevelWorld lw;
  Timeline(lw, 0, {Entry(T::Enable, 0, "Hidden")}, Props);
  lw.Start(0);
  EXPECT_TRUE(lw.Obj("Hidden").activeSelf());
  EXPECT_TRUE(lw.gm().InvokeList[0].isTriggered);
}

TEST(TimelineScan, EntriesNeedNotBeSorted) {
  LevelWorld lw;
  // The entry due at 5 s is listed before the one due at 2 s. A scan that ended at the first entry
  // not yet due would fire B three seconds late.
  Timeline(lw, 0, {Entry(T::Disable, 5, "A"), Entry(T::Disable, 2, "B")}, Props);
  lw.Start(0);
  // The tolerance of 0.02 s leaves room for one frame at 60 a second, about 0.017 s.
  EXPECT_NEAR(TimeWhen(lw, [&] { return !lw.Obj("B").activeSelf(); }), 2, 0.02);
  EXPECT_TRUE(lw.Obj("A").activeSelf());
  EXPECT_NEAR(TimeWhen(lw, [&] { return !lw.Obj("A").activeSelf(); }), 5, 0.02);
}

// "Later" means later in the list, not in time: A is due at 3 s, long before the stop at 10 s, but
// is listed after it and so stays blocked. The entry at index 0 is listed before the stop and
// fires on time.
TEST(TimelineScan, PendingStopHoldsBackLaterEntriesAndAFiredOneStopsAll) {
  LevelWorld lw;
  Timeline(lw, 0,
           {Entry(T::Enable, 1, "Hidden"), Entry(T::StopSystem, 10), Entry(T::Disable, 3, "A"),
            Entry(T::Disable, 11, "B")},
           Props);
  lw.Start(0);
  EXPECT_NEAR(TimeWhen(lw, [&] { return lw.Obj("Hidden").activeSelf(); }), 1, 0.02);
  EXPECT_NEAR(TimeWhen(lw, [&] { return lw.gm().isInvokeSystemStopped; }), 10, 0.02);
  // Moves the clock to about 13 s, past B's time of 11 s, so B is shown because of the stop and
  // not because it was not due.
  lw.Step(3);
  EXPECT_TRUE(lw.Obj("A").activeSelf()) << "held back until 10 s, then the stop ended the scan";
  EXPECT_TRUE(lw.Obj("B").activeSelf());
  EXPECT_FALSE(lw.gm().InvokeList[2].isTriggered);
}

// A time-out of 0 means that the wait does not end by itself: in the next test such a wait, due at
// 1 s, still holds at about 6 s.
InvokeStruct Wait(WaitConditionEnum condition, float at, float timeOut = 0) {
  InvokeStruct e = Entry(T::WaitFor, at);
  e.waitCondition = condition;
  e.waitTimeOut = timeOut;
  return e;
}

// Call it after Start, as it looks up scene objects and follows the manager's pointers. The stick
// returned is the one the magnet controller uses, so SetAxes on it stands in for the player's
// thumb.
Joystick& ShownStick(LevelWorld& lw) {
  lw.Obj("Canvas/JoystickHolder").SetActive(true);
  lw.Obj("Canvas/JoystickHolder/Joystick").SetActive(true);  // as play shows it
  return *lw.gm().magnetController->joystick;
}

// B stands before the wait in the list although its time, 3 s, is later than the wait's 1 s; list
// order decides what is held. A and C keep their distance from the wait instead of firing together
// when it ends.
TEST(TimelineWait, HoldsLaterEntriesUntilTheStickIsPushedThenTheyRunLate) {
  LevelWorld lw;
  Timeline(lw, 0,
           {Entry(T::Disable, 3, "B"), Wait(WaitConditionEnum::StickRight, 1),
            Entry(T::Disable, 2, "A"), Entry(T::Disable, 2.5f, "C")},
           Props);
  lw.Start(0);
  Joystick& stick = ShownStick(lw);
  lw.Step(5);
  EXPECT_FALSE(lw.Obj("B").activeSelf()) << "an entry before the wait fires on time";
  EXPECT_TRUE(lw.Obj("A").activeSelf());
  // A push of 0.3 does not count, while the 0.6 used in EachConditionEndsItsWait does, so the
  // threshold lies between the two.
  stick.SetAxes(0.3f, 0);  // not pushed far enough
  lw.Step(1);
  EXPECT_TRUE(lw.Obj("A").activeSelf());
  stick.SetAxes(1, 0);
  // The push needs a frame in which it can be seen; centring the stick before this frame would
  // leave the wait in place.
  lw.Frame();
  float released = lw.gm().currentGameTime;
  // Centring the stick shows that one push is enough: the wait does not start again while A and C
  // are still to come.
  stick.SetAxes(0, 0);
  // A was 1 s after the wait's time, C 1.5 s: so they are after the push.
  EXPECT_NEAR(TimeWhen(lw, [&] { return !lw.Obj("A").activeSelf(); }), released + 1, 0.05);
  EXPECT_NEAR(TimeWhen(lw, [&] { return !lw.Obj("C").activeSelf(); }), released + 1.5f, 0.05);
}

TEST(TimelineWait, TimeOutEndsTheWaitWhenThePlayerDoesNothing) {
  LevelWorld lw;
  // The wait starts at 1 s and times out 3 s later, at 4 s. A was due 0.5 s after the wait's time,
  // so it fires at 4 + 0.5 = 4.5 s.
  Timeline(lw, 0, {Wait(WaitConditionEnum::Caught, 1, 3), Entry(T::Disable, 1.5f, "A")}, Props);
  lw.Start(0);
  EXPECT_NEAR(TimeWhen(lw, [&] { return !lw.Obj("A").activeSelf(); }), 4.5f, 0.05);
}

TEST(TimelineWait, EachConditionEndsItsWait) {
  struct Case {
    WaitConditionEnum condition;
    std::function<void(LevelWorld&)> act;
  };
  // The inner lambda copies h and v, because it is stored in the case list and runs after this one
  // has returned.
  auto stick = [](float h, float v) {
    return [h, v](LevelWorld& lw) { ShownStick(lw).SetAxes(h, v); };
  };
  std::vector<Case> cases = {
      {WaitConditionEnum::StickRight, stick(0.6f, 0)},
      {WaitConditionEnum::StickLeft, stick(-1, 0)},
      {WaitConditionEnum::StickUp, stick(0, 1)},
      {WaitConditionEnum::StickDown, stick(0, -0.7f)},
      {WaitConditionEnum::Caught,
       [](LevelWorld& lw) {
         // The item is put straight into the magnet's list, so the case does not depend on physics
         // to make a catch.
         lw.gm().magnet->junks.push_back(lw.world().FindObjectOfType<scrJunk>());
       }},
      {WaitConditionEnum::Scored, [](LevelWorld& lw) { lw.gm().currentPoint = 1; }},
      {WaitConditionEnum::Playing,
       [](LevelWorld& lw) { lw.Obj("Canvas/JoystickHolder/Joystick").SetActive(true); }},
  };
  for (const Case& c : cases) {
    std::string name = EnumNames(c.condition)[size_t(c.condition)];
    LevelWorld lw;
    // Gives the level an item for the Caught case to find.
    lw.plan(0).junkPoints = {2};
    // A has the same time as the wait, so its delay after the release is 0 and two frames after
    // the act are enough to see it fire.
    Timeline(lw, 0, {Wait(c.condition, 0.5f), Entry(T::Disable, 0.5f, "A")}, Props);
    lw.Start(0);
    ShownStick(lw);
    // Showing the joystick is what ends the Playing wait, so in that case it must stay hidden
    // until the act. ShownStick is still needed before this, to show the holder around it.
    lw.Obj("Canvas/JoystickHolder/Joystick").SetActive(false);  // before play
    if (c.condition != WaitConditionEnum::Playing)
      lw.Obj("Canvas/JoystickHolder/Joystick").SetActive(true);
    lw.Step(2);
    // Without this check a wait that held nothing back would pass as one ended by the act.
    ASSERT_TRUE(lw.Obj("A").activeSelf()) << name << ": nothing done yet";
    c.act(lw);
    lw.Frames(2);
    EXPECT_FALSE(lw.Obj("A").activeSelf()) << name;
  }
}

TEST(TimelineScan, AfterTheStopTimeAndKeysGoOn) {
  LevelWorld lw;
  Timeline(lw, 2, {Entry(T::StopSystem, 0)});
  lw.Start(2);
  ASSERT_TRUE(lw.gm().isInvokeSystemStopped);
  float before = lw.gm().currentGameTime, adBefore = scrGameManager::adTimer;
  lw.Step(1);
  EXPECT_NEAR(lw.gm().currentGameTime - before, 1, 1e-3);
  EXPECT_NEAR(scrGameManager::adTimer - adBefore, 1, 1e-3);
  // A Ref turns false once its object is destroyed. Asking lw.gm() after the restart would give
  // the new level's manager and prove nothing about the old one.
  Ref<scrGameManager> old = &lw.gm();
  lw.world().input.PressKey(int(Key::E));
  lw.world().Frame(lw.tw().dt());  // the key stays down for this one frame
  EXPECT_FALSE(old) << "E restarted the level";
  // The index is still 2, so the key reloaded the same level rather than moving to another.
  EXPECT_EQ(lw.world().activeSceneIndex(), 2);
}

TEST(TimelineScan, StoredAsFiredNeverFires) {
  LevelWorld lw;
  InvokeStruct e = Entry(T::Enable, 0, "Hidden");
  // Set before Timeline copies the entry. The same entry without the mark fires on the first
  // frame, as EntryAtZeroFiresOnTheFirstFrame shows.
  e.isTriggered = true;
  Timeline(lw, 0, {e}, Props);
  lw.Start(0);
  lw.Step(1);
  EXPECT_FALSE(lw.Obj("Hidden").activeSelf());
}

TEST(TimelineScan, NothingHappensBeforeTheHudExists) {
  LevelWorld lw;
  lw.plan(0).withHud = false;
  Timeline(lw, 0, {Entry(T::Enable, 0, "Hidden")}, Props);
  lw.Start(0);
  lw.Step(1);
  EXPECT_FALSE(lw.Obj("Hidden").activeSelf());
  // Compared exactly, because the clocks must not have been advanced at all during the second that
  // was stepped.
  EXPECT_EQ(lw.gm().currentGameTime, 0);
  EXPECT_EQ(scrGameManager::adTimer, 0);
}

// Sees, when shown, whether the entry that showed it was already marked as fired.
class MarkProbe : public Behaviour {
 public:
  // Static, so the test can read it without finding the component. It outlives a single test,
  // which is why the test clears it first.
  inline static std::vector<bool> seen;
  void OnEnable() override {
    // The probe may be enabled while no manager or timeline exists. It looks at index 0, so the
    // entry that shows it must be the first in the list.
    if (auto* g = scrGameManager::manager.get(); g && !g->InvokeList.empty())
      seen.push_back(g->InvokeList[0].isTriggered);
  }
};

TEST(TimelineScan, EntryIsMarkedBeforeItsActionRuns) {
  LevelWorld lw;
  MarkProbe::seen.clear();
  Timeline(lw, 0, {Entry(T::Enable, 0.5f, "Hidden")}, [](World& w) {
    Props(w);
    // Added while the object is hidden, so OnEnable first runs when the entry shows it.
    w.FindPath("Hidden")->AddComponent<MarkProbe>();
  });
  lw.Start(0);
  lw.Step(1);
  // Comparing the whole list also checks the count: the object was shown once, and the mark was
  // already set at that moment.
  EXPECT_EQ(MarkProbe::seen, std::vector<bool>{true});
}

// ------------------------------------------------------------ the actions

TEST(TimelineActions, ShowHideTeleportRotateAndScale) {
  LevelWorld lw;
  InvokeStruct teleport = Entry(T::Teleport, 0, "A");
  teleport.vec3Val = {1, 2, 3};
  InvokeStruct turn = Entry(T::ChangeRotation, 0, "B");
  turn.vec3Val = {0, 90, 0};
  InvokeStruct scale = Entry(T::ScaleTo, 0, "C");
  scale.vec3Val = {2, 3, 4};
  scale.actionSpeed = 0.5f;
  // A is hidden by the second entry and teleported by the third in the same scan, so this also
  // shows that a hidden subject can be moved.
  Timeline(lw, 0, {Entry(T::Enable, 0, "Hidden"), Entry(T::Disable, 0, "A"), teleport, turn, scale},
           Props);
  lw.Start(0);
  EXPECT_TRUE(lw.Obj("Hidden").activeSelf());
  EXPECT_FALSE(lw.Obj("A").activeSelf());
  EXPECT_EQ(lw.Obj("A").transform().position(), vec3(1, 2, 3));
  EXPECT_NEAR(lw.Obj("B").transform().eulerAngles().y, 90, 1e-3);
  // For ScaleTo, actionSpeed is a duration in seconds: after 0.5 s the scale has arrived.
  lw.Step(0.5f);
  vec3 s = lw.Obj("C").transform().localScale();
  EXPECT_NEAR(s.x, 2, 1e-4);
  EXPECT_NEAR(s.z, 4, 1e-4);
}

TEST(TimelineActions, AnimatorParameters) {
  LevelWorld lw;
  InvokeStruct b = Entry(T::SetAnimationBool, 0, "Rig");
  b.animParameterName = "Open";
  b.animBoolValue = true;
  InvokeStruct f = Entry(T::SetAnimationFloat, 0, "Rig");
  f.animParameterName = "Speed";
  // Float and int parameters share this field; SetAnimationInt turns it into a whole number, as
  // the next test shows.
  f.animIntAndFloatValue = 2.5f;
  InvokeStruct trig = Entry(T::SetAnimationTrigger, 0, "Rig");
  trig.animParameterName = "Jump";
  Timeline(lw, 0, {b, f, trig}, [](World& w) { w.CreateObject("Rig").AddComponent<Animator>(); });
  lw.Start(0);
  Animator& anim = *lw.Obj("Rig").GetComponent<Animator>();
  EXPECT_TRUE(anim.GetBool("Open"));
  EXPECT_EQ(anim.GetFloat("Speed"), 2.5f);
  EXPECT_TRUE(anim.GetTrigger("Jump"));
}

// Casting a float that does not fit into an int, or NaN, is undefined in C++, so the range has to
// be checked before the cast.
TEST(TimelineActions, IntParameterIsTruncatedTowardZeroAndKeptInRange) {
  struct Case {
    float value;
    int expected;
  };
  // -2.9 gives -2, where rounding down would give -3. The row 2147483648 is INT_MAX + 1, the
  // nearest float to INT_MAX, so a plain "greater than float(INT_MAX)" test would let it through
  // to the cast. NaN fails every ordered comparison and needs its own answer, 0.
  for (Case c : {Case{2.9f, 2}, Case{-2.9f, -2}, Case{0.5f, 0}, Case{3e9f, INT_MAX},
                 Case{-3e9f, INT_MIN}, Case{2147483648.0f, INT_MAX}, Case{NAN, 0},
                 Case{INFINITY, INT_MAX}, Case{-INFINITY, INT_MIN}}) {
    LevelWorld lw;
    InvokeStruct e = Entry(T::SetAnimationInt, 0, "Rig");
    e.animParameterName = "Stage";
    e.animIntAndFloatValue = c.value;
    Timeline(lw, 0, {e}, [](World& w) { w.CreateObject("Rig").AddComponent<Animator>(); });
    lw.Start(0);
    // The value handed to the animator, as its call record writes it.
    const auto& calls = lw.Obj("Rig").GetComponent<Animator>()->calls();
    // Guards the back() below, which is undefined on an empty list.
    ASSERT_FALSE(calls.empty()) << c.value;
    EXPECT_EQ(calls.back(), "SetInteger Stage " + std::to_string(c.expected)) << c.value;
  }
}

TEST(TimelineActions, ChangeTextTypesIntoTheSubjectsLabel) {
  LevelWorld lw;
  InvokeStruct e = Entry(T::ChangeText, 0, "Sign");
  e.newTextValue = "GO";
  e.actionSpeed = 1;
  Timeline(lw, 0, {e, Entry(T::ChangeText, 0, "A")}, [](World& w) {
    Props(w);
    w.CreateObject("Sign").AddComponent<Text>().text = "old";
  });
  lw.Start(0);
  // The old text is cleared as soon as the entry fires; typing then fills the label within
  // actionSpeed seconds, here 1.
  EXPECT_EQ(lw.Obj("Sign").GetComponent<Text>()->text, "");
  lw.Step(1.1f);
  EXPECT_EQ(lw.Obj("Sign").GetComponent<Text>()->text, "GO");
  // Entry 1 points at A, which has no Text. Unlike a missing Animator, this is passed over without
  // a log line.
  EXPECT_FALSE(lw.log().Contains("InvokeList[1]")) << "a subject without a label does nothing";
}

// A level's typed hints start and type in play without the heap: their frames, their copies
// of the text and their labels are readied by the first frame. Two run side by side; the
// second hint is longer than the label ever was.
TEST(TimelineActions, TypedHintsTakeNothingFromTheHeapInPlay) {
  LevelWorld lw;
  InvokeStruct first = Entry(T::ChangeText, 3, "Sign");
  first.newTextValue = "Lift the crates onto the belt";
  first.actionSpeed = 0.5f;
  InvokeStruct second = Entry(T::ChangeText, 3.2f, "Tip");
  second.newTextValue = "Drop them into the shredder before the gas runs out";
  second.actionSpeed = 0.5f;
  Timeline(lw, 0, {first, second}, [](World& w) {
    w.CreateObject("Sign").AddComponent<Text>().text = "old";
    w.CreateObject("Tip").AddComponent<Text>();
  });
  lw.Start(0);
  lw.Step(2.5f);  // past the level's opening moves
  // The old text proves that typing has not begun, so the start of both hints falls inside the
  // measured span.
  ASSERT_EQ(lw.Obj("Sign").GetComponent<Text>()->text, "old") << "not typed yet";
  // The span runs from about 2.5 s to 4.5 s. The first hint types from 3 to 3.5 s and the second
  // from 3.2 to 3.7 s, so they overlap for 0.3 s and both end within it.
  EXPECT_EQ(AllocationsIn([&] { lw.Step(2); }), 0u);
  EXPECT_EQ(lw.Obj("Sign").GetComponent<Text>()->text, first.newTextValue);
  EXPECT_EQ(lw.Obj("Tip").GetComponent<Text>()->text, second.newTextValue);
  // Typed again by hand: the buffers came back when the hints ended.
  Text* tip = lw.Obj("Tip").GetComponent<Text>();
  // ChangeString is called directly here, with a text shorter than the one Tip has just shown, so
  // the label already has room for it.
  EXPECT_EQ(AllocationsIn([&] {
              lw.gm().ChangeString(tip, first.newTextValue, 0.2f);
              lw.Step(0.5f);
            }),
            0u);
  EXPECT_EQ(tip->text, first.newTextValue);
}

TEST(TimelineActions, MoveToTargetGoesWhereTheTargetWasAndFacesIt) {
  LevelWorld lw;
  InvokeStruct e = Entry(T::MoveToTarget, 0, "A");
  e.actionSpeed = 1;
  Timeline(lw, 0, {e}, [](World& w) {
    Props(w);
    // A stands at height 1 and the goal at height 5. The move climbs to the goal, but the facing
    // ignores the difference, so it is exactly (1, 0, 0) and does not tilt upward.
    w.FindPath("A")->transform().SetPosition({0, 1, 0});
    w.CreateObject("Goal").transform().SetPosition({10, 5, 0});
  });
  // The target is a pointer to a live Transform and can be set only once Goal exists. The
  // init-capture copies the hook that Timeline stored before the assignment replaces it, and inner
  // runs first because it creates Goal and fills InvokeList.
  lw.plan(0).extra = [inner = lw.plan(0).extra](World& w) {
    inner(w);
    w.FindPath("GameManager")->GetComponent<scrGameManager>()->InvokeList[0].target =
        &w.FindPath("Goal")->transform();
  };
  lw.Start(0);
  Transform& a = lw.Obj("A").transform();
  EXPECT_NEAR(glm::dot(a.forward(), vec3(1, 0, 0)), 1, 1e-4) << "faces the goal at its own height";
  lw.Obj("Goal").transform().SetPosition({-50, 0, 0});  // moving on does not change the move
  // Slightly more than the move's duration of 1 s, so that the last frame of the move is included.
  lw.Step(1.05f);
  EXPECT_NEAR(a.position().x, 10, 1e-3);
  EXPECT_NEAR(a.position().y, 5, 1e-3);
}

TEST(TimelineActions, MoveToTargetWithDontLookKeepsTheFacing) {
  LevelWorld lw;
  InvokeStruct e = Entry(T::MoveToTarget, 0, "A");
  e.dontLook = true;
  e.actionSpeed = 0.5f;
  Timeline(lw, 0, {e}, [](World& w) {
    Props(w);
    // The goal lies along +x while A faces +z. Had A turned towards it, the dot product below
    // would be 0 instead of 1.
    w.CreateObject("Goal").transform().SetPosition({10, 0, 0});
  });
  lw.plan(0).extra = [inner = lw.plan(0).extra](World& w) {
    inner(w);
    w.FindPath("GameManager")->GetComponent<scrGameManager>()->InvokeList[0].target =
        &w.FindPath("Goal")->transform();
  };
  // No Step is needed: the previous test shows that the turn, when there is one, is made as the
  // entry fires.
  lw.Start(0);
  EXPECT_NEAR(glm::dot(lw.Obj("A").transform().forward(), vec3(0, 0, 1)), 1, 1e-5);
}

TEST(TimelineActions, WaypointsTimerAndSliderAttachTheirComponents) {
  LevelWorld lw;
  InvokeStruct path = Entry(T::MoveWithWaypoints, 0, "A");
  path.waypoints = {{1, 0, 0}, {1, 0, 1}};
  path.actionSpeed = 0.25f;
  path.moveStyle = EaseType::Linear;
  InvokeStruct timer = Entry(T::Timer, 0, "Clock");
  timer.startingValue = 10;
  timer.limit = 0;
  InvokeStruct slider = Entry(T::Slider, 0, "Bar");
  slider.sliderTargetValue = 1;
  slider.actionSpeed = 1;
  Timeline(lw, 0, {path, timer, slider}, [](World& w) {
    Props(w);
    w.CreateObject("Clock").AddComponent<Text>();
    w.CreateObject("Bar").AddComponent<Slider>();
  });
  lw.Start(0);
  auto* t = lw.Obj("Clock").GetComponent<scrTimer>();
  // The timer was not in the scene, so finding one shows that the entry attached it; the assertion
  // stops the test before a null pointer is used.
  ASSERT_TRUE(t);
  EXPECT_TRUE(t->isStarted);
  EXPECT_EQ(t->startingValue, 10);
  auto* s = lw.Obj("Bar").GetComponent<scrSlider>();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->targetValue, 1);
  EXPECT_TRUE(lw.Obj("A").GetComponent<scrMoveWithWaypoints>());
  lw.Step(0.6f);
  EXPECT_NEAR(glm::distance(lw.Obj("A").transform().position(), vec3(1, 0, 1)), 0, 1e-4);
  // The mover takes itself off its object when the path is finished.
  EXPECT_FALSE(lw.Obj("A").GetComponent<scrMoveWithWaypoints>());
  EXPECT_EQ(lw.Obj("Bar").GetComponent<Slider>()->value, 1);
}

TEST(TimelineActions, WaypointsEntryReplacesARunningMover) {
  LevelWorld lw;
  InvokeStruct first = Entry(T::MoveWithWaypoints, 0, "A");
  first.waypoints = {{10, 0, 0}, {20, 0, 0}};
  first.actionSpeed = 1;
  // Due at 0.5 s, while the first mover, with an actionSpeed of 1, is still under way.
  InvokeStruct second = Entry(T::MoveWithWaypoints, 0.5f, "A");
  second.waypoints = {{0, 0, 5}};
  second.actionSpeed = 0.5f;
  Timeline(lw, 0, {first, second}, Props);
  lw.Start(0);
  lw.Step(0.55f);
  auto movers = lw.Obj("A").GetComponents<scrMoveWithWaypoints>();
  // Two movers on one object would both write its position, so the old one has to be gone and not
  // merely joined by the new one.
  ASSERT_EQ(movers.size(), 1u);
  EXPECT_EQ(movers[0]->waypoints.size(), 1u);
  EXPECT_EQ(movers[0]->currentWaypointId, 0) << "the new mover starts at its first point";
  lw.Step(1.5f);
  EXPECT_NEAR(glm::distance(lw.Obj("A").transform().position(), vec3(0, 0, 5)), 0, 1e-4);
}

TEST(TimelineActions, TimerEntryOnAFinishedTimerOnlyChangesItsSettings) {
  LevelWorld lw;
  InvokeStruct again = Entry(T::Timer, 1, "Clock");
  again.startingValue = 30;
  again.limit = 0;
  Timeline(lw, 0, {again}, [](World& w) {
    auto& clock = w.CreateObject("Clock");
    clock.AddComponent<Text>().text = "done";
    auto& t = clock.AddComponent<scrTimer>();
    // The state of a timer that has already run to its end before the entry at 1 s fires.
    t.isStarted = t.isFinished = true;
  });
  lw.Start(0);
  lw.Step(1.5f);
  auto& t = *lw.Obj("Clock").GetComponent<scrTimer>();
  EXPECT_EQ(t.startingValue, 30);
  // The entry also sets the current value to the new start. A running timer would have counted
  // about half a second off it by now.
  EXPECT_EQ(t.currentValue, 30) << "it does not run again";
  EXPECT_EQ(lw.Obj("Clock").GetComponent<Text>()->text, "done");
}

TEST(TimelineActions, WinAndLoseEndTheLevel) {
  // Each type gets a level of its own, as a level that is already over could not show that the
  // second entry ended it.
  for (T type : {T::Win, T::Lose}) {
    LevelWorld lw;
    Timeline(lw, 3, {Entry(type, 0.2f)});
    lw.Start(3);
    lw.Step(0.3f);
    EXPECT_TRUE(lw.gm().isGameOver);
    EXPECT_EQ(lw.gm().currentCondition,
              type == T::Win ? TriggerCondition::onWin : TriggerCondition::onLose);
  }
}

// ------------------------------------------------------------ missing data

struct MissingCase {
  const char* name;
  InvokeStruct entry;
  // The complete message expected in the log, with the entry's index and its description in it.
  const char* line;
};

TEST(TimelineMissingData, EntryIsLoggedAndSkippedAndLaterEntriesStillFire) {
  // The path does two jobs: Timeline looks the subject up by it, and the log line quotes it even
  // when nothing was found.
  auto withSubject = [](T type, const char* path) {
    InvokeStruct e = Entry(type, 0, path);
    return e;
  };
  std::vector<MissingCase> cases = {
      {"NoSubject", withSubject(T::Enable, "Nowhere"),
       "InvokeList[0] \"Nowhere\" Enable: no subject; skipped"},
      {"NoAnimator", withSubject(T::SetAnimationBool, "A"),
       "InvokeList[0] \"A\" SetAnimationBool: subject has no Animator; skipped"},
      {"NoAnimatorForInt", withSubject(T::SetAnimationInt, "A"),
       "InvokeList[0] \"A\" SetAnimationInt: subject has no Animator; skipped"},
      {"NoTarget", withSubject(T::MoveToTarget, "A"),
       "InvokeList[0] \"A\" MoveToTarget: no target; skipped"},
      {"NoSubjectForScale", withSubject(T::ScaleTo, "Nowhere"),
       "InvokeList[0] \"Nowhere\" ScaleTo: no subject; skipped"},
      {"NoSubjectForWaypoints", withSubject(T::MoveWithWaypoints, "Nowhere"),
       "InvokeList[0] \"Nowhere\" MoveWithWaypoints: no subject; skipped"},
  };
  for (const MissingCase& c : cases) {
    LevelWorld lw;
    // Both entries are due at 0, so the skipped one must not end the scan before Hidden is
    // reached.
    Timeline(lw, 0, {c.entry, Entry(T::Enable, 0, "Hidden")}, Props);
    lw.Start(0);
    lw.Step(1);
    // One line in a second of frames: the skipped entry is marked as fired, as checked next, or it
    // would be tried and logged again on each frame.
    EXPECT_EQ(lw.log().Count(c.line), 1) << c.name;
    EXPECT_TRUE(lw.gm().InvokeList[0].isTriggered) << c.name;
    EXPECT_TRUE(lw.Obj("Hidden").activeSelf()) << c.name;
  }
}

TEST(TimelineMissingData, DestroyedSubjectIsSkipped) {
  LevelWorld lw;
  Timeline(lw, 0, {Entry(T::Teleport, 0.5f, "A")}, Props);
  lw.Start(0);
  // The subject was found at the start and is lost before the entry's time of 0.5 s. The log can
  // still name it, because the description is kept apart from the pointer.
  lw.world().Destroy(lw.Obj("A"));
  lw.Step(1);
  EXPECT_TRUE(lw.log().Contains("InvokeList[0] \"A\" Teleport: no subject; skipped"));
}

// ------------------------------------------------------------ the rest of the frame step

TEST(FrameStep, ShopRefreshDelayRunsOnlyWhileTheMenuShows) {
  LevelWorld lw;
  lw.store().SetInt("lvl3attempt", 1);
  lw.store().SetInt("3", 1);  // no loading panel, no trailer: the menu stays shown
  lw.Start(3);
  // The first frame already counted down once.
  EXPECT_NEAR(lw.gm().handleUpgradeButtonDelay, 0.1f - lw.tw().dt(), 1e-6);
  // With the first frame, about 0.167 s have been counted. The first 0.1 s use up the delay, which
  // is then set to 0.3, and the remaining 0.067 s or so bring it to about 0.23.
  lw.Step(0.15f);
  EXPECT_GT(lw.gm().handleUpgradeButtonDelay, 0.2f) << "ran out and was set to 0.3";
  lw.hud().OutGameUI->SetActive(false);
  // Read after the menu is hidden and with no frame in between, so the exact comparison below
  // covers every frame that ran without the menu.
  float held = lw.gm().handleUpgradeButtonDelay;
  lw.Step(1);
  EXPECT_EQ(lw.gm().handleUpgradeButtonDelay, held);
}

TEST(FrameStep, VideoModeMouseButtonsBuyAndStartPlay) {
  LevelWorld lw;
  lw.plan(3).setUp = [](scrGameManager& g) { g.isVideoMode = true; };
  lw.Start(3);
  // The input frame is opened by hand, so that the press belongs to the world frame run next.
  lw.world().input.BeginFrame();
  lw.world().input.PressMouse(0);
  lw.world().Frame(lw.tw().dt());
  // The whole call list is compared, so a second purchase from the same press would fail here.
  EXPECT_EQ(FakeUpgrade::Calls(), std::vector<std::string>{"video spend"});

  lw.world().input.BeginFrame();
  lw.world().input.PressMouse(1);
  lw.world().Frame(lw.tw().dt());
  // The flag goes down after play has been started, not before. The start still sees video mode
  // and leaves the panels checked below hidden, although the flag already reads false here.
  EXPECT_FALSE(lw.gm().isVideoMode);
  EXPECT_TRUE(lw.hud().isPlayButtonPressed);
  EXPECT_TRUE(lw.Obj("Canvas/JoystickHolder").activeSelf());
  EXPECT_TRUE(lw.Obj("Canvas/JoystickHolder/Joystick").activeSelf());
  EXPECT_FALSE(lw.hud().InGameUI->activeSelf()) << "still video mode during the call";
  EXPECT_FALSE(lw.hud().settingButton->activeSelf());
  EXPECT_FALSE(lw.Obj("Canvas/GasHolder").activeSelf());
}

}  // namespace
}  // namespace mp::test
