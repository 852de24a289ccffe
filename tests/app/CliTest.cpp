// Runs the built `magpile` binary as a user would and reads what it prints.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// What one run left behind. `code` stays -1 unless the shell exited normally. A magpile killed by
// a signal shows as -1 or as the shell's 128 plus the signal number, so a crash cannot pass for
// the codes 0, 1 or 2 the tests expect.
struct Result {
  int code = -1;
  std::string out;
  std::string err;
  std::vector<std::string> lines;  // stdout, one per line
};

// Gives each test a folder of its own for inputs, stores and captured output, and runs the real
// binary through the shell.
class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart, and the counter keeps apart
    // the tests within one process.
    static int counter = 0;
    dir_ = fs::temp_directory_path() /
           ("magpile-cli-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The error_code overload does not throw, so a failed clean-up cannot fail a test that passed.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Write(const std::string& name, const std::string& text) const {
    fs::path p = dir_ / name;
    // Names such as "assets/levels/bad.json" need their folders made first.
    fs::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // magpile is started to read it.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  // Runs magpile with these arguments (each passed as one word) and the environment's
  // MAGPILE_ASSETS cleared.
  Result Run(const std::vector<std::string>& args) const {
    std::string command = "env -u MAGPILE_ASSETS '" + std::string(MAGPILE_BINARY) + "'";
    // Single quotes keep spaces, brackets and double quotes intact and let an empty argument
    // arrive as an empty word. An argument must not contain a single quote itself.
    for (const std::string& a : args) command += " '" + a + "'";
    // Both files are overwritten by the next run, so their contents are copied into the Result
    // before returning.
    command += " >'" + Path("out.txt") + "' 2>'" + Path("err.txt") + "'";
    int status = std::system(command.c_str());
    Result r;
    // std::system returns a wait status, not the exit code, so the code has to be unpacked.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Read(Path("out.txt"));
    r.err = Read(Path("err.txt"));
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) r.lines.push_back(line);
    return r;
  }
  // A file that cannot be opened reads as an empty string.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  fs::path dir_;
};

// The demo level and its template, kept as a fixture apart from the shipped campaign.
const std::string kAssets = MAGPILE_FIXTURES_DIR "/demo";

TEST_F(Cli, RunPlaysTheDemoWithAnInputScriptAndDumpsAProbe) {
  // The events cover a method call by frame, a button click by time and a stick position.
  std::string script = Write("s.json", R"([{"frame": 10, "call": "DemoSpinner.Shout"},
                                           {"time": 0.5, "click": "Canvas/ShoutButton"},
                                           {"frame": 20, "joystick": [1, 0]}])");
  // 120 frames at the default step of 1/60 s make 2 s, long enough for the click at 0.5 s and the
  // lead's own shout after 1 s.
  Result r =
      Run({"run", "--assets", kAssets, "--frames", "120", "--input", script, "--dump",
           "DemoSpinner.speed", "--dump", "@Spinners/Left.localPosition", "--store", ":memory:"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_THAT(r.lines, ::testing::Contains("demo: the lead spinner turns"));
  EXPECT_THAT(r.lines, ::testing::Contains("demo: left copy of the template"));
  EXPECT_THAT(r.lines, ::testing::Contains("demo: Left spins with Arm"));
  EXPECT_THAT(r.lines, ::testing::Contains("demo: hello from the demo settings from Lead"));
  EXPECT_THAT(r.lines, ::testing::Not(::testing::Contains("demo: never shown")));
  // Shouts from the script's call and its button click, and one from the lead's own call
  // after 1 s; the stick is there to be set.
  EXPECT_EQ(std::count(r.lines.begin(), r.lines.end(), "demo: shout"), 3);
  EXPECT_THAT(r.out, ::testing::Not(HasSubstr("input:")));
  // Guards the index below: size() - 2 would wrap around on a shorter list.
  ASSERT_GE(r.lines.size(), 2u);
  // The probes are printed last, in the order their --dump options were given.
  EXPECT_EQ(r.lines[r.lines.size() - 2], "DemoSpinner.speed = 45");
  EXPECT_EQ(r.lines.back(), "@Spinners/Left.localPosition = [-3, 1, 0]");
}

// Two separate processes must agree on the whole of stdout. The in-memory store keeps the first
// run from leaving saved values for the second.
TEST_F(Cli, RunWithTheSameSeedPrintsTheSameLines) {
  std::vector<std::string> args = {"run",       "--assets", kAssets,
                                   "--seconds", "2",        "--seed",
                                   "7",         "--dump",   "DemoSpinner.message",
                                   "--store",   ":memory:"};
  Result a = Run(args);
  Result b = Run(args);
  ASSERT_EQ(a.code, 0) << a.err;
  EXPECT_EQ(a.out, b.out);
}

TEST_F(Cli, RunRefusesBadInputScriptsWithExitCodeTwo) {
  // The first script is cut off and fails as JSON; the others parse but hold a faulty event.
  // Events are numbered from 0, so the bad second entry is reported as "event 1".
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"[{\"frame\": 1,", "not JSON"},
      {R"([{"frame": 1, "key": "e"}, {"frame": 2, "wave": true}])",
       "event 1: unknown event kind \"wave\""},
      {R"([{"key": "e"}])", "event 0: needs a \"frame\" or a \"time\""},
      {R"([{"frame": "soon", "key": "e"}])", "event 0: \"frame\" must be a whole number"},
  };
  for (const Case& c : cases) {
    std::string script = Write("bad.json", c.script);
    Result r = Run(
        {"run", "--assets", kAssets, "--frames", "5", "--input", script, "--store", ":memory:"});
    EXPECT_EQ(r.code, 2) << c.script;
    // The message has to name the script's path as well as the fault.
    EXPECT_THAT(r.err, HasSubstr("run: input script " + script + ": ")) << c.script;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.script;
    EXPECT_EQ(r.out, "") << "nothing runs before the script is accepted";
  }
  // A script that does not exist is refused with the same code as a malformed one.
  Result missing = Run({"run", "--assets", kAssets, "--input", Path("none.json")});
  EXPECT_EQ(missing.code, 2);
  EXPECT_THAT(missing.err, HasSubstr("cannot read the file"));
}

TEST_F(Cli, RunRefusesBadOptionsAndReportsMissingProbes) {
  // The two ways to give a length exclude each other, even when both values are fine alone.
  EXPECT_EQ(Run({"run", "--frames", "1", "--seconds", "2", "--store", ":memory:"}).code, 2);
  EXPECT_EQ(Run({"run", "--dt", "0", "--store", ":memory:"}).code, 2);
  EXPECT_EQ(Run({"run", "--frames", "-3"}).code, 2);
  EXPECT_EQ(Run({"frobnicate"}).code, 2);

  Result level = Run({"run", "--assets", kAssets, "--level", "9", "--store", ":memory:"});
  EXPECT_EQ(level.code, 2);
  EXPECT_THAT(level.err, HasSubstr("run: no level 9: the build lists 1 scenes"));

  // An unknown probe gives code 1, not 2: the command line is well formed, and the fault is in
  // what the scene's component offers.
  Result probe = Run({"run", "--assets", kAssets, "--frames", "1", "--dump", "DemoSpinner.nope",
                      "--store", ":memory:"});
  EXPECT_EQ(probe.code, 1);
  EXPECT_THAT(probe.err,
              HasSubstr("run: --dump DemoSpinner.nope: DemoSpinner has no field \"nope\""));

  Result later = Run({"run", "--assets", kAssets, "--frames", "1", "--autoplay", "--screenshot",
                      Path("shot.png"), "--store", ":memory:"});
  EXPECT_EQ(later.code, 0) << later.err;
  // The bot finds no game manager in the demo scene and presses nothing.
  EXPECT_THAT(later.err, ::testing::Not(HasSubstr("autoplay")));
  // The first four bytes of the PNG signature. The hex escape ends at "P", which is no hex digit.
  // If no file was written, Read gives "" and the check fails with stderr shown instead of
  // throwing.
  EXPECT_EQ(Read(Path("shot.png")).substr(0, 4), "\x89PNG") << later.err;
}

// Command lines that must be refused before anything runs: exit code 2 and a message that
// names the fault, never a crash, a silent default or a run of the wrong length.
TEST_F(Cli, RunAndPlayRefuseBadCommandLinesClearly) {
  // A folder with a .json name, so the name alone cannot be what gets it refused.
  fs::create_directories(dir_ / "folder.json");
  std::error_code ec;
  Write("huge.json", "[");
  // Grows the file to 16,777,217 bytes, one over 16 MiB, without writing them out. An exact excess
  // of one byte tests the limit itself.
  fs::resize_file(dir_ / "huge.json", (uintmax_t(16) << 20) + 1, ec);
  ASSERT_FALSE(ec) << ec.message();
  // The limit of 2147483647 frames is the largest 32-bit signed int. 1e12 s at 1/60 s is 6e13
  // frames, and 3000 s at 0.000001 s is 3e9, so both are over it although 3000 s is an ordinary
  // length. /dev/zero has no end, so it must be turned away before it is read.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"run", "--seconds", "nan"}, "--seconds: expected a finite number of seconds"},
      {{"run", "--seconds", "inf"}, "--seconds: expected a finite number of seconds"},
      {{"run", "--seconds", "1e12"},
       "run: --seconds 1000000000000 at --dt 0.016666666666666666 is 60000000000000 frames, "
       "more than the 2147483647 a run counts"},
      {{"run", "--seconds", "3000", "--dt", "0.000001"}, "more than the 2147483647 a run counts"},
      {{"run", "--frames", "3000000000"},
       "--frames: expected a whole number of frames from 0 to 2147483647, got 3000000000"},
      {{"play", "--seconds", "nan"}, "--seconds: expected a finite number of seconds"},
      {{"play", "--frames", "-1"}, "--frames: expected a whole number of frames"},
      {{"run", "--input", Path("folder.json")},
       "run: input script " + Path("folder.json") + ": not a regular file: a folder"},
      {{"play", "--input", Path("folder.json")},
       "play: input script " + Path("folder.json") + ": not a regular file: a folder"},
      {{"run", "--input", "/dev/zero"}, "run: input script /dev/zero: not a regular file"},
      {{"run", "--input", Path("huge.json")},
       "run: input script " + Path("huge.json") + ": more than the 16 MiB a data file may hold"},
      {{"run", "--store", ""},
       "--store: expected a store file name, or :memory:, got an empty path"},
      {{"play", "--store", ""}, "--store: expected a store file name"},
      {{"soak", "--store", ""}, "--store: expected a store file name"},
      {{"store", "--store", "", "dump"}, "--store: expected a store file name"},
  };
  for (Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--assets", kAssets});
    // The `store` case runs without an assets folder, so the pair just added comes off again.
    if (args[0] == "store") args.erase(args.end() - 2, args.end());
    Result r = Run(args);
    // Puts the whole argument list into the failure message, since the cases share one loop.
    std::string line = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.code, 2) << line << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << line;
    EXPECT_EQ(r.out, "") << line << ": nothing runs";
  }
}

TEST_F(Cli, RunStopsWithExitCodeOneWhenTheFirstSceneIsRefused) {
  // The build list is valid; the fault is one level down, in a scene that gives a number field a
  // string.
  Write("assets/build.json", R"({"scenes": ["levels/bad.json"]})");
  Write(
      "assets/levels/bad.json",
      R"({"objects": [{"name": "A", "components": [{"type": "DemoSpinner", "speed": "fast"}]}]})");
  Result r = Run({"run", "--assets", Path("assets"), "--frames", "3", "--store", ":memory:"});
  // Code 1 separates refused content from a refused command line, which gives 2. The fault is
  // looked for on stdout and has to name the file, object, component and field.
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(r.lines, ::testing::Contains("levels/bad.json: object \"A\", component DemoSpinner, "
                                           "field \"speed\": expected a number, got \"fast\""));
}

TEST_F(Cli, TheAssetsFolderComesFromTheEnvironmentWhenNotGiven) {
  Write("assets/build.json", R"({"scenes": ["levels/one.json"]})");
  Write(
      "assets/levels/one.json",
      R"({"objects": [{"name": "A", "components": [{"type": "DemoSpinner", "message": "from env"}]}]})");
  // Run cannot be used here because it clears MAGPILE_ASSETS, so the command is put together by
  // hand, with both streams going to one file.
  std::string command = "MAGPILE_ASSETS='" + Path("assets") + "' '" + MAGPILE_BINARY +
                        "' run --frames 2 --store :memory: >'" + Path("env.txt") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_THAT(Read(Path("env.txt")), HasSubstr("demo: from env"));
}

TEST_F(Cli, PlayOpensTheWindowAndPlaysTheLevel) {
  // The child process inherits this through std::system. It is unset right after the run so that
  // later tests do not see it.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);  // no display needed
  Result r = Run(
      {"play", "--assets", kAssets, "--store", ":memory:", "--size", "270x480", "--frames", "30"});
  unsetenv("SDL_VIDEODRIVER");
  // Skips only for exit code 1 with a message about the window; other failures go on to the
  // assertion below.
  if (r.code == 1 && r.err.find("window") != std::string::npos)
    GTEST_SKIP() << "no GL context here: " << r.err;
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_THAT(r.lines, ::testing::Contains("demo: the lead spinner turns"));
  EXPECT_EQ(Run({"play", "--size", "big"}).code, 2);
}

// With no display server SDL would fall back to an offscreen window nobody sees: `play` says
// so in one line and stops, before it opens the store or prints anything else.
TEST_F(Cli, PlayWithNoDisplaySaysSoAndStops) {
  // SDL_VIDEODRIVER is cleared too, since a value left in the environment would pick a driver by
  // itself. The store is a real file instead of :memory:, so that its absence can be checked
  // afterwards.
  std::string command = "env -u MAGPILE_ASSETS -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '" +
                        std::string(MAGPILE_BINARY) + "' play --assets '" + kAssets +
                        "' --store '" + Path("settings.db") + "' --frames 30 >'" + Path("out.txt") +
                        "' 2>'" + Path("err.txt") + "'";
  int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // Compared whole, so a second line on stderr would fail the test.
  EXPECT_EQ(Read(Path("err.txt")), "no display: set DISPLAY, or run under xvfb-run\n");
  EXPECT_EQ(Read(Path("out.txt")), "");
  EXPECT_FALSE(fs::exists(Path("settings.db"))) << "the store is not touched";
}

TEST_F(Cli, StoreSetsGetsDumpsAndResets) {
  std::string store = Path("settings.db");
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "store");
    args.push_back("--store");
    args.push_back(store);
    return Run(args);
  };
  EXPECT_EQ(run({"set", "Money", "float", "12.5"}).code, 0);
  EXPECT_EQ(run({"set", "lastPlayedLevel", "int", "3"}).code, 0);
  // A negative number must be taken as a value and not as an option.
  EXPECT_EQ(run({"set", "Debt", "int", "-5"}).code, 0);
  EXPECT_EQ(run({"set", "Name", "string", "crane one"}).code, 0);
  EXPECT_EQ(run({"get", "Money"}).out, "12.5\n");
  EXPECT_EQ(run({"get", "Name"}).out, "crane one\n");
  EXPECT_EQ(run({"get", "Debt"}).out, "-5\n");

  Result dump = run({"dump"});
  ASSERT_EQ(dump.code, 0) << dump.err;
  // Both sides are compared as parsed JSON, so key order and spacing do not matter. 12.5 is exact
  // in binary and survives the trip through a float.
  nlohmann::json expected = {
      {"Money", {{"type", "float"}, {"value", 12.5}}},
      {"lastPlayedLevel", {{"type", "int"}, {"value", 3}}},
      {"Debt", {{"type", "int"}, {"value", -5}}},
      {"Name", {{"type", "string"}, {"value", "crane one"}}},
  };
  EXPECT_EQ(nlohmann::json::parse(dump.out), expected);

  Result absent = run({"get", "Nope"});
  EXPECT_EQ(absent.code, 1);
  EXPECT_THAT(absent.err, HasSubstr("store: no key \"Nope\""));
  // A value that does not fit its type, a NaN and an unknown type name are each refused; the read
  // after them shows the earlier 12.5 still in place.
  EXPECT_EQ(run({"set", "Money", "int", "lots"}).code, 2);
  EXPECT_EQ(run({"set", "Money", "float", "nan"}).code, 2);
  EXPECT_EQ(run({"set", "Money", "double", "1"}).code, 2);
  EXPECT_EQ(run({"get", "Money"}).out, "12.5\n") << "refused writes change nothing";

  EXPECT_EQ(run({"reset"}).code, 0);
  EXPECT_EQ(nlohmann::json::parse(run({"dump"}).out), nlohmann::json::object());
}

// `store set` writes exactly the floats the game reads back: a value the store would read as
// the default (not finite, or beyond a float) is refused with exit code 2.
TEST_F(Cli, StoreSetRefusesFloatsTheGameWouldNotRead) {
  std::string store = Path("settings.db");
  auto set = [&](const std::string& value) {
    return Run({"store", "set", "Money", "float", value, "--store", store});
  };
  // A plain value first, so that the refusals below cannot come from the store itself failing.
  ASSERT_EQ(set("12.5").code, 0);
  // (A value starting with "-" and a letter, such as -inf, is taken for an option and refused.)
  for (const char* value : {"inf", "infinity", "nan", "1e39", "", "1e3x"}) {
    Result r = set(value);
    EXPECT_EQ(r.code, 2) << value;
    EXPECT_THAT(r.err, HasSubstr(std::string("\"") + value + "\" is not a finite number")) << value;
  }
  struct Kept {
    const char* value;
    const char* read;
  };
  // The accepted edges: 3.4e38 is just inside the float range on either side of zero, and 1e-45
  // rounds to the smallest subnormal float, about 1.4e-45, which prints back as 1e-45.
  for (Kept k : {Kept{"3.4e38", "3.4e+38"}, Kept{"-3.4e38", "-3.4e+38"}, Kept{"1e-45", "1e-45"}}) {
    ASSERT_EQ(set(k.value).code, 0) << k.value;
    EXPECT_EQ(Run({"store", "get", "Money", "--store", store}).out, std::string(k.read) + "\n");
  }
}

TEST_F(Cli, CheckPassesOnTheShippedAssetsAndFailsOnABadFolder) {
  Result good = Run({"check", "--assets", kAssets});
  EXPECT_EQ(good.code, 0) << good.out;
  ASSERT_FALSE(good.lines.empty());
  // The number of files is left open, so adding a fixture does not break the test.
  EXPECT_THAT(good.lines.back(), ::testing::MatchesRegex("check: [0-9]+ files, no faults"));

  // The scene has two unrelated faults, an unknown component type and a template path that climbs
  // out of the folder. Both must be reported, so the check may not stop at the first.
  Write("bad/build.json", R"({"scenes": ["levels/a.json"]})");
  Write("bad/levels/a.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]},
                                              {"name": "B", "template": "../outside"}]})");
  Result bad = Run({"check", "--assets", Path("bad")});
  EXPECT_EQ(bad.code, 1);
  // ElementsAre fixes the lines, their order and that there are no more. The two files counted are
  // build.json and the scene.
  EXPECT_THAT(bad.lines, ::testing::ElementsAre(
                             "levels/a.json: object \"A\", component Nope: unknown component type",
                             "levels/a.json: object \"B\", field \"template\": path "
                             "\"../outside\" leaves assets/",
                             "check: 2 files, 2 faults"));
}

}  // namespace
