// libFuzzer target for the input-script parser: each input is a script's text. A script that
// parses is also played for a few frames into a small scene with a joystick and a button, so
// the events' targets (paths, operations) are looked up too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/InputScript.h"
#include "engine/Engine.h"
#include "engine/ui/ui.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mp::RegisterEngineTypes();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto events = mp::app::ParseInputScript(text, error);
  if (!events) return 0;
  mp::Engine engine(mp::EngineOptions{"", ":memory:", 1});
  mp::World& world = engine.world();
  world.log.keep = 0;
  world.BeginBuild();
  mp::GameObject& canvas = world.CreateObject("Canvas");
  canvas.AddComponent<mp::Canvas>();
  mp::GameObject& stick = world.CreateObject("Stick", &canvas.transform());
  stick.AddComponent<mp::RectTransform>();
  stick.AddComponent<mp::Joystick>();
  mp::GameObject& button = world.CreateObject("PlayButton", &canvas.transform());
  button.AddComponent<mp::RectTransform>();
  button.AddComponent<mp::Button>();
  world.EndBuild();
  mp::app::InputPlayer player(std::move(*events));
  for (int frame = 0; frame < 8; ++frame) {
    world.input.BeginFrame();
    player.BeginFrame(world, frame);
    world.Frame(1.0f / 60.0f);
  }
  return 0;
}
