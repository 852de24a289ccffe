// `magpile run` with an input script whose events cannot all be carried out: the run goes on
// to its end, logs each one, then exits 1, so a scripted check cannot pass on a typo.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/MagpileRun.h"

namespace mp::test {
namespace {

const std::string kDemo = MAGPILE_FIXTURES_DIR "/demo";

class RunScriptFaults : public MagpileRunTest {};

TEST_F(RunScriptFaults, AnEventThatCannotBeCarriedOutFailsTheRunAfterIt) {
  struct Case {
    const char* event;
    const char* logged;  // "" when the event is carried out
  } cases[] = {
      {R"({"frame": 1, "call": "DemoSpinner.Shout"})", ""},
      {R"({"frame": 1, "click": "Canvas/ShoutButton"})", ""},
      {R"({"frame": 1, "click": "Canvas/Nowhere"})",
       "input: event 0: no object \"Canvas/Nowhere\" to click"},
      {R"({"frame": 1, "call": "DemoSpinner.Whisper"})",
       "input: event 0: DemoSpinner has no operation Whisper"},
      {R"({"frame": 1, "call": "Nobody.Shout"})", "input: event 0: no Nobody in the scene"},
      {R"({"frame": 1, "pointer": "down", "on": "Canvas/Nowhere"})",
       "input: event 0: no interface object \"Canvas/Nowhere\" to point at"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir_ / "s.json") << "[" << c.event << "]";
    int code = -1;
    std::string out = Run("run --assets '" + kDemo + "' --store :memory: --frames 30 --input " +
                              "s.json --dump DemoSpinner.speed",
                          code);
    bool fault = *c.logged != 0;
    EXPECT_EQ(code, fault ? 1 : 0) << c.event << "\n" << out << Err();
    EXPECT_NE(out.find("DemoSpinner.speed = "), std::string::npos) << "the run went on to its end";
    if (fault) {
      EXPECT_NE(out.find(c.logged), std::string::npos) << c.event << "\n" << out;
      EXPECT_NE(Err().find("run: 1 input events could not be carried out"), std::string::npos)
          << Err();
    }
  }
}

}  // namespace
}  // namespace mp::test
