// The log keeps its lines in one buffer: lines read back as written, in order, however they
// were written; the keep limit holds; a line written every frame takes nothing from the heap
// once the log has had room for it.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "support/AllocationCounter.h"

namespace mp::test {
namespace {

TEST(Log, LinesReadBackAsWrittenAndTheSinkHearsEach) {
  Log log;
  std::vector<std::string> heard;
  log.sink = [&](const std::string& line) { heard.push_back(line); };
  log.Write("Magnet touching ", "Floor");
  log.Write(std::string("Magnet contact with ") + "Crate033");
  log.Write("");
  EXPECT_EQ(log.lines().size(), 3u) << "read before the last write";
  log.Write("KnockThis");
  const std::vector<std::string> expected = {"Magnet touching Floor",
                                             "Magnet contact with Crate033", "", "KnockThis"};
  EXPECT_EQ(log.lines(), expected) << "lines written after a read are read too";
  EXPECT_EQ(heard, expected);
  EXPECT_EQ(log.line(1), "Magnet contact with Crate033");
  EXPECT_TRUE(log.Contains("Crate0"));
  EXPECT_FALSE(log.Contains("FloorMagnet")) << "no match across two lines";
  EXPECT_EQ(log.Count("KnockThis"), 1);
  EXPECT_EQ(log.Count("Knock"), 0) << "counts whole lines";
  log.Clear();
  EXPECT_TRUE(log.lines().empty());
  log.Write("after");
  EXPECT_EQ(log.lines(), std::vector<std::string>{"after"});
}

TEST(Log, KeepsAtMostKeepLinesAndTheSinkStillHearsTheRest) {
  Log log;
  log.keep = 2;
  int heard = 0;
  log.sink = [&](const std::string&) { ++heard; };
  for (int i = 0; i < 5; ++i) log.Write("line ", std::to_string(i));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"line 0", "line 1"}));
  EXPECT_EQ(heard, 5);
}

TEST(Log, ALongLineWrittenEveryFrameAllocatesNothingOnceWarm) {
  Log log;
  std::string heard;
  log.sink = [&](const std::string& line) { heard = line; };
  const std::string name = "Barrel015 of the far row, left of the shredder";
  auto frames = [&] {
    for (int i = 0; i < 300; ++i) log.Write("Magnet touching ", name);
  };
  frames();  // warm: the sink's copy has grown to the line's length
  EXPECT_EQ(AllocationsIn(frames), 0u) << "kept lines go to the buffer, not to new strings";
  EXPECT_EQ(log.size(), 600u);
  EXPECT_EQ(log.lines().back(), "Magnet touching " + name);
  EXPECT_EQ(heard, log.lines().back());
}

}  // namespace
}  // namespace mp::test
