/*
 * Opens an SDL window with a GL context and reads sizes and pixels back from it. Open builds the
 * GlWindow step by step, and an early return lets the destructor undo just the steps that were
 * taken. A frame then runs MakeCurrent, drawing, ReadPixels if wanted, and Swap. ClearFrame,
 * ReadPixels, Finish and renderer act on whichever context is current, not on a given window.
 */
#include "engine/render/GlWindow.h"

#include <SDL.h>

#include <algorithm>

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include "engine/render/Gl.h"

namespace mp::render {

std::unique_ptr<GlWindow> GlWindow::Open(const WindowSettings& s, std::string& error) {
  // SDL picks its video driver when the video part starts, so the hint matters just for the first
  // window; later ones share the driver already running.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (s.headless)
      SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    else
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // the environment's choice, or SDL's
  }
  // SDL counts these calls; each success is paired with the SDL_QuitSubSystem in the destructor. A
  // failure here returns before a GlWindow exists, so the count stays even.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("SDL video: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<GlWindow> w(new GlWindow());
  w->headless_ = s.headless;
  // These must be set before SDL_CreateWindow, which picks the pixel format from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (s.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (s.headless) flags |= SDL_WINDOW_HIDDEN;
  w->window_ = SDL_CreateWindow(s.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                s.width, s.height, flags);
  if (!w->window_) {
    error = std::string("SDL window: ") + SDL_GetError();
    return nullptr;  // the destructor gives the video part back
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("OpenGL ES 3.0 context: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  // -1 under GLX without the extension: harmless, the host caps the frame rate itself.
  SDL_GL_SetSwapInterval(s.vsync ? 1 : 0);
  return w;
}

GlWindow::~GlWindow() {
  // The context goes before its window, and both before the video part they live in; null members
  // mark steps that Open did not complete.
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlWindow::MakeCurrent() {
  SDL_GL_MakeCurrent(window_, context_);
}
void GlWindow::Swap() {
  SDL_GL_SwapWindow(window_);
}
void GlWindow::Finish() {
  glFinish();
}

void ClearFrame(float r, float g, float b) {
  glClearColor(r, g, b, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

namespace {
// The drawn frame in pixels. In a browser the canvas element's own size (its CSS size times
// the device pixel ratio), which SDL's drawable size does not follow.
void DrawableSize(SDL_Window* window, int& w, int& h) {
#ifdef __EMSCRIPTEN__
  (void)window;
  emscripten_get_canvas_element_size("#canvas", &w, &h);
#else
  SDL_GL_GetDrawableSize(window, &w, &h);
#endif
}
}  // namespace

int GlWindow::drawableWidth() const {
  int w = 0, h = 0;
  DrawableSize(window_, w, h);
  return w;
}
int GlWindow::drawableHeight() const {
  int w = 0, h = 0;
  DrawableSize(window_, w, h);
  return h;
}
int GlWindow::windowWidth() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return w;
}
int GlWindow::windowHeight() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return h;
}

std::string GlWindow::renderer() const {
  const GLubyte* r = glGetString(GL_RENDERER);
  return r ? reinterpret_cast<const char*>(r) : "";
}

std::vector<uint8_t> ReadPixels(int width, int height) {
  std::vector<uint8_t> rgba(size_t(width) * height * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL's first row is the bottom one.
  std::vector<uint8_t> row(size_t(width) * 4);
  // Swaps row y with its mirror up to the middle. With height 5, rows 0 and 4, then 1 and 3 change
  // places and row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = rgba.data() + size_t(y) * width * 4;
    uint8_t* b = rgba.data() + size_t(height - 1 - y) * width * 4;
    std::copy_n(a, row.size(), row.data());
    std::copy_n(b, row.size(), a);
    std::copy_n(row.data(), row.size(), b);
  }
  return rgba;
}

}  // namespace mp::render
