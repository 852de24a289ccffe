// The developer overlay (Dear ImGui), shown over the game only when F1 asks for it: the
// scene tree, the selected object's components with every field editable through the
// field visitor, the log, the time scale and pause, and the frame time. Owns the ImGui
// context; lives in the window host, on the window's GL context.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Handle.h"

struct SDL_Window;
union SDL_Event;

namespace mp {
class World;
}

namespace mp::app {

class Overlay {
 public:
  // nullptr when ImGui cannot start on this context.
  static std::unique_ptr<Overlay> Create(SDL_Window* window, void* glContext);
  ~Overlay();
  Overlay(const Overlay&) = delete;
  Overlay& operator=(const Overlay&) = delete;

  void Toggle() { visible_ = !visible_; }
  bool visible() const { return visible_; }
  // Passes a window event to the overlay; true when the overlay keeps it from the game.
  bool ProcessEvent(const SDL_Event& event);
  // Draws the panels over the bound framebuffer. `frameSeconds`: the last frame's real time;
  // `resolutionScale`: the renderer's 3D resolution scale (RenderStats).
  void Draw(World& world, float frameSeconds, float resolutionScale = 1);

 private:
  Overlay() = default;
  void SceneTree(World& world);
  void Inspector(World& world);
  void LogPanel(World& world);
  void TimePanel(World& world, float frameSeconds, float resolutionScale);

  bool visible_ = false;
  Handle selected_;
  float savedTimeScale_ = 1;
  float frameMs_[120] = {};
  int frameAt_ = 0;
};

}  // namespace mp::app
