// Renderer: draws a World as the player sees it: the main camera's view of every active,
// enabled MeshRenderer (lit, shadowed, instanced), particle bursts, world-space canvases
// where their objects stand, then the screen-space canvases, the cursor image and the
// on-screen vibration pulse. Needs a current GL ES 3 context; owns its GL objects, the
// textures and the font atlas. Reads the World; never changes it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/Math.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/ResolutionScale.h"

namespace mp {
class World;
class Canvas;
}  // namespace mp

namespace mp::render {

class FontAtlas;
class QuadBatch;
class SceneRenderer;
class TextureCache;
struct SceneFrame;

struct RendererOptions {
  std::string assetsDir;          // textures from <assets>/textures, the font from <assets>/fonts
  int shadowMapSize = 768;        // texels on a side
  bool pipelinedShadows = false;  // see SceneRenderer::pipelinedShadows (the window sets it)
  // See QuadBatch::primeDrawWays and SceneRenderer::primePresent (the window sets it).
  bool primeDrawWays = false;
  // Per pixel of the 3D (see SceneRenderer::samples); -1: 4 on a graphics processor, one on
  // a software renderer (where 4 would cost more than the whole frame's budget).
  int samples = -1;
  float fontBakeSize = 36;                      // pixels per em of the distance-field atlas
  std::string font = "fonts/DejaVuSans.ttf";    // under assetsDir
  std::function<void(const std::string&)> log;  // problems (missing textures, the font)
};

struct RenderStats {
  int meshInstances = 0;  // drawn after culling
  int culled = 0;
  int shadowInstances = 0;
  int sceneDrawCalls = 0;
  int interfaceDrawCalls = 0;
  int glyphs = 0;                 // drawn one by one through the distance field
  int bakedLabels = 0;            // labels drawn from their baked pixels
  bool shadowMapRedrawn = false;  // see SceneStats
  int shadowCastersDrawn = 0;
  float resolutionScale = 1;  // the 3D's share of the screen's resolution on each axis
  bool pictureKept = false;   // nothing in the 3D changed: last frame's picture was shown
  float pictureRedrawn = 1;   // share of the 3D's pixels drawn (less: only what changed); 0 kept
};

class Renderer {
 public:
  // nullptr (and `error`) when the GL context cannot run the shaders.
  static std::unique_ptr<Renderer> Create(const RendererOptions& options, std::string& error);
  ~Renderer();

  // Draws `world` into the bound framebuffer, `width` x `height` pixels. `realDt` (seconds)
  // times the on-screen effects that run on wall-clock time (the vibration pulse).
  void Render(World& world, int width, int height, float realDt = 1.0f / 60.0f);
  const RenderStats& stats() const { return stats_; }
  TextureCache& textures() { return *textures_; }
  // The time the last frame took, milliseconds, waits for the display excluded: it sets
  // the resolution of the 3D (see ResolutionScale). Without reports the 3D stays at full
  // resolution.
  void ReportFrameTime(float ms) { scale_.Report(ms, stats_.pictureRedrawn >= 1); }
  ResolutionScale& resolutionScale() { return scale_; }
  // Keeping the picture of a scene that has not changed since the last frame (on by
  // default; tests that count draws turn it off).
  bool keepSettledPicture = true;

 private:
  Renderer() = default;
  struct Interface;  // the canvas walk of one frame
  void GatherScene(World& world, vec2 screen, SceneFrame& frame);
  // The world-space canvases, gathered into layers_ (drawn into the 3D picture).
  void GatherWorldCanvases(World& world, vec2 screen, const SceneFrame& frame);
  // Everything the 3D picture shows, to tell a frame that would draw the same picture;
  // returns where the world-space canvases' part of `out` starts.
  size_t DescribePicture(const SceneFrame& frame, int width, int height,
                         std::vector<float>& out) const;
  // The screen-space canvases, the vibration glow and the cursor, into quads_.
  void GatherInterface(World& world, vec2 screen, float realDt);
  // Bakes the font on first use (only frames with text pay for it); false when it is missing.
  bool EnsureFont();
  // On the first frame of each scene: loads the textures of its images and meshes, hidden
  // ones too, so that a panel shown later does not stall its first frame on its files.
  void LoadSceneTextures(World& world);

  RendererOptions options_;
  std::unique_ptr<TextureCache> textures_;
  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<QuadBatch> quads_;
  std::shared_ptr<const FontAtlas> font_;
  unsigned fontTexture_ = 0;
  bool fontTried_ = false;
  unsigned circleTexture_ = 0;
  RenderStats stats_;
  int lastVibrations_ = 0;
  float pulseLeft_ = 0;  // seconds of the vibration pulse still to show
  struct CachedText;
  // A label's pixels as its glyphs draw them, into the texture cache's atlas; and back.
  void Bake(CachedText& c);
  void Unbake(CachedText& c);
  std::unordered_map<uint64_t, std::unique_ptr<CachedText>> texts_;
  int frame_ = 0;
  int texturesOfScene_ = -2;  // the build index whose textures were loaded last (-1: none)
  ResolutionScale scale_;
  std::vector<Canvas*> canvases_;  // active this frame, by sort order
  std::vector<QuadBatch::Layer> layers_;
  size_t layerCount_ = 0;
  std::vector<float> picture_, lastPicture_;  // DescribePicture of this frame and the last
  size_t layersAt_ = 0, lastLayersAt_ = 0;    // where their world-space canvases start
};

}  // namespace mp::render
