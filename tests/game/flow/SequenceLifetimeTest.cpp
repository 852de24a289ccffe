// Timed work that outlives the moment it was started: a sequence that stops itself, hides its
// object or destroys its behaviour ends at its next wait; one started on a hidden object does
// not run; a zero wait from an update resumes on a later frame; the forklift's drop chain
// holds handles, not the forklift itself, so destroying the forklift while its load flies
// leaves the items to be shredded and scored as usual. Run under the sanitizers, every row
// must also be free of use-after-free reports.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/sequence/Sequence.h"
#include "game/forklift/ForkliftWorld.h"
#include "support/TestWorld.h"

namespace mp::test {
namespace {

class Owner : public Behaviour {};

using Marks = std::vector<std::string>;

enum class Act { StopOwnHandle, HideOwnObject, DestroyOwnBehaviour };

struct SelfEnd {
  Act act;
  bool waitFirst;  // act after one NextFrame (resumed by the system), else in the first run
  SequenceHandle handle;
};

Sequence EndsItself(Owner* owner, SelfEnd* how, Marks* marks) {
  if (how->waitFirst) co_await NextFrame{};
  marks->push_back("before");
  switch (how->act) {
    case Act::StopOwnHandle:
      StopSequence(how->handle);
      break;
    case Act::HideOwnObject:
      owner->gameObject().SetActive(false);
      break;
    case Act::DestroyOwnBehaviour:
      owner->world().Destroy(*owner);
      break;
  }
  marks->push_back("after");
  co_await WaitSeconds{0.1f};
  marks->push_back("resumed");
}

Marks RunSelfEnding(Act act, bool waitFirst) {
  TestWorld tw;
  auto& owner = tw.world().CreateObject("o").AddComponent<Owner>();
  Marks marks;
  SelfEnd how{act, waitFirst, {}};
  how.handle = StartSequence(owner, EndsItself(&owner, &how, &marks));
  SequenceHandle started = how.handle;
  tw.Step(0.5f);
  if (SequenceSystem().IsRunning(started)) marks.push_back("still running");
  if (SequenceSystem().runningCount() != 0) marks.push_back("still listed");
  return marks;
}

Sequence Counts(Marks* marks) {
  for (;;) {
    marks->push_back("step");
    co_await NextFrame{};
  }
}

Marks RunOnHiddenOwner() {
  TestWorld tw;
  auto& owner = tw.world().CreateObject("o").AddComponent<Owner>();
  owner.gameObject().SetActive(false);
  Marks marks;
  SequenceHandle h = StartSequence(owner, Counts(&marks));
  tw.Frames(3);
  if (SequenceSystem().IsRunning(h)) marks.push_back("running");
  if (tw.log().Contains("\"o\" is hidden; a sequence of its does not start"))
    marks.push_back("logged");
  return marks;
}

Sequence ZeroWait(Marks* marks) {
  marks->push_back("started in frame " + std::to_string(World::Current().time.frameCount));
  co_await WaitSeconds{0};
  marks->push_back("resumed in frame " + std::to_string(World::Current().time.frameCount));
}

// Starts a zero-length wait from its first update.
class ZeroWaitStarter : public Behaviour {
 public:
  Marks* marks = nullptr;
  void OnUpdate() override {
    if (!begun_) StartSequence(*this, ZeroWait(marks));
    begun_ = true;
  }

 private:
  bool begun_ = false;
};

Marks RunZeroWaitFromUpdate() {
  TestWorld tw;
  Marks marks;
  tw.world().CreateObject("o").AddComponent<ZeroWaitStarter>().marks = &marks;
  tw.Frames(3);
  return marks;
}

Marks RunForkliftDestroyedMidDrop() {
  ForkliftWorld f;
  scrScrapBarCreator::manager->SetEnabled(false);
  f.Play();
  for (int i = 0; i < 3; ++i) f.Enter(i);
  f.lw().Step(2);
  f.DriveIntoDropZone();
  f.lw().Frame();  // the items are on their way above the shredder
  f.world().Destroy(f.fork());
  f.lw().Step(3);
  return {"points " + std::to_string(int(f.gm().currentPoint))};
}

TEST(SequenceLifetime, WorkThatEndsItsOwnerEndsSafely) {
  struct Case {
    const char* name;
    std::function<Marks()> run;
    Marks expected;
  };
  const Marks endsAtItsWait{"before", "after"};
  const std::vector<Case> cases{
      {"stops its own handle after a wait", [] { return RunSelfEnding(Act::StopOwnHandle, true); },
       endsAtItsWait},
      {"hides its object in its first run", [] { return RunSelfEnding(Act::HideOwnObject, false); },
       endsAtItsWait},
      {"hides its object after a wait", [] { return RunSelfEnding(Act::HideOwnObject, true); },
       endsAtItsWait},
      {"destroys its behaviour in its first run",
       [] { return RunSelfEnding(Act::DestroyOwnBehaviour, false); }, endsAtItsWait},
      {"destroys its behaviour after a wait",
       [] { return RunSelfEnding(Act::DestroyOwnBehaviour, true); }, endsAtItsWait},
      {"started on a hidden object", RunOnHiddenOwner, {"logged"}},
      {"zero wait started in an update",
       RunZeroWaitFromUpdate,
       {"started in frame 1", "resumed in frame 2"}},
      {"forklift destroyed while its load flies", RunForkliftDestroyedMidDrop, {"points 30"}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.name;
}

}  // namespace
}  // namespace mp::test
