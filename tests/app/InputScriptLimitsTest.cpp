// Input scripts at the edges of what JSON can say: numbers no float holds, brackets nested past
// any script's need, parse errors in a long list. Each is refused with a message naming the
// place, never a crash or a value cut down to fit.
#include <gtest/gtest.h>

#include <string>

#include "app/InputScript.h"

namespace mp::app {
namespace {

TEST(InputScriptLimits, RefusesWhatNoEventCanMeanNamingThePlace) {
  struct Case {
    std::string script;
    std::string error;
  } cases[] = {
      {R"([{"frame": 1, "joystick": [1e300, 0]}])", "event 0: \"joystick\" must be"},
      {R"([{"frame": 1, "joystick": [0, -1e39]}])", "event 0: \"joystick\" must be"},
      {R"([{"frame": 1, "pointer": "down", "on": "Canvas/Stick", "at": [0, 1e300]}])",
       "event 0: \"at\" must be [x, y]"},
      {R"([{"frame": 1, "key": "e"}, {"time": 1e999, "key": "e"}])",
       "not JSON: number overflow parsing '1e999' (at [1].time)"},
      {R"([{"frame": 1, "key": "e"}, {"frame": 2, "key": "e"},, {"frame": 3}])",
       "not JSON: parse error at line 1, column"},
      {R"([{"frame": 1, "key": "e"}, {"frame": 2, "key": "e"},, {"frame": 3}])", "(at [2])"},
      {"[" + std::string(5000, '[') + std::string(5000, ']') + "]",
       "nested deeper than 2048 levels of brackets at line 1, column 2049"},
      {R"([{"frame": 18446744073709551615, "key": "e"}])", "event 0: \"frame\" must be"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseInputScript(c.script, error)) << c.script.substr(0, 80);
    EXPECT_NE(error.find(c.error), std::string::npos)
        << c.script.substr(0, 80) << "\ngave: " << error;
  }
}

TEST(InputScriptLimits, EdgeValuesThatFitAreKeptExactly) {
  std::string error;
  auto events = ParseInputScript(
      R"([{"frame": 100000000, "joystick": [-1, 1]}, {"time": 0, "joystick": [0.25, -0.5]}])",
      error);
  ASSERT_TRUE(events) << error;
  ASSERT_EQ(events->size(), 2u);
  EXPECT_EQ((*events)[0].frame, 100000000);
  EXPECT_EQ((*events)[0].axes, vec2(-1, 1));
  EXPECT_EQ((*events)[1].axes, vec2(0.25f, -0.5f));
}

}  // namespace
}  // namespace mp::app
