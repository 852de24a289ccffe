// Screenshots: the World's current state drawn offscreen into an image or a PNG file.
// Works with no display (SDL's offscreen driver on EGL) and inside a running window (it
// draws into its own framebuffer there). Nothing is kept between calls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace mp {

class World;

struct PixelImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // top row first
  // The pixel at (x, y) from the top left, RGBA 0..255.
  glm::u8vec4 At(int x, int y) const;
};

namespace render {
class Renderer;

// An offscreen framebuffer (RGBA8 colour, or RGB565 as some screens are; 24-bit depth) of a
// fixed size. Needs a current GL context; owns its GL objects.
class RenderTarget {
 public:
  RenderTarget(int width, int height, bool rgb565 = false);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;
  bool complete() const { return complete_; }
  void Bind();
  // Reads the colour back (binds the target first).
  PixelImage Read();

 private:
  int width_, height_;
  unsigned fbo_ = 0, color_ = 0, depth_ = 0;
  int previous_ = 0;
  bool complete_ = false;
};
}  // namespace render

// Draws `world` at `width` x `height` pixels. With no current GL context, one is made on
// SDL's offscreen driver for the call. False (and `error`) when no GL ES 3 context can be
// had. Textures and the font come from `assetsDir` (none drawn when it is empty).
bool RenderImage(World& world, int width, int height, const std::string& assetsDir, PixelImage& out,
                 std::string& error);

// Draws `world` offscreen and writes a PNG. Problems go to the World's log; false then.
bool RenderScreenshot(World& world, int width, int height, const std::string& pngPath,
                      const std::string& assetsDir = "");

// Writes RGBA8 pixels (top row first) as a PNG; false when the file cannot be written.
bool WritePng(const PixelImage& image, const std::string& path);

}  // namespace mp
