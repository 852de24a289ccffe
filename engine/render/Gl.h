// OpenGL ES 3.0 for the renderer's own files: the header, and small helpers for shaders
// and buffers. Nothing outside engine/render includes this.
#pragma once

#include <GLES3/gl3.h>

#include <string>

namespace mp::render {

// Compiles and links a `#version 300 es` program; on failure returns 0 and fills `error`.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// The first GL error since the last call, as text ("" when none).
std::string GlErrorText();

// True when the current context draws on the CPU (Mesa's llvmpipe or softpipe, SwiftShader):
// there every sample of every pixel costs time.
bool SoftwareRenderer();

}  // namespace mp::render
