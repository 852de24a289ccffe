// GlWindow: an SDL2 window with an OpenGL ES 3.0 context, shown on the desktop or made
// headless (SDL's offscreen driver on EGL, no display needed). Owns the window and the
// context; SDL's video part stays up while any GlWindow lives. Game code never sees it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ReferenceScreen.h"

struct SDL_Window;

namespace mp::render {

struct WindowSettings {
  std::string title = "Magpile";
  int width = kReferenceWidth;  // pixels
  int height = kReferenceHeight;
  bool resizable = true;
  bool headless = false;  // SDL's offscreen driver: nothing on screen, no display needed
  bool vsync = false;
};

class GlWindow {
 public:
  // nullptr (and `error`) when SDL or the GL ES 3 context cannot start.
  static std::unique_ptr<GlWindow> Open(const WindowSettings& settings, std::string& error);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  void MakeCurrent();
  void Swap();
  // Waits until the GL has finished drawing (the offscreen driver's swap does not), for timing.
  void Finish();
  // Pixels of the drawable surface (may differ from the window's size on high-DPI screens).
  int drawableWidth() const;
  int drawableHeight() const;
  // The window's size in the units of its pointer events.
  int windowWidth() const;
  int windowHeight() const;
  bool headless() const { return headless_; }
  SDL_Window* sdl() const { return window_; }
  void* glContext() const { return context_; }
  std::string renderer() const;  // "llvmpipe (LLVM 15.0.6, 256 bits)"

 private:
  GlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool headless_ = false;
};

// Clears the bound framebuffer's colour and depth (an empty frame).
void ClearFrame(float r, float g, float b);

// Reads the bound framebuffer's `width` x `height` pixels as RGBA8, top row first. Call
// before the swap: the offscreen driver's swap does not keep the back buffer.
std::vector<uint8_t> ReadPixels(int width, int height);

}  // namespace mp::render
