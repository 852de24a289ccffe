// libFuzzer target for the data loader: each input is one file's text, read as a level scene,
// as a template and as a data asset (checked, then loaded and built), against a
// copy of the shipped assets' JSON files (and the economy fixture's) so that its references can
// reach real templates and data assets. Any crash, hang, leak or sanitizer report is a finding.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/DemoComponents.h"
#include "engine/Engine.h"
#include "engine/data/data.h"
#include "game/Register.h"

namespace fs = std::filesystem;

namespace {

fs::path g_assets;

// The shipped JSON files (not the fonts and sounds) in a private folder the inputs are written
// into.
void CopyShippedJson(const fs::path& from, const fs::path& to) {
  for (const auto& entry : fs::recursive_directory_iterator(from)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    fs::path target = to / fs::relative(entry.path(), from);
    fs::create_directories(target.parent_path());
    fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
  }
}

void Write(const fs::path& path, const uint8_t* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mp::RegisterEngineTypes();
  mp::game::RegisterGameTypes();
  mp::app::RegisterDemoTypes();
  g_assets = fs::temp_directory_path() / ("magpile-fuzz-data-" + std::to_string(::getpid()));
  fs::remove_all(g_assets);
  CopyShippedJson(MAGPILE_ASSETS_DIR, g_assets);
  // The game's own templates (crane, HUD, coin) and upgrades, as the test fixtures hold them.
  CopyShippedJson(fs::path(MAGPILE_FIXTURES_DIR) / "economy", g_assets);
  fs::create_directories(g_assets / "templates");
  fs::create_directories(g_assets / "upgrades");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Write(g_assets / "templates/fuzzed.json", data, size);
  Write(g_assets / "upgrades/fuzzed.json", data, size);
  mp::AssetLibrary& library = mp::Assets();
  library.SetRoot(g_assets.string());
  bool sceneOk = library.CheckSceneText(text, "levels/fuzzed.json").empty();
  bool templateOk = library.CheckTemplate("templates/fuzzed").empty();
  library.CheckAsset("upgrades/fuzzed");
  library.SetRoot(g_assets.string());  // forget what the checks cached
  library.LoadAsset("upgrades/fuzzed");
  // Building needs an engine, which is costly to make: only what the checks let through (a
  // refused file builds nothing, as the build tests show) is built, with its creation hooks.
  if (sceneOk || templateOk) {
    mp::Engine engine(mp::EngineOptions{g_assets.string(), ":memory:", 1});
    mp::World& world = engine.world();
    world.log.keep = 0;
    library.SetRoot(g_assets.string());
    if (sceneOk && !library.BuildSceneFromText(world, text, "levels/fuzzed.json")) std::abort();
    if (templateOk && !library.LoadTemplate("templates/fuzzed")) std::abort();
    library.SetRoot("");  // prototypes go before their world does
  }
  library.SetRoot("");
  return 0;
}
