#include "app/RefusedScene.h"

#include <fmt/format.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace mp::app {

namespace {

// Enough of the faults to fix the file; the log has every one.
constexpr size_t kShownFaults = 12;

// The Text treats "<color=...>" as markup; a fault quoting one shows it as written.
std::string Plain(std::string line) {
  for (size_t at = 0; (at = line.find('<', at)) != std::string::npos; at += 3)
    line.replace(at, 1, "< ");
  return line;
}

}  // namespace

void BuildRefusedScreen(World& world, const SceneInfo& scene,
                        const std::vector<std::string>& faults) {
  GameObject& root = world.CreateObject("RefusedLevel");
  root.AddComponent<Canvas>().sortOrder = 1000;
  GameObject& message = world.CreateObject("Message", &root.transform());
  auto& rect = message.AddComponent<RectTransform>();
  rect.anchorMin = vec2(0);
  rect.anchorMax = vec2(1);
  rect.sizeDelta = vec2(-40);  // a 20 px margin all round
  auto& text = message.AddComponent<Text>();
  text.alignment = TextAlignment::TopLeft;
  text.fontSize = 18;
  text.color = vec4(1, 0.85f, 0.3f, 1);
  std::string body = fmt::format("Level \"{}\" ({}) cannot be played:", scene.name, scene.path);
  for (size_t i = 0; i < faults.size() && i < kShownFaults; ++i) body += "\n" + Plain(faults[i]);
  if (faults.size() > kShownFaults)
    body += fmt::format("\n... and {} more in the log", faults.size() - kShownFaults);
  text.SetText(std::move(body));
}

void ShowRefusedScenes(World& world) {
  auto build = world.sceneBuilder;
  if (!build) return;
  world.sceneBuilder = [build](World& w, const SceneInfo& scene) {
    // The loader writes each fault to the log as it refuses the file; the screen shows those.
    std::vector<std::string> lines;
    struct Restore {
      Log& log;
      std::function<void(const std::string&)> sink = log.sink;
      ~Restore() { log.sink = std::move(sink); }
    } restore{w.log};
    w.log.sink = [&lines, &restore](const std::string& line) {
      lines.push_back(line);
      if (restore.sink) restore.sink(line);
    };
    bool ok = build(w, scene);
    if (!ok) BuildRefusedScreen(w, scene, lines);
    return ok;
  };
}

}  // namespace mp::app
