/*
 * Runs coroutines in a small test world with chosen frame times and checks when they resume and
 * what ends them. StartSequence runs a coroutine up to its first wait under an owning component,
 * and the world's frames then carry it on. The coroutines report through pointers to the test's
 * locals, so these must outlive the frames that resume them.
 */
#include <gtest/gtest.h>

#include "engine/sequence/Sequence.h"
#include "support/TestWorld.h"

namespace {

class Owner : public mp::Behaviour {};

mp::Sequence FiveWaits(double* endedAt, int* steps) {
  for (int i = 0; i < 5; ++i) {
    co_await mp::WaitSeconds{0.1f};
    ++*steps;
  }
  *endedAt = mp::World::Current().time.time;
}

TEST(Sequence, FiveWaitsOfATenthEndAfterHalfASecond) {
  // A wait of 0.1 s is 6, 3 or 2 whole frames here. One frame lost per wait would end the last run
  // at 0.75 s instead of 0.5.
  for (float dt : {1.0f / 60.0f, 1.0f / 30.0f, 0.05f}) {
    mp::test::TestWorld tw(dt);
    auto& owner = tw.world().CreateObject("o").AddComponent<Owner>();
    double endedAt = -1;
    int steps = 0;
    auto h = mp::StartSequence(owner, FiveWaits(&endedAt, &steps));
    EXPECT_TRUE(mp::SequenceSystem().IsRunning(h));
    tw.Step(0.6f);
    EXPECT_EQ(steps, 5);
    EXPECT_NEAR(endedAt, 0.5, 1e-4) << "frame time " << dt;
    EXPECT_FALSE(mp::SequenceSystem().IsRunning(h));
  }
}

mp::Sequence Marks(std::vector<std::string>* out) {
  out->push_back("start");
  co_await mp::NextFrame{};
  out->push_back("next-frame");
  co_await mp::EndOfFrame{};
  out->push_back("end-of-frame");
}

TEST(Sequence, RunsToItsFirstWaitAtOnceThenFrameByFrame) {
  mp::test::TestWorld tw;
  auto& owner = tw.world().CreateObject("o").AddComponent<Owner>();
  std::vector<std::string> marks;
  mp::StartSequence(owner, Marks(&marks));
  EXPECT_EQ(marks, std::vector<std::string>{"start"});
  tw.Frame();
  EXPECT_EQ(marks, (std::vector<std::string>{"start", "next-frame", "end-of-frame"}));
}

TEST(Sequence, StopsWithItsHandleItsOwnerOrWhenHidden) {
  mp::test::TestWorld tw;
  auto& a = tw.world().CreateObject("a").AddComponent<Owner>();
  auto& b = tw.world().CreateObject("b").AddComponent<Owner>();
  auto& c = tw.world().CreateObject("c").AddComponent<Owner>();
  double ended = -1;
  int sa = 0, sb = 0, sc = 0;
  auto ha = mp::StartSequence(a, FiveWaits(&ended, &sa));
  auto hb = mp::StartSequence(b, FiveWaits(&ended, &sb));
  auto hc = mp::StartSequence(c, FiveWaits(&ended, &sc));
  // 0.15 s lies between the first wait's end at 0.1 and the second's at 0.2, so each counter
  // stands at 1.
  tw.Step(0.15f);
  mp::StopSequence(ha);
  tw.world().Destroy(b);
  c.gameObject().SetActive(false);
  tw.Step(1.0f);
  EXPECT_EQ(sa, 1);
  EXPECT_EQ(sb, 1);
  EXPECT_EQ(sc, 1);
  EXPECT_FALSE(mp::SequenceSystem().IsRunning(hb));
  EXPECT_FALSE(mp::SequenceSystem().IsRunning(hc));
  EXPECT_EQ(ended, -1);
}

}  // namespace
