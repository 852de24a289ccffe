/*
 * Declares the commands and their options, parses the arguments once, then hands a filled option
 * struct to the host or tool that was named and returns its exit code. Options write straight into
 * structs that are locals of Main, and the Check functions refuse bad text during the parse, so
 * the code after it can convert values without testing them again. The advertisement service is
 * shared static state and is set just before the headless or the window host starts. With no
 * command at all, control runs down to the window host with its defaults.
 */
#include "app/Cli.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "devtools/Author.h"
#include "devtools/Balance.h"
#include "app/Check.h"
#include "app/DemoComponents.h"
#include "app/HeadlessRun.h"
#include "devtools/Soak.h"
#include "app/StoreTool.h"
#include "app/Window.h"
#include "engine/Engine.h"
#include "game/Register.h"
#include "game/ads/scrTestAdPanel.h"

namespace mp::app {

namespace {

// "540x960": two whole numbers above 0.
std::string CheckSize(const std::string& text) {
  // Works as a CLI11 validator, like the other Check functions here: an empty result accepts the
  // text, anything else is the error shown. The split is at the first x, so 540x960x2 leaves
  // "960x2", which the number test refuses.
  size_t x = text.find('x');
  auto number = [](std::string_view s) {
    // from_chars stops at the first character that is not part of the number, so the end pointer
    // has to be compared too: "540px" would otherwise pass as 540. Empty text and values too large
    // for an int come back as an error code.
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size() && v > 0;
  };
  // The npos test must come first. For "540" both substr calls would return the whole text, since
  // npos + 1 wraps to 0, and a single number would be accepted as a size.
  if (x == std::string::npos || !number(std::string_view(text).substr(0, x)) ||
      !number(std::string_view(text).substr(x + 1)))
    return "expected a window size WxH such as 540x960, got " + text;
  return "";
}

// A number of game seconds: finite, 0 or more.
std::string CheckSeconds(const std::string& text) {
  double v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars also reads "inf" and "nan" as doubles, hence the isfinite test; v < 0 alone would
  // let NaN through, because comparisons with NaN are false.
  if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v) || v < 0)
    return "expected a finite number of seconds, 0 or more, got " + text;
  return "";
}

// A frame count: a whole number from 0 to the largest int.
std::string CheckFrames(const std::string& text) {
  // Read as long long, wider than int, so 2147483648 is parsed whole and then refused by the range
  // test. A negative count is refused as well, so the -1 that means "no limit" in HostOptions
  // comes only from leaving the option out.
  long long v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || v < 0 ||
      v > std::numeric_limits<int>::max())
    return fmt::format("expected a whole number of frames from 0 to {}, got {}",
                       std::numeric_limits<int>::max(), text);
  return "";
}

// A store file: the option given empty would silently mean the user's own store.
std::string CheckStorePath(const std::string& text) {
  if (text.empty()) return "expected a store file name, or :memory:, got an empty path";
  return "";
}

// `--ads`: "test" (the test advertisement panel) or "none" (no service, offers hidden); an
// empty choice keeps the host's default.
void ChooseAdService(const std::string& ads, AdServiceEnum fallback) {
  // IsMember has already limited the option to the two words, so the last branch is the case where
  // --ads was left out.
  scrTestAdPanel::service = ads == "test"   ? AdServiceEnum::Test
                            : ads == "none" ? AdServiceEnum::None
                                            : fallback;
}

}  // namespace

// Returns the exit code of the chosen command, 0 after a help request, or 2 when the arguments do
// not parse.
int Main(int argc, char** argv) {
  // Registration comes before the parse, so the types are in place whichever command is dispatched
  // below.
  RegisterEngineTypes();
  game::RegisterGameTypes();
  RegisterDemoTypes();

  CLI::App app{"magpile: a junkyard crane game. With no command, plays."};
  // At most one command, and none is allowed: that case ends in the window host.
  app.require_subcommand(0, 1);

  // The parser keeps references to these structs and strings and fills them in app.parse, so they
  // must stay alive until then.
  HostOptions play;
  // Starting from the reference size means the split at the end of Main also works when --size is
  // not given.
  std::string size = fmt::format("{}x{}", kReferenceWidth, kReferenceHeight);
  CLI::App* playCmd = app.add_subcommand("play", "play from the stored progress, in a window");
  playCmd->add_option("--level", play.level, "build index to open (the game resumes from 0)")
      ->check(CLI::NonNegativeNumber);
  playCmd->add_option("--store", play.storePath, "settings store file (default: the user's)")
      ->check(CheckStorePath);
  playCmd->add_option("--size", size, "window size in pixels, WxH")->check(CheckSize);
  playCmd->add_option("--assets", play.assetsDir, "assets folder");
  playCmd->add_option("--frames", play.frames, "quit after this many frames (scripted runs)")
      ->check(CheckFrames);
  playCmd->add_option("--seconds", play.seconds, "quit after this much game time (scripted runs)")
      ->check(CheckSeconds);
  playCmd->add_option("--input", play.inputScript, "input script (JSON list of events)");
  playCmd->add_option("--record", play.recordPath, "write the session's input as a script");
  playCmd->add_option("--screenshot", play.screenshot, "save the last frame as PNG");
  // The target is a vector, so several probes can be given and are kept in order.
  playCmd->add_option("--dump", play.probes, "print PROBE = VALUE after quitting (Type.field)");
  std::string playAds;
  playCmd->add_option("--ads", playAds, "advertisements: test (default, a test panel) or none")
      ->check(CLI::IsMember({"test", "none"}));

  // A second HostOptions keeps the defaults and options of run apart from those of play.
  HostOptions run;
  bool autoplay = false;
  std::string screenshot;
  CLI::App* runCmd = app.add_subcommand("run", "run headless at a fixed frame time");
  runCmd->add_option("--level", run.level, "build index to open first (default 0)")
      ->check(CLI::NonNegativeNumber);
  runCmd->add_option("--store", run.storePath, "settings store file, or :memory:")
      ->check(CheckStorePath);
  CLI::Option* frames =
      runCmd->add_option("--frames", run.frames, "frames to run")->check(CheckFrames);
  CLI::Option* seconds =
      runCmd->add_option("--seconds", run.seconds, "game seconds to run (default 10)")
          ->check(CheckSeconds);
  // FrameCount lets a frame count win over seconds, so --frames 600 --seconds 20 would quietly
  // ignore the 20. Giving both is a parse error instead.
  frames->excludes(seconds);
  // The lower bound keeps the frame time above 0, because FrameCount divides by it: 10 seconds at
  // 1/60 come to 600 frames, at 1e-6 to 10 million, which still fits an int.
  runCmd->add_option("--dt", run.dt, "seconds per frame (default 1/60)")
      ->check(CLI::Range(1e-6, 1.0));
  runCmd->add_option("--seed", run.seed, "random seed");
  runCmd->add_option("--input", run.inputScript, "input script (JSON list of events)");
  runCmd->add_option("--record", run.recordPath, "write the run's input as a script");
  runCmd->add_flag("--autoplay", autoplay, "let the autoplay bot play (a log line per attempt)");
  runCmd->add_option("--dump", run.probes, "print PROBE = VALUE at the end (Type.field)");
  runCmd->add_option("--screenshot", screenshot, "save the last frame as PNG (rendered offscreen)");
  runCmd->add_option("--assets", run.assetsDir, "assets folder");
  std::string runAds;
  runCmd
      ->add_option("--ads", runAds,
                   "advertisements: test (a test panel on game time) or none (offers hidden); "
                   "default: requests only logged")
      ->check(CLI::IsMember({"test", "none"}));
  runCmd->add_flag("--log-store-writes", run.logStoreWrites,
                   "print each settings write to stdout once it is committed");

  BalanceOptions balance;
  CLI::App* balanceCmd =
      app.add_subcommand("balance", "the autoplay bot plays every level from an empty store");
  balanceCmd->add_option("--assets", balance.assetsDir, "assets folder");
  balanceCmd->add_option("--max-attempts", balance.maxAttempts, "attempts at one level (default 5)")
      ->check(CLI::Range(1, 1000));
  balanceCmd
      ->add_option("--max-seconds", balance.maxPlaySeconds,
                   "game seconds of play per attempt before the bot gives up (default 240)")
      ->check(CLI::Range(1.0, 100000.0));
  balanceCmd->add_option("--seed", balance.seed, "random seed");
  balanceCmd->add_flag("--verbose", balance.verbose, "also print the engine's log lines");

  SoakOptions soak;
  CLI::App* soakCmd = app.add_subcommand("soak", "many autoplay level plays in one process");
  soakCmd->add_option("--plays", soak.plays, "level plays (default 200)")
      ->check(CLI::Range(1, 1000000));
  soakCmd->add_option("--assets", soak.assetsDir, "assets folder");
  soakCmd->add_option("--store", soak.storePath, "settings store file (default :memory:)")
      ->check(CheckStorePath);
  soakCmd
      ->add_option("--max-seconds", soak.maxPlaySeconds,
                   "game seconds of play per attempt before the bot gives up (default 120)")
      ->check(CLI::Range(1.0, 100000.0));
  soakCmd->add_option("--seed", soak.seed, "random seed");

  std::string checkDir;
  CLI::App* checkCmd = app.add_subcommand("check", "validate every scene, template and data asset");
  checkCmd->add_option("--assets", checkDir, "assets folder");

  StoreArgs store;
  CLI::App* storeCmd = app.add_subcommand("store", "read and edit the settings store");
  storeCmd->add_option("--store", store.path, "settings store file (default: the user's)")
      ->check(CheckStorePath);
  // Exactly one action must be named. The dispatch below relies on this: a bare "store" fails here
  // and never reaches the choice that ends in "reset".
  storeCmd->require_subcommand(1);
  CLI::App* dumpCmd = storeCmd->add_subcommand("dump", "print every key with its type and value");
  CLI::App* getCmd = storeCmd->add_subcommand("get", "print one value");
  // get and set share store.key, which cannot clash because only one of them can be parsed.
  getCmd->add_option("KEY", store.key)->required();
  CLI::App* setCmd = storeCmd->add_subcommand("set", "write one value");
  setCmd->add_option("KEY", store.key)->required();
  setCmd->add_option("TYPE", store.type)
      ->required()
      ->check(CLI::IsMember({"int", "float", "string"}));
  setCmd->add_option("VALUE", store.value)->required();
  CLI::App* resetCmd = storeCmd->add_subcommand("reset", "delete every key");
  // An option the action does not know is passed up to its parent, so "store get KEY --store FILE"
  // works as well as "store --store FILE get KEY".
  for (CLI::App* sub : {dumpCmd, getCmd, setCmd, resetCmd}) sub->fallthrough();

  CreateCubesArgs cubes;
  CLI::App* authorCmd = app.add_subcommand("author", "edit scene files for level authors");
  // A bare "author" is a parse error, so testing cubesCmd alone is enough at dispatch.
  authorCmd->require_subcommand(1);
  CLI::App* cubesCmd = authorCmd->add_subcommand("create-cubes", "run CreateCubes into the scene");
  cubesCmd->add_option("--scene", cubes.scene, "scene file to edit")->required();
  cubesCmd->add_option("--object", cubes.object, "path of the scrCubeLevelCreator's object")
      ->required();
  cubesCmd->add_option("--assets", cubes.assetsDir, "assets folder for template: references");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 throws for a help request too; exit prints the help or the error and returns 0 for
    // help. Its various error codes are folded into 2, the code RunHeadless also uses for bad
    // options.
    return app.exit(e) == 0 ? 0 : 2;
  }

  // At most one top-level command was parsed, so the order of these tests does not matter.
  if (runCmd->parsed()) {
    run.autoplay = autoplay;
    run.screenshot = screenshot;
    ChooseAdService(runAds, AdServiceEnum::Logged);
    return RunHeadless(run);
  }
  if (balanceCmd->parsed()) return RunBalance(balance);
  if (soakCmd->parsed()) return RunSoak(soak);
  if (cubesCmd->parsed()) return RunCreateCubes(cubes);
  if (checkCmd->parsed()) return RunCheck(checkDir.empty() ? DefaultAssetsDir() : checkDir);
  if (storeCmd->parsed()) {
    // "reset" needs no test of its own: one of the four was required, so it is what remains.
    store.action = dumpCmd->parsed()  ? "dump"
                   : getCmd->parsed() ? "get"
                   : setCmd->parsed() ? "set"
                                      : "reset";
    return RunStoreTool(store);
  }
  // Reached by "play" and by a call with no command.
  ChooseAdService(playAds, AdServiceEnum::Test);
  size_t x = size.find('x');
  // stoi gets only digits here, from CheckSize or the default: in "540x960" x is 3, giving "540"
  // and "960".
  play.width = std::stoi(size.substr(0, x));
  play.height = std::stoi(size.substr(x + 1));
  return RunWindow(play);
}

}  // namespace mp::app
