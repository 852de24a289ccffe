#include "engine/render/QuadBatch.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/FontAtlas.h"
#include "engine/render/Gl.h"

namespace mp::render {
namespace {

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
void main() {
  gl_Position = uTransform * vec4(aPosition, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
}
)";

// One program per kind of quad: the software renderer pays for every instruction of every
// pixel, branches included, so plain rectangles fetch nothing and sprites skip the
// mip-level work (they are drawn near their own size).
const char* kSolidFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
out vec4 outColor;
void main() { outColor = vColor; }
)";

const char* kSpriteFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() { outColor = vColor * textureLod(uTexture, vUv, 0.0); }
)";

const char* kTextFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
uniform float uEdge;
out vec4 outColor;
void main() {
  float d = textureLod(uTexture, vUv, 0.0).r;
  float w = max(fwidth(d) * 0.75, 1e-3);
  outColor = vec4(vColor.rgb, vColor.a * smoothstep(uEdge - w, uEdge + w, d));
}
)";

uint32_t Pack(vec4 c) {
  auto b = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

}  // namespace

QuadBatch::~QuadBatch() {
  for (unsigned p : programs_) glDeleteProgram(p);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  glDeleteVertexArrays(1, &vao_);
}

bool QuadBatch::Init(unsigned whiteTexture, std::string& error) {
  white_ = whiteTexture;
  const char* fragments[kKinds] = {kSolidFragment, kSpriteFragment, kTextFragment};
  for (int k = 0; k < kKinds; ++k) {
    programs_[k] = BuildProgram(kVertex, fragments[k], error);
    if (!programs_[k]) return false;
    glUseProgram(programs_[k]);
    glUniform1i(glGetUniformLocation(programs_[k], "uTexture"), 0);
    glUniform1f(glGetUniformLocation(programs_[k], "uEdge"), FontAtlas::kEdge);
    transformAt_[k] = glGetUniformLocation(programs_[k], "uTransform");
  }
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vbo_);
  glGenBuffers(1, &ibo_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vtx), (void*)offsetof(Vtx, pos));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vtx), (void*)offsetof(Vtx, uv));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vtx), (void*)offsetof(Vtx, color));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBindVertexArray(0);
  return true;
}

void QuadBatch::Begin(const glm::mat4& transform, bool depthTest) {
  transform_ = transform;
  depth_ = depthTest;
  vertices_.clear();
  runs_.clear();
}

void QuadBatch::Quad(const vec2 c[4], vec2 uv0, vec2 uv1, vec4 color, unsigned texture,
                     bool distanceField, bool opaqueTexels) {
  if (color.a <= 0) return;
  uint32_t packed = Pack(color);
  vertices_.push_back({c[0], uv0, packed});
  vertices_.push_back({c[1], {uv1.x, uv0.y}, packed});
  vertices_.push_back({c[2], uv1, packed});
  vertices_.push_back({c[3], {uv0.x, uv1.y}, packed});
  int quad = int(vertices_.size() / 4) - 1;
  int kind = distanceField ? 2 : texture == white_ || texture == 0 ? 0 : 1;
  // Blending reads and mixes the pixel below: the software renderer saves that on quads
  // whose every pixel is opaque (the colour and each texel it fetches).
  bool blend = packed >> 24 != 255 || kind == 2 || (kind == 1 && !opaqueTexels);
  Run& last = runs_.empty() ? runs_.emplace_back(Run{texture, kind, blend, quad, 0}) : runs_.back();
  if (last.kind == kind && last.blend == blend && (kind == 0 || last.texture == texture))
    ++last.count;
  else
    runs_.push_back({texture, kind, blend, quad, 1});
}

void QuadBatch::Rect(vec2 min, vec2 max, vec4 color, unsigned texture, vec2 uv0, vec2 uv1,
                     bool distanceField, bool opaqueTexels) {
  const vec2 c[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
  Quad(c, uv0, uv1, color, texture, distanceField, opaqueTexels);
}

void QuadBatch::End() {
  if (runs_.empty()) return;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  size_t bytes = vertices_.size() * sizeof(Vtx);
  if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
  glBufferData(GL_ARRAY_BUFFER, capacity_, nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices_.data());
  int quads = int(vertices_.size() / 4);
  if (quads > indexQuads_) {
    indexQuads_ = std::max(quads, indexQuads_ * 2);
    std::vector<uint32_t> idx;
    idx.reserve(size_t(indexQuads_) * 6);
    for (uint32_t q = 0; q < uint32_t(indexQuads_); ++q)
      idx.insert(idx.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * sizeof(uint32_t), idx.data(),
                 GL_STATIC_DRAW);
  }
  glDisable(GL_CULL_FACE);
  if (depth_) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(GL_FALSE);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
  int program = -1;
  int blending = -1;
  for (const Run& r : runs_) {
    if (int(r.blend) != blending) {
      blending = r.blend;
      if (r.blend)
        glEnable(GL_BLEND);
      else
        glDisable(GL_BLEND);
    }
    if (r.kind != program) {
      program = r.kind;
      glUseProgram(programs_[program]);
      glUniformMatrix4fv(transformAt_[program], 1, GL_FALSE, glm::value_ptr(transform_));
    }
    if (r.kind != 0) glBindTexture(GL_TEXTURE_2D, r.texture);
    glDrawElements(GL_TRIANGLES, r.count * 6, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(size_t(r.first) * 6 * sizeof(uint32_t)));
    ++drawCalls_;
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glBindVertexArray(0);
  vertices_.clear();
  runs_.clear();
}

}  // namespace mp::render
