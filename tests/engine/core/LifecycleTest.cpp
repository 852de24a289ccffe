/*
 * Runs small worlds frame by frame and checks when behaviour hooks fire, in what order, and what
 * survives destruction or a scene load. HookRecorder and the small behaviours below append strings
 * such as "r.update" to one static list, which the tests compare whole or count by entry. Each
 * test builds its own TestWorld with a chosen frame time, so the number of fixed steps and the due
 * time of scheduled calls can be worked out by hand. Because the list outlives a world, tests
 * clear it just before the stretch they want to judge.
 */
#include <gtest/gtest.h>

#include "support/HookRecorder.h"
#include "support/TestWorld.h"

using mp::test::HookRecorder;
using mp::test::TestWorld;

namespace {

// The call list is shared by the whole process, so SetUp empties it; otherwise hooks recorded by
// an earlier test would show up in the next one's comparisons.
class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    HookRecorder::Register();
    HookRecorder::Calls().clear();
  }
  std::vector<std::string>& calls() { return HookRecorder::Calls(); }
  // Matches whole entries, so "r.update" does not count "u3.update". The total runs from the last
  // clear, not from the last frame.
  int Count(const std::string& what) {
    return int(std::count(calls().begin(), calls().end(), what));
  }
};

// Create and enable run inside AddComponent, before any frame, while start waits for the first
// frame and comes ahead of its fixed step. A frame time equal to the fixed step gives exactly one
// r.fixed per frame.
TEST_F(Lifecycle, OrderWithinOneFrameAndAcrossFrames) {
  TestWorld tw(0.02f);
  auto& g = tw.world().CreateObject("a");
  g.AddComponent<HookRecorder>();
  EXPECT_EQ(calls(), (std::vector<std::string>{"r.create", "r.enable"}));
  calls().clear();
  tw.Frame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"r.start", "r.fixed", "r.update", "r.late"}));
  calls().clear();
  tw.Frame();
  EXPECT_EQ(calls(), (std::vector<std::string>{"r.fixed", "r.update", "r.late"}));
}

TEST_F(Lifecycle, FixedStepsComeFromAnAccumulator) {
  struct Case {
    float frame;
    std::vector<int> stepsPerFrame;
  };
  // The counts follow from a 0.02 s step with the remainder carried over: 0.05 s gives 2 steps and
  // leaves 0.01, so the next frame has 0.06 and gives 3. The 1.0 s frame is first cut to 1/3 s,
  // hence 16, 17 and 17, which add up to the 50 steps of one full second.
  for (const Case& c : {Case{0.05f, {2, 3, 2, 3}}, Case{0.01f, {0, 1, 0, 1}},
                        Case{0.02f, {1, 1, 1}}, Case{1.0f, {16, 17, 17}}}) {
    TestWorld tw(c.frame);
    tw.world().CreateObject("a").AddComponent<HookRecorder>();
    for (size_t i = 0; i < c.stepsPerFrame.size(); ++i) {
      calls().clear();
      tw.Frame();
      EXPECT_EQ(Count("r.fixed"), c.stepsPerFrame[i])
          << "frame time " << c.frame << ", frame " << i;
    }
  }
}

// A step far too small for the frame time (a scene the check would refuse, set by code) must
// still end the frame: the steps stop at the cap, the rest is dropped with one log line, and
// the next frame starts from an empty accumulator.
TEST_F(Lifecycle, FixedStepsPerFrameAreCapped) {
  struct Case {
    float step;
    float frame;
    std::vector<int> stepsPerFrame;
    bool dropped;
  };
  constexpr int kCap = mp::World::kMaxFixedStepsPerFrame;
  // A step of 0.001 needs at most 334 steps in a 1/3 s frame and loses none: 333, 333 and 334 make
  // 1000 for one second. Halving the step asks for 666, which is over the cap. At 1e-30 the step
  // count does not fit an int, and subtracting such a step from a float near 0.017 leaves it
  // unchanged, so a plain subtracting loop would not end.
  for (const Case& c :
       {Case{1e-30f, 1.0f / 60, {kCap, kCap}, true}, Case{1e-9f, 1.0f / 60, {kCap, kCap}, true},
        Case{0.001f, 1.0f / 3, {333, 333, 334}, false},
        Case{0.0005f, 1.0f / 3, {kCap, kCap}, true}}) {
    TestWorld tw(c.frame);
    tw.world().time.fixedDeltaTime = c.step;
    tw.world().CreateObject("a").AddComponent<HookRecorder>();
    for (size_t i = 0; i < c.stepsPerFrame.size(); ++i) {
      calls().clear();
      tw.Frame();
      EXPECT_EQ(Count("r.fixed"), c.stepsPerFrame[i]) << "step " << c.step << ", frame " << i;
    }
    int drops = 0;
    for (const std::string& line : tw.world().log.lines())
      drops += line.find("physics: ") == 0 &&
               line.find("of fixed steps dropped in one frame") != std::string::npos;
    // Both frames of a capped case drop steps, yet one line is expected for the world, so the
    // message does not repeat per frame.
    EXPECT_EQ(drops, c.dropped ? 1 : 0) << "step " << c.step;
  }
}

TEST_F(Lifecycle, FrameTimeIsCappedAtAThirdOfASecond) {
  TestWorld tw(2.0f);
  tw.Frame();
  EXPECT_FLOAT_EQ(tw.world().time.deltaTime, 1.0f / 3.0f);
}

// The child is active itself but hidden through its parent, which holds back even create. Showing
// the parent runs create and enable within SetActive; start follows in the next frame. The list is
// not cleared here, so the final update count of 1 means that hiding added none.
TEST_F(Lifecycle, InactiveObjectsGetNoHooksUntilShown) {
  TestWorld tw;
  auto& parent = tw.world().CreateObject("p");
  parent.SetActive(false);
  auto& child = tw.world().CreateObject("c", &parent.transform());
  child.AddComponent<HookRecorder>();
  tw.Frames(3);
  EXPECT_TRUE(calls().empty());
  parent.SetActive(true);
  EXPECT_EQ(calls(), (std::vector<std::string>{"r.create", "r.enable"}));
  tw.Frame();
  EXPECT_EQ(Count("r.start"), 1);
  EXPECT_EQ(Count("r.update"), 1);
  parent.SetActive(false);
  EXPECT_EQ(Count("r.disable"), 1);
  tw.Frame();
  EXPECT_EQ(Count("r.update"), 1);
}

TEST_F(Lifecycle, DisabledBehaviourGetsNoUpdatesButStaysCreated) {
  TestWorld tw;
  auto& r = tw.world().CreateObject("a").AddComponent<HookRecorder>();
  tw.Frame();
  r.SetEnabled(false);
  // Cleared after SetEnabled, so that whatever disabling records is left out and the list must
  // stay empty. It also drops the first create and start, which makes the zero counts below mean
  // that neither runs a second time.
  calls().clear();
  tw.Frames(2);
  EXPECT_EQ(calls(), (std::vector<std::string>{}));
  r.SetEnabled(true);
  tw.Frame();
  EXPECT_EQ(Count("r.update"), 1);
  EXPECT_EQ(Count("r.create"), 0);
  EXPECT_EQ(Count("r.start"), 0);
}

// The copy takes over both the inactive state and the label, as the "t." entries show. One create
// and enable pair means that showing the copy leaves the template hidden.
TEST_F(Lifecycle, CopyOfAnInactiveTemplateIsCreatedWhenShown) {
  TestWorld tw;
  auto& tmpl = tw.world().CreateObject("tmpl");
  tmpl.SetActive(false);
  tmpl.AddComponent<HookRecorder>().label = "t";
  auto& copy = tw.world().Instantiate(tmpl);
  EXPECT_TRUE(calls().empty());
  copy.SetActive(true);
  EXPECT_EQ(calls(), (std::vector<std::string>{"t.create", "t.enable"}));
}

TEST_F(Lifecycle, DestroyHappensAtTheEndOfTheFrame) {
  TestWorld tw;
  auto& g = tw.world().CreateObject("a");
  auto& child = tw.world().CreateObject("child", &g.transform());
  // The recorder sits on the child, so its single r.destroy shows that destroying the parent takes
  // the whole subtree with it, once.
  mp::Ref<HookRecorder> r = &child.AddComponent<HookRecorder>();
  mp::Ref<mp::GameObject> ref = &g;
  tw.Frame();
  tw.world().Destroy(g);
  EXPECT_TRUE(ref);  // still there until the frame ends
  EXPECT_TRUE(r);
  tw.Frame();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(r);
  EXPECT_EQ(Count("r.destroy"), 1);
  EXPECT_EQ(tw.world().Find("a"), nullptr);
}

// Unlike an object, a component is gone as soon as Destroy returns: both the Ref and the lookup
// are empty before the next frame.
TEST_F(Lifecycle, DestroyingOneComponentTakesEffectAtOnce) {
  TestWorld tw;
  auto& g = tw.world().CreateObject("a");
  mp::Ref<HookRecorder> r = &g.AddComponent<HookRecorder>();
  tw.Frame();
  tw.world().Destroy(*r);
  EXPECT_FALSE(r);
  EXPECT_EQ(g.GetComponent<HookRecorder>(), nullptr);
  calls().clear();
  tw.Frame();
  EXPECT_TRUE(calls().empty());
}

// A behaviour that destroys itself during its update must not be touched afterwards.
class SelfDestroyer : public mp::Behaviour {
 public:
  void OnUpdate() override { world().Destroy(*this); }
};

TEST_F(Lifecycle, ComponentDestroyingItselfDuringUpdateIsSafe) {
  TestWorld tw;
  auto& g = tw.world().CreateObject("a");
  g.AddComponent<SelfDestroyer>();
  // Added after the self-destroyer, so it comes later in the same update pass. Two updates in two
  // frames show that the removal neither skips nor repeats the neighbour.
  g.AddComponent<HookRecorder>();
  tw.Frames(2);
  EXPECT_EQ(g.GetComponent<SelfDestroyer>(), nullptr);
  EXPECT_EQ(Count("r.update"), 2);
}

// Behaviours with one hook each, named: the phases' own lists must keep creation order while
// types that leave a hook empty leave that phase, and a destroyed behaviour must drop out.
class OnlyUpdate : public mp::Behaviour {
 public:
  std::string name;
  void OnUpdate() override { HookRecorder::Calls().push_back(name + ".update"); }
};
class OnlyFixedAndLate : public mp::Behaviour {
 public:
  std::string name;
  void OnFixedUpdate() override { HookRecorder::Calls().push_back(name + ".fixed"); }
  void OnLateUpdate() override { HookRecorder::Calls().push_back(name + ".late"); }
};

TEST_F(Lifecycle, PhasesKeepCreationOrderAcrossIdleAndDestroyedBehaviours) {
  TestWorld tw(0.02f);
  auto& g = tw.world().CreateObject("a");
  g.AddComponent<OnlyUpdate>().name = "u1";
  g.AddComponent<OnlyFixedAndLate>().name = "f1";
  auto& u2 = g.AddComponent<OnlyUpdate>();
  u2.name = "u2";
  g.AddComponent<OnlyFixedAndLate>().name = "f2";
  const std::vector<std::string> both{"f1.fixed",  "f2.fixed", "u1.update",
                                      "u2.update", "f1.late",  "f2.late"};
  for (int frame = 0; frame < 3; ++frame) {
    calls().clear();
    tw.Frame();
    EXPECT_EQ(calls(), both) << "frame " << frame;
  }
  tw.world().Destroy(u2);
  auto& u3 = tw.world().CreateObject("b").AddComponent<OnlyUpdate>();
  u3.name = "u3";
  g.AddComponent<OnlyFixedAndLate>().name = "f3";
  calls().clear();
  tw.Frames(2);
  const std::vector<std::string> later{"f1.fixed",  "f2.fixed", "f3.fixed", "u1.update",
                                       "u3.update", "f1.late",  "f2.late",  "f3.late"};
  // Compares the last eight calls, which are the second frame's; the order within the frame where
  // u3 and f3 start is left open here.
  EXPECT_EQ(std::vector<std::string>(calls().end() - long(later.size()), calls().end()), later);
  u3.SetEnabled(false);
  calls().clear();
  tw.Frame();
  EXPECT_EQ(Count("u3.update"), 0);
  u3.SetEnabled(true);
  calls().clear();
  tw.Frame();
  EXPECT_EQ(Count("u3.update"), 1);
}

// A behaviour on an object shown only later starts late, yet takes its creation-order place
// among the ones already running, in every phase.
TEST_F(Lifecycle, LateStarterTakesItsCreationPlaceInThePhases) {
  TestWorld tw(0.02f);
  auto& early = tw.world().CreateObject("early");
  early.AddComponent<OnlyFixedAndLate>().name = "f1";
  auto& hidden = tw.world().CreateObject("hidden");
  hidden.SetActive(false);
  hidden.AddComponent<OnlyUpdate>().name = "u2";
  hidden.AddComponent<OnlyFixedAndLate>().name = "f2";
  auto& later = tw.world().CreateObject("later");
  later.AddComponent<OnlyUpdate>().name = "u3";
  later.AddComponent<OnlyFixedAndLate>().name = "f3";
  calls().clear();
  tw.Frames(2);
  EXPECT_EQ(Count("u2.update") + Count("f2.fixed"), 0);
  hidden.SetActive(true);
  calls().clear();
  tw.Frame();
  // The whole frame is compared, so f2 has to stand between f1 and f3 in the very frame it starts,
  // not one frame later.
  EXPECT_EQ(calls(), (std::vector<std::string>{"f1.fixed", "f2.fixed", "f3.fixed", "u2.update",
                                               "u3.update", "f1.late", "f2.late", "f3.late"}));
}

TEST_F(Lifecycle, ScheduledCallRunsOnceAfterItsDelay) {
  TestWorld tw(0.1f);
  auto& r = tw.world().CreateObject("a").AddComponent<HookRecorder>();
  tw.Frame();  // t = 0.1
  // Due at 0.1 + 0.25 = 0.35, midway between the frames at 0.3 and 0.4, so rounding in the summed
  // frame times cannot change which frame makes the call.
  r.Invoke("Ping", 0.25f);
  EXPECT_TRUE(r.IsInvoking("Ping"));
  tw.Frames(2);  // t = 0.3
  EXPECT_EQ(Count("r.ping"), 0);
  tw.Frame();  // t = 0.4 >= 0.35
  EXPECT_EQ(Count("r.ping"), 1);
  tw.Frames(5);
  EXPECT_EQ(Count("r.ping"), 1);
  EXPECT_FALSE(r.IsInvoking("Ping"));
}

// Three frames reach past the cancelled call's delay of 0.1, so a missed cancel would show. An
// unknown name ends in a log line and the frames carry on.
TEST_F(Lifecycle, CancelledAndUnknownCalls) {
  TestWorld tw(0.1f);
  auto& r = tw.world().CreateObject("a").AddComponent<HookRecorder>();
  r.Invoke("Ping", 0.1f);
  r.CancelInvoke("Ping");
  r.Invoke("NoSuchThing", 0.0f);
  tw.Frames(3);
  EXPECT_EQ(Count("r.ping"), 0);
  EXPECT_TRUE(tw.log().Contains("has no operation NoSuchThing"));
}

TEST_F(Lifecycle, SurvivorsOutliveASceneLoad) {
  TestWorld tw;
  mp::World& w = tw.world();
  // The build list and the builder must be in place before the first load: scenes are looked up
  // here by index or name, and the builder fills the world for each load.
  w.SetBuildList({{"one", "one.json"}, {"two", "two.json"}});
  int built = 0;
  w.sceneBuilder = [&](mp::World& world, const mp::SceneInfo& s) {
    ++built;
    world.CreateObject("from-" + s.name);
    return true;
  };
  ASSERT_TRUE(w.LoadSceneNow(0));
  // Created while scene "one" is active, so without the flag it would be cleared away along with
  // from-one.
  auto& keeper = w.CreateObject("music");
  keeper.dontDestroyOnLoad = true;
  w.LoadScene("two");
  EXPECT_NE(w.Find("from-one"), nullptr);  // loads happen at the end of the frame
  tw.Frame();
  EXPECT_EQ(w.Find("from-one"), nullptr);
  EXPECT_NE(w.Find("from-two"), nullptr);
  EXPECT_NE(w.Find("music"), nullptr);
  EXPECT_EQ(w.activeSceneIndex(), 1);
  EXPECT_EQ(w.activeSceneName(), "two");
  EXPECT_EQ(built, 2);
}

}  // namespace
