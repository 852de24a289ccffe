// Recorded sessions: a window session written with --record replays headless to the same end
// state, and the golden runs (tests/golden/: a recording of the bot on one level of each
// machine and the replay's committed stdout) still replay byte for byte. After an intended
// change to the game, `make golden` records them again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/MagpileRun.h"

namespace mp::test {
namespace {

// One line of runs.txt. The name is the stem of the run's .input.json and .dump.txt files and also
// becomes the test's name.
struct GoldenRun {
  std::string name;
  int level = 0;
};

// Fields are split at white space, so a name cannot contain any. A line with a name alone keeps
// level 0, and blank lines and lines starting with "#" are skipped.
std::vector<GoldenRun> ReadRuns() {
  std::vector<GoldenRun> runs;
  std::ifstream in(MAGPILE_GOLDEN_DIR "/runs.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    GoldenRun run;
    fields >> run.name >> run.level;
    runs.push_back(run);
  }
  return runs;
}

// Each probe brings its own leading space, so the result can be appended straight to a command.
// Unlike in ReadRuns, a "#" line is not skipped but passed on as a probe.
std::string ProbeArgs() {
  std::string args;
  std::ifstream in(MAGPILE_GOLDEN_DIR "/probes.txt");
  for (std::string probe; std::getline(in, probe);)
    if (!probe.empty()) args += " --dump " + probe;
  return args;
}

// The first line where two texts differ, for a readable failure.
std::string FirstDifference(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string la, lb;
  for (int n = 1;; ++n) {
    // Both reads happen on every turn, which keeps the two texts on the same line number even when
    // one has ended.
    bool ma = bool(std::getline(a, la)), mb = bool(std::getline(b, lb));
    if (!ma && !mb) return "none";
    if (la != lb || ma != mb)
      return "line " + std::to_string(n) + ": want \"" + (ma ? la : "") + "\", got \"" +
             (mb ? lb : "") + "\"";
  }
}

class GoldenRunReplay : public MagpileRunTest, public ::testing::WithParamInterface<GoldenRun> {};

TEST_P(GoldenRunReplay, ReachesTheCommittedEndStateByteForByte) {
  const GoldenRun& run = GetParam();
  std::string dir = MAGPILE_GOLDEN_DIR "/";
  int code = 0;
  std::string out = Run("run --store :memory: --level " + std::to_string(run.level) + " --input '" +
                            dir + run.name + ".input.json'" + ProbeArgs(),
                        code);
  ASSERT_EQ(code, 0) << Err();
  std::string want = ReadFile(dir + run.name + ".dump.txt");
  // An empty golden text would match a run that printed nothing, so it is ruled out before the
  // comparison.
  ASSERT_FALSE(want.empty());
  // Compared as a plain truth value so that a failure prints the first differing line instead of
  // two whole dumps.
  EXPECT_TRUE(out == want) << "the " << run.name << " golden run changed; first difference at "
                           << FirstDifference(want, out)
                           << ". After an intended change: make golden";
}

// The list is read when tests are registered, before any of them runs. GoogleTest wants these
// names unique and made of letters, digits and underscores, which limits the names in runs.txt.
INSTANTIATE_TEST_SUITE_P(Machines, GoldenRunReplay, ::testing::ValuesIn(ReadRuns()),
                         [](const auto& info) { return info.param.name; });

class RecordedSession : public MagpileRunTest {};

// Plays a script in a window while recording it, then feeds the recording to the headless run with
// the same assets and probes. The probe values printed at the end have to be identical.
TEST_F(RecordedSession, AWindowSessionReplaysHeadlessToTheSameEndState) {
  std::string script = (dir_ / "script.json").string();
  std::string recording = (dir_ / "recording.json").string();
  // Presses play, drags the stick and lets go, with a key and a keyboard stick between.
  std::ofstream(script) << R"([
    {"time": 2.6, "pointer": "down", "on": "Canvas/OutGameUI/PlayHolder/PlayButton"},
    {"time": 2.7, "pointer": "up", "on": "Canvas/OutGameUI/PlayHolder/PlayButton"},
    {"time": 3.0, "pointer": "down", "on": "Canvas/JoystickHolder/Joystick"},
    {"time": 3.1, "pointer": "move", "on": "Canvas/JoystickHolder/Joystick", "at": [150, 0]},
    {"time": 4.0, "pointer": "up", "on": "Canvas/JoystickHolder/Joystick", "at": [150, 0]},
    {"time": 4.2, "key": "space"},
    {"time": 4.4, "joystick": [-1, 0.5]}])";
  std::string assets = " --assets '" MAGPILE_FIXTURES_DIR "/window' --store :memory:";
  std::string probes =
      " --dump @Crane/Main.localRotation --dump @Canvas/OutGameUI.active"
      " --dump scrGameManager.currentGas --dump scrGameManager.currentGameTime";
  // Lets SDL open its window without a display. Only the play command needs it, so it is removed
  // before the headless replay.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  int code = 0;
  std::string played = Run("play" + assets + " --seconds 5 --input '" + script + "' --record '" +
                               recording + "'" + probes,
                           code);
  unsetenv("SDL_VIDEODRIVER");
  // Skips only when the failure mentions the window; any other exit code or message falls through
  // to the assertion below.
  if (code == 1 && Err().find("window") != std::string::npos)
    GTEST_SKIP() << "no GL context here: " << Err();
  ASSERT_EQ(code, 0) << Err();
  std::string text = ReadFile(recording);
  // The script aimed with "on", but the recording must hold the resulting position: "at" follows
  // directly after "down", with no object path between.
  EXPECT_THAT(text, ::testing::HasSubstr(R"("pointer":"down","at":[)"));
  EXPECT_THAT(text, ::testing::HasSubstr(R"("key":"space")"));
  EXPECT_THAT(text, ::testing::HasSubstr(R"("joystick":[-1.0,0.5])"));
  EXPECT_THAT(text, ::testing::HasSubstr(R"("end":true)"));

  // No length is given here; the recording's own "end" event stops the replay.
  std::string replayed = Run("run" + assets + " --input '" + recording + "'" + probes, code);
  ASSERT_EQ(code, 0) << Err();
  // Cuts off what each command prints before the first probe, so only the dumps are compared.
  // substr throws when the probe is absent, which is why both outputs are checked for it before
  // tail is called.
  auto tail = [](const std::string& out) { return out.substr(out.find("@Crane/Main")); };
  ASSERT_NE(played.find("@Crane/Main"), std::string::npos) << played;
  ASSERT_NE(replayed.find("@Crane/Main"), std::string::npos) << replayed;
  EXPECT_EQ(tail(replayed), tail(played));
  // Guards against two runs that agree only because nothing happened: the scripted press on play
  // must have hidden this object.
  EXPECT_THAT(played, ::testing::HasSubstr("@Canvas/OutGameUI.active = false"));
}

TEST_F(RecordedSession, AHeadlessRecordingReplaysItsOwnEvents) {
  std::string script = (dir_ / "script.json").string();
  std::string recording = (dir_ / "recording.json").string();
  std::ofstream(script) << R"([
    {"frame": 3, "click": "Canvas/OutGameUI/PlayHolder/PlayButton"},
    {"frame": 5, "joystick": [1, 0]},
    {"frame": 8, "pointer": "down", "at": [270, 800]},
    {"frame": 9, "pointer": "move", "at": [300, 800]},
    {"frame": 10, "pointer": "up", "at": [300, 810]},
    {"frame": 11, "call": "scrGameManager.LoseButton"}])";
  // The step is held as a float, so 0.02 comes back in the recording as 0.019999999552965164.
  std::string args = "run --assets '" MAGPILE_FIXTURES_DIR "/window' --store :memory: --dt 0.02";
  int code = 0;
  Run(args + " --frames 20 --input '" + script + "' --record '" + recording + "'", code);
  ASSERT_EQ(code, 0) << Err();
  // The whole text is compared, so this fixes the file's layout too. Twenty frames are numbered 0
  // to 19, and the end is recorded at 20.
  EXPECT_EQ(ReadFile(recording), R"([
  {"frame":0,"dt":0.019999999552965164},
  {"frame":3,"click":"Canvas/OutGameUI/PlayHolder/PlayButton"},
  {"frame":5,"joystick":[1.0,0.0]},
  {"frame":8,"pointer":"down","at":[270.0,800.0]},
  {"frame":9,"pointer":"move","at":[300.0,800.0]},
  {"frame":10,"pointer":"up","at":[300.0,810.0]},
  {"frame":11,"call":"scrGameManager.LoseButton"},
  {"frame":20,"end":true}
]
)");
}

}  // namespace
}  // namespace mp::test
