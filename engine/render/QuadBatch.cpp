/*
 * Gathers coloured, textured and text quads on the CPU and draws them in few GL calls. The calls
 * that take a quad end in Add, which stores four vertices and links the quad into a run drawn with
 * one state; Order later copies the vertices run by run, so that Draw needs one glDrawElements per
 * run. The order is Init once, then Begin, FoldCovers if wanted, the quads, DrawVeil if covers
 * were folded, and End to draw at once or EndInto to keep a Layer for Draw. A folded cover is not
 * stored: its colour goes into the quads before it and into the veil.
 */
#include "engine/render/QuadBatch.h"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/FontAtlas.h"
#include "engine/render/Gl.h"

namespace mp::render {
namespace {

// Shared by the five programs, so the attribute locations here must match the pointers set in
// Init. Colour and veil arrive as bytes scaled to 0..1; a fragment shader that has no use for an
// output leaves it undeclared.
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aSharpness;
layout(location = 4) in vec4 aVeil;
uniform mat4 uTransform;
out vec2 vUv;
out vec4 vColor;
out float vSharpness;
out vec4 vVeil;
void main() {
  gl_Position = uTransform * vec4(aPosition, 0.0, 1.0);
  vUv = aUv;
  vColor = aColor;
  vSharpness = aSharpness;
  vVeil = aVeil;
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

// For text under any transform: fwidth measures how much the field changes over a pixel, and the
// edge fades over 1.5 times that. The 1e-3 floor keeps the two smoothstep edges apart where the
// field is flat, since equal edges give an undefined result.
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

// A sprite under a folded cover: the cover's colour mixed in as its blend would have.
const char* kVeiledSpriteFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in vec4 vVeil;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
  vec4 c = vColor * textureLod(uTexture, vUv, 0.0);
  outColor = vec4(c.rgb * vVeil.a + vVeil.rgb, c.a);
}
)";

// Text on a flat screen layer: the slope of the field is known per glyph, so the edge is
// one multiply-add and a clamp instead of derivatives and a smoothstep.
const char* kScreenTextFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
in float vSharpness;
uniform sampler2D uTexture;
uniform float uEdge;
out vec4 outColor;
void main() {
  float d = textureLod(uTexture, vUv, 0.0).r;
  outColor = vec4(vColor.rgb, vColor.a * clamp((d - uEdge) * vSharpness + 0.5, 0.0, 1.0));
}
)";

// A bound sampler overrides the texture's own filter and wrap settings, so one texture can be
// drawn both ways. Neither filter passed in uses mipmaps, so a texture with a single level is
// complete.
unsigned ClampedSampler(GLint filter) {
  GLuint s = 0;
  glGenSamplers(1, &s);
  glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, filter);
  glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, filter);
  glSamplerParameteri(s, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(s, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return s;
}

// Red goes in the lowest byte, which on a little-endian machine is the r, g, b, a byte order the
// vertex attributes read. Values outside 0..1 are clamped and the rest rounded: 0.5 becomes 128.
uint32_t Pack(vec4 c) {
  auto b = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

vec4 Unpack(uint32_t c) {
  auto f = [&](int shift) { return float((c >> shift) & 255u) / 255.0f; };
  return {f(0), f(8), f(16), f(24)};
}

constexpr uint32_t kNoVeil = 255u << 24;  // nothing added, all of the sprite kept

}  // namespace

// Needs the GL context that Init ran in to be current.
QuadBatch::~QuadBatch() {
  for (unsigned p : programs_) glDeleteProgram(p);
  glDeleteSamplers(1, &nearestSampler_);
  glDeleteSamplers(1, &linearSampler_);
  glDeleteBuffers(1, &vbo_);
  glDeleteBuffers(1, &ibo_);
  glDeleteVertexArrays(1, &vao_);
}

// Stops at the first program that does not build, with the reason in error; the vertex array,
// buffers and samplers do not exist then, so nothing may be drawn.
bool QuadBatch::Init(unsigned whiteTexture, std::string& error) {
  white_ = whiteTexture;
  const char* fragments[kKinds] = {kSolidFragment, kSpriteFragment, kTextFragment,
                                   kScreenTextFragment, kVeiledSpriteFragment};
  for (int k = 0; k < kKinds; ++k) {
    programs_[k] = BuildProgram(kVertex, fragments[k], error);
    if (!programs_[k]) return false;
    glUseProgram(programs_[k]);
    // Uniform values stay with their program, so these are set just once. A program without the
    // uniform gives location -1, which glUniform ignores.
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
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, sizeof(Vtx), (void*)offsetof(Vtx, sharpness));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vtx), (void*)offsetof(Vtx, veil));
  // The vertex array records this binding, so binding vao_ brings the index buffer back. It does
  // not record GL_ARRAY_BUFFER, which is why Draw binds vbo_ itself before uploading.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
  glBindVertexArray(0);
  nearestSampler_ = ClampedSampler(GL_NEAREST);
  linearSampler_ = ClampedSampler(GL_LINEAR);
  return true;
}

// Also turns folding off and empties the veil, so FoldCovers has to be called again after Begin,
// End or EndInto. Clearing the vectors keeps their memory for the next batch.
void QuadBatch::Begin(const glm::mat4& transform, bool depthTest) {
  transform_ = transform;
  depth_ = depthTest;
  vertices_.clear();
  boxes_.clear();
  nextInRun_.clear();
  runs_.clear();
  foldCovers_ = false;
  veilKeep_ = 1;
  veilAdd_ = vec4(0);
}

// The area should hold whatever of the batch can show: DrawVeil paints just this box, so the part
// of a folded cover that reaches past it is not drawn.
void QuadBatch::FoldCovers(vec2 min, vec2 max) {
  foldCovers_ = true;
  cover_ = {min, max};
}

void QuadBatch::Fold(vec4 color) {
  const float a = color.a;
  // Colour times alpha, so that the covers folded so far always act on a pixel below as pixel *
  // veilKeep_ + veilAdd_. A later cover scales both parts by 1 - a and adds its own.
  const vec4 add(vec3(color) * a, a);
  veilKeep_ *= 1 - a;
  veilAdd_ = veilAdd_ * (1 - a) + add;
  if (a >= 1) {  // nothing gathered before shows
    // veilKeep_ is 0 by now and veilAdd_ is this cover's colour, so DrawVeil paints it opaque and
    // later quads gather above it.
    vertices_.clear();
    boxes_.clear();
    nextInRun_.clear();
    runs_.clear();
    return;
  }
  // A quad under the cover shows its colour mixed with the cover's; its own share of the
  // pixel (alpha) stays. Plain colour and text take it in their vertex colour, sprites
  // (whose colour is the texel's times the tint) in their veil.
  for (Run& r : runs_) {
    // Sprites added after this are kSprite again and cannot join the changed run, so they stay
    // free of this cover. A further cover reaches both sorts, the new ones starting from kNoVeil.
    if (r.kind == kSprite) r.kind = kVeiledSprite;
    for (int q = r.head; q >= 0; q = nextInRun_[size_t(q)])
      for (int v = 0; v < 4; ++v) {
        Vtx& x = vertices_[size_t(q) * 4 + size_t(v)];
        if (r.kind == kVeiledSprite) {
          vec4 veil = Unpack(x.veil);
          // The veil's rgb is what is added and its alpha what is kept of the sprite. A white
          // cover of alpha 0.25 turns kNoVeil into rgb 0.25, alpha 0.75, so a texel of 0.4 shows
          // as 0.4 * 0.75 + 0.25 = 0.55.
          x.veil = Pack(vec4(vec3(veil) * (1 - a) + vec3(add), veil.a * (1 - a)));
        } else {
          vec4 c = Unpack(x.color);
          x.color = Pack(vec4(vec3(c) * (1 - a) + vec3(add), c.a));
        }
      }
  }
}

// Corners go round the quad, with uv0 at c[0] and uv1 at c[2], to suit the two triangles
// EnsureIndices makes of them. A quad with no alpha is dropped, as it would change nothing.
void QuadBatch::Add(const vec2 c[4], vec2 uv0, vec2 uv1, vec4 color, unsigned texture, int kind,
                    bool opaqueTexels, bool nearest, float sharpness) {
  if (color.a <= 0) return;
  const Box box{glm::min(glm::min(c[0], c[1]), glm::min(c[2], c[3])),
                glm::max(glm::max(c[0], c[1]), glm::max(c[2], c[3]))};
  if (kind == kSolid && foldCovers_ && glm::all(glm::lessThanEqual(box.min, cover_.min)) &&
      glm::all(glm::greaterThanEqual(box.max, cover_.max))) {
    Fold(color);
    return;
  }
  uint32_t packed = Pack(color);
  vertices_.push_back({c[0], uv0, packed, sharpness, kNoVeil});
  vertices_.push_back({c[1], {uv1.x, uv0.y}, packed, sharpness, kNoVeil});
  vertices_.push_back({c[2], uv1, packed, sharpness, kNoVeil});
  vertices_.push_back({c[3], {uv0.x, uv1.y}, packed, sharpness, kNoVeil});
  boxes_.push_back(box);
  nextInRun_.push_back(-1);
  const int quad = int(boxes_.size()) - 1;
  // Blending reads and mixes the pixel below: the software renderer saves that on quads
  // whose every pixel is opaque (the colour and each texel it fetches).
  bool blend = packed >> 24 != 255 || kind == kField || kind == kScreenText ||
               (kind == kSprite && !opaqueTexels);
  // The latest run drawn the same way takes the quad, unless a quad of a run after it
  // overlaps the quad (drawing it earlier would then change what shows on top).
  for (int r = int(runs_.size()) - 1; r >= 0; --r) {
    Run& run = runs_[r];
    // Matching is tested before overlap, so a quad may overlap the run it joins: it is linked in
    // last and still lands on top. With sprite A, text B and then sprite C of A's texture, C joins
    // A if it misses B, and starts a third run if it touches B. Solid quads fetch no texel, so
    // their texture may differ.
    if (run.kind == kind && run.blend == blend && run.nearest == nearest &&
        (kind == kSolid || run.texture == texture)) {
      ++run.count;
      run.bounds = {glm::min(run.bounds.min, box.min), glm::max(run.bounds.max, box.max)};
      nextInRun_[size_t(run.last)] = quad;
      run.last = quad;
      return;
    }
    if (RunOverlaps(r, box)) break;
  }
  runs_.push_back({texture, kind, blend, nearest, 0, 1, box, quad, quad});
}

bool QuadBatch::RunOverlaps(int r, const Box& box) const {
  // The run's bounds may span wide gaps between its quads, so they can only rule an overlap out; a
  // hit is settled quad by quad.
  if (!runs_[r].bounds.Overlaps(box)) return false;
  for (int q = runs_[r].head; q >= 0; q = nextInRun_[size_t(q)])
    if (boxes_[size_t(q)].Overlaps(box)) return true;
  return false;
}

// Paints the folded covers over what is already in the framebuffer. Call it before End or EndInto,
// which reset the veil, and so beneath the batch's quads, which carry the covers' colour already.
void QuadBatch::DrawVeil() {
  if (veilKeep_ >= 1) return;
  // The veil as the one cover that gives it: colour add / (1 - keep) at alpha 1 - keep.
  const float a = 1 - veilKeep_;
  // A white cover of alpha 0.5 and then a black one of 0.5 leave keep 0.25 and add 0.25: one cover
  // of grey 0.33 at alpha 0.75. The early return above keeps a from being 0 here.
  const uint32_t color = Pack(vec4(vec3(veilAdd_) / a, a));
  const Box& b = cover_;
  veilQuad_ = {{b.min, {0, 0}, color, 0, kNoVeil},
               {{b.max.x, b.min.y}, {0, 0}, color, 0, kNoVeil},
               {b.max, {0, 0}, color, 0, kNoVeil},
               {{b.min.x, b.max.y}, {0, 0}, color, 0, kNoVeil}};
  veilRun_.assign(1, Run{white_, kSolid, a < 1, false, 0, 1, b, 0, 0});
  Draw(transform_, depth_, veilQuad_, veilRun_);
}

// Gives each run a contiguous stretch of vertices by following its links. If quads 0 and 2 are in
// the first run and 1 in the second, the copy order is 0, 2, 1 and the runs start at quads 0 and
// 2.
void QuadBatch::Order(std::vector<Vtx>& vertices) {
  int first = 0;
  for (Run& r : runs_) {
    r.first = first;
    first += r.count;
  }
  vertices.resize(vertices_.size());
  auto to = vertices.begin();
  for (const Run& r : runs_)
    for (int q = r.head; q >= 0; q = nextInRun_[size_t(q)])
      to = std::copy_n(vertices_.begin() + ptrdiff_t(q) * 4, 4, to);
}

void QuadBatch::Quad(const vec2 c[4], vec2 uv0, vec2 uv1, vec4 color, unsigned texture,
                     bool distanceField, bool opaqueTexels) {
  // A distance field wins over the white-texture test. Sharpness is passed as 0 because the kField
  // shader works out its own edge width.
  int kind = distanceField ? kField : texture == white_ || texture == 0 ? kSolid : kSprite;
  Add(c, uv0, uv1, color, texture, kind, opaqueTexels, false, 0);
}

void QuadBatch::Rect(vec2 min, vec2 max, vec4 color, unsigned texture, vec2 uv0, vec2 uv1,
                     bool distanceField, bool opaqueTexels) {
  const vec2 c[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
  Quad(c, uv0, uv1, color, texture, distanceField, opaqueTexels);
}

void QuadBatch::PixelExactRect(vec2 min, vec2 max, vec4 color, unsigned texture, vec2 uv0, vec2 uv1,
                               bool opaqueTexels) {
  const vec2 c[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
  int kind = texture == white_ || texture == 0 ? kSolid : kSprite;
  Add(c, uv0, uv1, color, texture, kind, opaqueTexels, true, 0);
}

// Alpha is (field - edge) * sharpness + 0.5, clamped. With sharpness 4 it runs from 0 to 1 as the
// field goes from 0.125 below the edge to 0.125 above; the inverse of the field's change per pixel
// gives a fade one pixel wide.
void QuadBatch::GlyphRect(vec2 min, vec2 max, vec4 color, unsigned texture, vec2 uv0, vec2 uv1,
                          float sharpness) {
  const vec2 c[4] = {min, {max.x, min.y}, max, {min.x, max.y}};
  Add(c, uv0, uv1, color, texture, kScreenText, false, false, sharpness);
}

void QuadBatch::End() {
  Order(ordered_);
  Draw(transform_, depth_, ordered_, runs_);
  Begin(transform_, depth_);
}

void QuadBatch::EndInto(Layer& layer) {
  layer.transform = transform_;
  layer.depth = depth_;
  Order(layer.vertices);
  // The swap hands the layer's previous run storage to the batch, where Begin empties it for
  // reuse. The veil is not part of the layer.
  std::swap(layer.runs, runs_);
  Begin(transform_, depth_);
}

// Needs vao_ bound, since the index buffer is reached through it. The pattern is the same for any
// batch, so it is rebuilt only on growth: from 100 quads, asking for 101 makes room for 200.
void QuadBatch::EnsureIndices(int quads) {
  if (quads <= indexQuads_) return;
  indexQuads_ = std::max(quads, indexQuads_ * 2);
  std::vector<uint32_t> idx;
  idx.reserve(size_t(indexQuads_) * 6);
  for (uint32_t q = 0; q < uint32_t(indexQuads_); ++q)
    idx.insert(idx.end(), {4 * q, 4 * q + 1, 4 * q + 2, 4 * q, 4 * q + 2, 4 * q + 3});
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, idx.size() * sizeof(uint32_t), idx.data(), GL_STATIC_DRAW);
}

// Draws one empty quad through each listed mix of program, texture, filter and blending. Drivers
// may compile a shader variant at the first draw with a new state, and this brings that work
// forward to the first Draw with this depth setting.
void QuadBatch::PrimeDrawWays(bool depth) {
  primed_[depth] = true;
  // Stand-ins for what quads sample: an image whose sides are no power of two (with its
  // mipmaps, as loaded images have them), one whose are (an atlas), a distance field.
  GLuint textures[3] = {};
  glGenTextures(3, textures);
  const unsigned char texels[9 * 4] = {};
  glBindTexture(GL_TEXTURE_2D, textures[0]);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 3, 3, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, textures[1]);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glBindTexture(GL_TEXTURE_2D, textures[2]);
  // Rows here are two single bytes; the default alignment of 4 would take them as padded.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 2, 2, 0, GL_RED, GL_UNSIGNED_BYTE, texels);
  // A quad with all four corners on one point: drawn, it covers no pixel.
  const Vtx point{vec2(0), vec2(0), 0, 0, kNoVeil};
  const Vtx quad[4] = {point, point, point, point};
  glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STREAM_DRAW);
  EnsureIndices(1);
  SetDrawState(depth);
  struct Way {
    int kind;
    unsigned texture;
    bool nearest;
  };
  const Way ways[] = {{kSolid, 0, false},
                      {kSprite, textures[0], false},
                      {kSprite, textures[1], false},
                      {kSprite, textures[1], true},
                      {kVeiledSprite, textures[0], false},
                      {kVeiledSprite, textures[1], false},
                      {kVeiledSprite, textures[1], true},
                      {kField, textures[2], false},
                      {kScreenText, textures[2], false}};
  for (const Way& w : ways)
    for (bool blend : {false, true}) {
      if (!blend && (w.kind == kField || w.kind == kScreenText)) continue;  // always blended
      blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
      glUseProgram(programs_[w.kind]);
      glUniformMatrix4fv(transformAt_[w.kind], 1, GL_FALSE, glm::value_ptr(glm::mat4(1)));
      glBindTexture(GL_TEXTURE_2D, w.texture ? w.texture : white_);
      glBindSampler(0, w.nearest ? nearestSampler_ : linearSampler_);
      glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    }
  glDisable(GL_BLEND);
  glBindSampler(0, 0);
  glDeleteTextures(3, textures);
}

// Quads are tested against the scene's depth but write none, so they do not hide one another.
// Culling is off because corners may wind either way.
void QuadBatch::SetDrawState(bool depth) {
  glDisable(GL_CULL_FACE);
  if (depth) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(GL_FALSE);
  // Alpha uses GL_ONE so that coverage adds up properly: 0.5 drawn onto 0 gives 0.5, where
  // GL_SRC_ALPHA would give 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glActiveTexture(GL_TEXTURE0);
}

void QuadBatch::Draw(const Layer& layer) {
  Draw(layer.transform, layer.depth, layer.vertices, layer.runs);
}

void QuadBatch::Draw(const glm::mat4& transform, bool depth, const std::vector<Vtx>& vertices,
                     const std::vector<Run>& runs) {
  if (runs.empty()) return;
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  // Has to come before the upload, because it puts its own quad in the vertex buffer.
  if (primeDrawWays && !primed_[depth]) PrimeDrawWays(depth);
  size_t bytes = vertices.size() * sizeof(Vtx);
  if (bytes > capacity_) capacity_ = std::max(bytes, capacity_ * 2);
  // Fresh storage on each draw lets the driver leave the old contents to draws still in flight
  // instead of waiting for them.
  glBufferData(GL_ARRAY_BUFFER, capacity_, nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
  EnsureIndices(int(vertices.size() / 4));
  SetDrawState(depth);
  int program = -1;
  int blending = -1;
  for (const Run& r : runs) {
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
      // The matrix belongs to the program, so it is sent again at each switch; an earlier Draw may
      // have left another there.
      glUniformMatrix4fv(transformAt_[program], 1, GL_FALSE, glm::value_ptr(transform));
    }
    if (r.kind != kSolid) {  // every other kind samples its texture
      glBindTexture(GL_TEXTURE_2D, r.texture);
      glBindSampler(0, r.nearest ? nearestSampler_ : linearSampler_);
    }
    // The offset is in bytes: a run starting at quad 2 begins at 2 * 6 * 4 = 48.
    glDrawElements(GL_TRIANGLES, r.count * 6, GL_UNSIGNED_INT,
                   reinterpret_cast<const void*>(size_t(r.first) * 6 * sizeof(uint32_t)));
    ++drawCalls_;
  }
  glDisable(GL_BLEND);
  // Depth writes go back on because glClear leaves the depth buffer alone while they are off. The
  // sampler is unbound since it would override the settings of whatever texture unit 0 holds next.
  glDepthMask(GL_TRUE);
  glBindSampler(0, 0);
  glBindVertexArray(0);
}

}  // namespace mp::render
