/*
 * Turns GLSL sources into a linked program, turns GL's error flags into text, and tells whether a
 * CPU draws the current context. BuildProgram sends both sources through Compile and links the
 * results; the first step to fail writes its log to `error`, deletes the objects made so far and
 * gives 0. These calls work on the current GL context, so one must be bound first.
 */
#include "engine/render/Gl.h"

#include <fmt/format.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// A browser answers GL_RENDERER with its own name; its debug extension (where offered)
// names the renderer behind it. 1 when that one draws on the CPU.
// clang-format off
EM_JS(int, BrowserDrawsInSoftware, (), {
  if (typeof GLctx == "undefined" || !GLctx) return 0;
  var info = GLctx.getExtension("WEBGL_debug_renderer_info");
  var name = String(GLctx.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : GLctx.RENDERER));
  name = name.toLowerCase();
  var soft = ["llvmpipe", "softpipe", "swiftshader", "swrast"];
  for (var i = 0; i < soft.length; ++i)
    if (name.indexOf(soft[i]) >= 0) return 1;
  return 0;
});
// clang-format on
#endif

namespace mp::render {
namespace {

GLuint Compile(GLenum kind, const char* source, std::string& error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = fmt::format("{} shader: {}", kind == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // The program keeps its attached shaders alive: GL just marks them here and frees them together
  // with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = fmt::format("link: {}", log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

std::string GlErrorText() {
  GLenum e = glGetError();
  if (e == GL_NO_ERROR) return "";
  std::string text = fmt::format("GL error 0x{:04X}", unsigned(e));
  // GL can hold several error flags at once; the rest are read and dropped here, or the next call
  // would report them as new.
  while (glGetError() != GL_NO_ERROR) {
  }
  return text;
}

bool SoftwareRenderer() {
#ifdef __EMSCRIPTEN__
  if (BrowserDrawsInSoftware()) return true;
#endif
  const GLubyte* name = glGetString(GL_RENDERER);
  const std::string r = name ? reinterpret_cast<const char*>(name) : "";
  // Searched for inside the string, since drivers add details: "llvmpipe (LLVM 15.0.6, 256 bits)"
  // matches. A null answer became "", which matches none.
  for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "swrast"})
    if (r.find(soft) != std::string::npos) return true;
  return false;
}

}  // namespace mp::render
