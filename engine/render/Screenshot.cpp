/*
 * Draws a world into an offscreen framebuffer and hands the pixels back in memory or as a PNG.
 * RenderScreenshot goes through RenderImage and then WritePng, and logs whichever step fails.
 * RenderImage needs a current GL context, opening a headless window when there is none, then
 * builds a renderer, draws into a RenderTarget and reads it back. The context has to outlive the
 * target, whose destructor still calls GL.
 */
#include "engine/render/Screenshot.h"

#include <SDL.h>
#include <stb_image_write.h>

#include "engine/core/World.h"
#include "engine/render/Gl.h"
#include "engine/render/GlWindow.h"
#include "engine/render/Renderer.h"

namespace mp {

// Coordinates outside the image give transparent black instead of reading out of bounds. In an
// image 10 wide, (3, 2) is pixel 2 * 10 + 3 = 23, which starts at byte 92.
glm::u8vec4 PixelImage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return glm::u8vec4(0);
  const uint8_t* p = rgba.data() + (size_t(y) * width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

namespace render {

// The framebuffer bound on entry is remembered and bound again at the end, so building a target
// does not redirect the caller's drawing. A failure is not thrown: callers must ask complete()
// before drawing.
RenderTarget::RenderTarget(int width, int height, bool rgb565) : width_(width), height_(height) {
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous_);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, rgb565 ? GL_RGB565 : GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  // The status is that of the bound framebuffer, so this must come before the old one is bound
  // again.
  complete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, previous_);
}

RenderTarget::~RenderTarget() {
  // Bound first because deleting the framebuffer in use would leave GL on framebuffer 0, which
  // need not be the one the caller had.
  glBindFramebuffer(GL_FRAMEBUFFER, previous_);
  glDeleteFramebuffers(1, &fbo_);
  glDeleteRenderbuffers(1, &color_);
  glDeleteRenderbuffers(1, &depth_);
}

void RenderTarget::Bind() {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

PixelImage RenderTarget::Read() {
  // The target stays bound after the read; the destructor restores the earlier framebuffer.
  Bind();
  glFinish();
  PixelImage img;
  img.width = width_;
  img.height = height_;
  img.rgba = ReadPixels(width_, height_);
  return img;
}

}  // namespace render

bool RenderImage(World& world, int width, int height, const std::string& assetsDir, PixelImage& out,
                 std::string& error) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192) {
    error = "screenshot size " + std::to_string(width) + "x" + std::to_string(height) +
            " is out of range (1 to 8192 a side)";
    return false;
  }
  // Declared before the renderer and the target so that it is destroyed after them, while their GL
  // objects still have a context. It stays null when the caller's context is used.
  std::unique_ptr<render::GlWindow> window;
  if (!SDL_GL_GetCurrentContext()) {
    render::WindowSettings s;
    s.title = "Magpile screenshot";
    s.width = width;
    s.height = height;
    s.resizable = false;
    s.headless = true;
    window = render::GlWindow::Open(s, error);
    if (!window) return false;
  }
  render::RendererOptions options;
  options.assetsDir = assetsDir;
  options.log = [&world](const std::string& line) { world.log.Write(line); };
  auto renderer = render::Renderer::Create(options, error);
  if (!renderer) return false;
  render::RenderTarget target(width, height);
  if (!target.complete()) {
    error = "the screenshot framebuffer is incomplete";
    return false;
  }
  target.Bind();
  renderer->Render(world, width, height);
  out = target.Read();
  // By now `out` already holds the picture, so after a GL error it is filled although the result
  // is false.
  std::string gl = render::GlErrorText();
  if (!gl.empty()) {
    error = "drawing the screenshot: " + gl;
    return false;
  }
  return true;
}

bool WritePng(const PixelImage& image, const std::string& path) {
  // The row stride passed below is width * 4, so `rgba` must hold width * height * 4 bytes with no
  // padding between rows.
  if (image.width <= 0 || image.height <= 0) return false;
  return stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4) != 0;
}

bool RenderScreenshot(World& world, int width, int height, const std::string& pngPath,
                      const std::string& assetsDir) {
  PixelImage image;
  std::string error;
  if (!RenderImage(world, width, height, assetsDir, image, error)) {
    world.log.Write("screenshot: " + error);
    return false;
  }
  if (!WritePng(image, pngPath)) {
    world.log.Write("screenshot: cannot write " + pngPath);
    return false;
  }
  return true;
}

}  // namespace mp
