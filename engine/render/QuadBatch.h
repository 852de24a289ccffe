// QuadBatch: the interface's 2D drawing. Textured, tinted quads (images, slider fills,
// text glyphs from the distance-field font) gathered in order and drawn in as few draws as
// the texture changes allow: a quad joins the last run drawn the same way when no quad
// gathered after that run overlaps it, so the picture is the one drawing in order gives
// (each draw costs the software renderer more than a small quad's pixels). Coordinates are
// pixels from the top left, or canvas units mapped by a matrix for world-space canvases.
// Owned by the Renderer.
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
  // A sprite drawn texel for pixel: nearest sampling, edges clamped.
  void PixelExactRect(vec2 min, vec2 max, vec4 color, unsigned texture, vec2 uv0, vec2 uv1,
                      bool opaqueTexels);
  // A distance-field glyph on a flat screen layer: `sharpness` is the field's slope in
  // alpha per field unit at this size (about one screen pixel of edge), so the shader needs
  // no screen-space derivative.
  void GlyphRect(vec2 min, vec2 max, vec4 color, unsigned texture, vec2 uv0, vec2 uv1,
                 float sharpness);
  // Plain colour quads that cover the whole of min..max (the screen) from here on are not
  // drawn: each is folded into the colours of what was gathered before it and into the
  // veil, which whoever draws under the layer applies (the picture of the 3D). A dimming
  // panel over the screen then costs no pass over it. Off after Begin.
  void FoldCovers(vec2 min, vec2 max);
  // What the folded covers do to a colour under them: colour * keep + add (alpha too).
  float veilKeep() const { return veilKeep_; }
  vec4 veilAdd() const { return veilAdd_; }
  // Draws the veil over the whole cover, for when nothing under the layer applied it; call
  // before End.
  void DrawVeil();
  // Draws what was gathered since Begin.
  void End();

  // What was gathered since Begin, kept to be drawn later or compared (a layer of the 3D
  // picture). Storage is reused from frame to frame.
  struct Layer;
  void EndInto(Layer& layer);
  void Draw(const Layer& layer);
  int drawCalls() const { return drawCalls_; }
  // Each way of drawing a quad (program, blending, sampling, depth test) costs the software
  // renderer a compile of a few milliseconds the first time it is drawn. When set, the first
  // draw into a screen layer (and the first into a depth-tested one) draws every way once
  // first, with nothing to show, so that no later frame pays for a way it has not drawn yet
  // (a panel shown, a cover over a sprite).
  bool primeDrawWays = false;
  // Draws the gathered quads need, so far (the runs, after joining).
  int runCount() const { return int(runs_.size()); }
  void ResetStats() { drawCalls_ = 0; }

 private:
  struct Vtx {
    vec2 pos;
    vec2 uv;
    uint32_t color;
    float sharpness;  // glyphs on screen layers; 0 elsewhere
    uint32_t veil;    // veiled sprites: rgb added, alpha the share of the sprite kept
  };
  // Plain colour, sprite, distance-field text (any layer), text on a screen layer, sprite
  // under a folded cover.
  static constexpr int kKinds = 5;
  enum Kind { kSolid, kSprite, kField, kScreenText, kVeiledSprite };
  struct Box {
    vec2 min, max;
    bool Overlaps(const Box& o) const {
      return min.x < o.max.x && o.min.x < max.x && min.y < o.max.y && o.min.y < max.y;
    }
  };
  struct Run {
    unsigned texture;
    int kind;
    bool blend;    // false: every pixel of the run is opaque and simply replaces what is under it
    bool nearest;  // sampled texel for pixel
    int first, count;  // quads, in the drawn order
    Box bounds;        // of its quads, while gathering
    int head, last;    // its first and last quad in the order gathered
  };
  // Folds a plain `color` cover into everything gathered so far and into the veil.
  void Fold(vec4 color);
  // Whether any quad of run `r` overlaps `box`.
  bool RunOverlaps(int r, const Box& box) const;
  // Puts the gathered quads in run order into `vertices` and sets each run's first quad.
  void Order(std::vector<Vtx>& vertices);
  void Draw(const glm::mat4& transform, bool depth, const std::vector<Vtx>& vertices,
            const std::vector<Run>& runs);
  void Add(const vec2 c[4], vec2 uv0, vec2 uv1, vec4 color, unsigned texture, int kind,
           bool opaqueTexels, bool nearest, float sharpness);
  // Index storage for `quads` quads, in the bound vertex array.
  void EnsureIndices(int quads);
  // Every way of drawing, once, with a quad that covers no pixel (see primeDrawWays).
  void PrimeDrawWays(bool depth);
  // Culling and depth as quads are drawn, blending as runs are (its factors), unit 0 active.
  void SetDrawState(bool depth);
  bool primed_[2] = {};  // by depth test
  unsigned programs_[kKinds] = {};
  int transformAt_[kKinds] = {-1, -1, -1, -1, -1};
  unsigned nearestSampler_ = 0, linearSampler_ = 0;  // clamped; sprites and glyphs
  unsigned white_ = 0;
  unsigned vao_ = 0, vbo_ = 0, ibo_ = 0;
  size_t capacity_ = 0;
  int indexQuads_ = 0;
  glm::mat4 transform_{1};
  bool depth_ = false;
  bool foldCovers_ = false;
  Box cover_{};
  float veilKeep_ = 1;
  vec4 veilAdd_{0};
  std::vector<Vtx> veilQuad_;  // DrawVeil's quad and run
  std::vector<Run> veilRun_;
  std::vector<Vtx> vertices_;   // four a quad, in the order gathered
  std::vector<Box> boxes_;      // a quad's bounds, in the order gathered
  std::vector<int> runOf_;      // a quad's run, in the order gathered
  std::vector<int> nextInRun_;  // the next quad of the same run, or -1
  std::vector<Run> runs_;
  std::vector<Vtx> ordered_;  // End's vertices in run order
  int drawCalls_ = 0;
};

struct QuadBatch::Layer {
  glm::mat4 transform{1};
  bool depth = false;
  std::vector<Vtx> vertices;
  std::vector<Run> runs;
};

}  // namespace mp::render
