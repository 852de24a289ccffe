// QuadBatch: the interface's 2D drawing. Textured, tinted quads (images, slider fills,
// text glyphs from the distance-field font) gathered in order and drawn in as few draws as
// the texture changes allow. Coordinates are pixels from the top left, or canvas units
// mapped by a matrix for world-space canvases. Owned by the Renderer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace mp::render {

class QuadBatch {
 public:
  QuadBatch() = default;
  ~QuadBatch();
  QuadBatch(const QuadBatch&) = delete;
  QuadBatch& operator=(const QuadBatch&) = delete;

  // `whiteTexture`: quads with it (or 0) are plain colour and fetch nothing.
  bool Init(unsigned whiteTexture, std::string& error);
  // Starts a layer drawn with `transform` (points to clip space); depth-tested when asked.
  void Begin(const glm::mat4& transform, bool depthTest = false);
  // A quad from its four corners (top left, top right, bottom right, bottom left).
  // `opaqueTexels`: the texture has no see-through texel, so with an opaque colour the quad
  // is drawn without blending (plain colour quads need no flag).
  void Quad(const vec2 corners[4], vec2 uv0, vec2 uv1, vec4 color, unsigned texture,
            bool distanceField = false, bool opaqueTexels = false);
  void Rect(vec2 min, vec2 max, vec4 color, unsigned texture, vec2 uv0 = {0, 1}, vec2 uv1 = {1, 0},
            bool distanceField = false, bool opaqueTexels = false);
  // Draws what was gathered since Begin.
  void End();
  int drawCalls() const { return drawCalls_; }
  void ResetStats() { drawCalls_ = 0; }

 private:
  struct Vtx {
    vec2 pos;
    vec2 uv;
    uint32_t color;
  };
  static constexpr int kKinds = 3;  // plain colour, sprite, distance-field text
  struct Run {
    unsigned texture;
    int kind;
    bool blend;  // false: every pixel of the run is opaque and simply replaces what is under it
    int first, count;
  };
  unsigned programs_[kKinds] = {};
  int transformAt_[kKinds] = {-1, -1, -1};
  unsigned white_ = 0;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  size_t capacity_ = 0;
  int indexQuads_ = 0;
  glm::mat4 transform_{1};
  bool depth_ = false;
  std::vector<Vtx> vertices_;
  std::vector<Run> runs_;
  int drawCalls_ = 0;
};

}  // namespace mp::render
