// SceneRenderer: draws one frame of 3D scene data (mesh instances, a directional light with
// a shadow map, particles as billboards) with GL ES 3.0. It knows nothing of the World:
// the Renderer gathers a SceneFrame from the components and hands it over. Instances are
// culled to the view and drawn instanced, one draw per (mesh, texture) batch.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/MeshData.h"

namespace mp::render {

struct MeshInstance {
  MeshShape shape = MeshShape::Box;
  glm::mat4 model{1};
  vec4 color{1};
  unsigned texture = 0;          // GL texture; 0 draws plain colour
  vec4 uvTransform{1, 1, 0, 0};  // texture scale (xy) and offset (zw)
  bool castShadows = true;
  uint64_t id = 0;  // the same object in every frame (its renderer's handle); 0: none
};

struct ViewSetup {
  glm::mat4 view{1};        // world to eye (GL: looks down -Z)
  glm::mat4 projection{1};  // eye to clip
  vec3 position{0};
  vec4 clearColor{0, 0, 0, 1};
  float nearPlane = 0.3f, farPlane = 1000;
};

struct LightSetup {
  vec3 direction{0.3f, -0.8f, 0.5f};  // the way the light travels
  vec3 color{1};                      // colour times intensity
  vec3 ambient{0.4f};
  bool shadows = true;
  float shadowStrength = 0.8f;
  float shadowDistance = 60;  // metres from the camera
};

struct Billboard {
  vec3 position{0};
  float size = 0.1f;  // metres across
  vec4 color{1};
};

struct SceneFrame {
  ViewSetup view;
  LightSetup light;
  std::vector<MeshInstance> meshes;
  std::vector<Billboard> billboards;
};

struct SceneStats {
  int instances = 0;        // visible, drawn in the main pass
  int culled = 0;           // outside the view
  int shadowInstances = 0;  // drawn into the shadow map
  int drawCalls = 0;
  bool shadowMapRedrawn = false;  // false: no shadows, or the map of an earlier frame still fits
  int shadowCastersDrawn = 0;     // instances drawn into shadow maps this frame
  // The shadows read are this frame's own (pipelined shadows trail by a frame while casters
  // move): a picture may be kept only then.
  bool shadowsCurrent = true;
  // Share of the picture's pixels drawn: 1 all of them, less when only the part that changed
  // since the last frame was drawn again (see Draw's `patch`).
  float redrawn = 1;
};

class SceneRenderer {
 public:
  SceneRenderer() = default;
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Needs a current GL ES 3 context. False with `error` when a shader does not build.
  bool Init(int shadowMapSize, std::string& error);
  // Clears and draws the scene into the picture: an offscreen colour and depth target of
  // `width` x `height` x `resolutionScale` pixels. Leaves the picture bound, so that more
  // of the 3D (world-space canvases) can be drawn into it; Present() then shows it.
  // `intoPicture` false at full resolution: straight into the bound framebuffer (the copy
  // costs the software renderer a pass over the screen), and no picture is kept.
  // `patch`: the caller draws the same into the picture after Draw as it did the frame
  // before (its world-space canvases), so when the picture holds the last frame, seen from
  // the same camera and light, only the part of it that changed is drawn again (the
  // scissor stays on it for the caller's layers until FinishPicture).
  void Draw(const SceneFrame& frame, int width, int height, bool intoPicture = true,
            bool patch = false);
  // A patched frame's parts (0 when the picture was drawn whole): the caller draws its
  // layers once on each, after ScissorPatch(i). FinishPicture ends the patching.
  int patches() const { return patched_ ? int(patches_.size()) : 0; }
  void ScissorPatch(int i);
  void FinishPicture();
  // Binds the picture as Draw left it, for a frame that shows it as it is (nothing in the
  // 3D changed).
  void BindPicture();
  // Copies the picture, scaled up, into the framebuffer that was bound when Draw (or the
  // last Present) was called, and binds that one again with a full `width` x `height`
  // viewport. The picture stays: a frame with nothing new in the 3D presents it again.
  // Shown as colour * `veilKeep` + `veilAdd` (a dimming cover of the interface folded in).
  // False when there was no picture to show (the 3D went straight to the screen).
  bool Present(int width, int height, float veilKeep = 1, vec4 veilAdd = vec4(0));
  // True when the picture holds a frame drawn for this screen size and scale.
  bool HasPicture(int width, int height) const;
  // The 3D's share of the screen's resolution on each axis, 0.5..1 (see ResolutionScale).
  float resolutionScale = 1;
  // Samples per pixel of the 3D (smooth edges): 0 or 1 draws one, more draws into a
  // multisampled target that Present resolves, into the picture or onto the screen. Capped
  // at what the context offers.
  int samples = 0;
  const SceneStats& stats() const { return stats_; }
  // Continuous drawing (the window): each frame reads the shadow map drawn the frame
  // before while drawing its own, so shadows trail by one frame. Off: every frame draws
  // and reads its own map (screenshots, tests).
  bool pipelinedShadows = false;
  // When set, the first Present draws one pixel with each of its programs and filters first
  // (the software renderer compiles each on first use), so that the first frame under a
  // cover does not pay for its program. The picture drawn after covers that pixel.
  bool primePresent = false;
  float meshRadius(MeshShape s) const { return meshes_[0][int(s)].radius; }
  // Bounding-sphere radii on screen, in pixels, under which an instance is drawn with the
  // Medium and the Coarse mesh.
  static constexpr float kMediumBelowPixels = 48, kCoarseBelowPixels = 16;

 private:
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
    float radius = 0;
    vec3 halfSize{0};  // of the box around it, centred on the origin
  };
  struct Batch {
    MeshShape shape;
    MeshDetail detail;
    unsigned texture;  // 0: untextured
    int first, count;  // instance range in the upload
  };
  struct Gpu;  // per-instance attribute record

  struct ShadowMap {
    unsigned fbo = 0, texture = 0;  // texture: depth, 32-bit float
    glm::mat4 matrix{1};            // world to map coordinates (0..1) and depth
    std::vector<float> content;     // what was drawn: light matrix, then shape + model each
  };
  // What goes into this frame's shadow map: the light's view and projection and the
  // casters, with `content` to compare against a map drawn earlier. Casters that have
  // kept still for a while are `settled`: the settled map holds them, and a frame's map
  // starts as its copy and adds the `moving` ones. False when nothing casts into the view.
  struct ShadowPlan {
    glm::mat4 lightViewProj{1};
    float texel = 0;           // metres on a side
    std::vector<int> casters;  // into frame.meshes, by shape
    std::vector<int> settled, moving;
    std::vector<float> content, settledContent;
    glm::mat4 lightView{1};
    vec2 lo{0}, hi{0};                            // the light-space box the map covers (x, y)
    std::vector<std::pair<vec3, float>> spheres;  // by mesh: bounding sphere in light space
  };
  // A caster drawn into the settled map, and the texels it may cover there (x, y, width,
  // height): when it leaves the map, only those are drawn again.
  struct Held {
    uint64_t id;
    MeshShape shape;
    glm::mat4 model;
    glm::ivec4 texels;
    int mesh;  // into the frame's meshes, while wanted
  };
  // The map's texels that the caster frame.meshes[mesh] may cover, with a spare one around.
  glm::ivec4 Texels(const SceneFrame& frame, const ShadowPlan& plan, int mesh) const;
  // The settled map's casters as `plan` wants them, by id (and settledTexels_); false when two
  // share an id.
  bool WantHeld(const SceneFrame& frame, const ShadowPlan& plan);
  // The texels of the settled map to draw again for `wantHeld_` (the rectangles of the
  // casters that left it) and the casters new to it; false when the map is better drawn
  // whole.
  bool PlanRepair(const ShadowPlan& plan, std::vector<glm::ivec4>& rects,
                  std::vector<int>& added) const;
  // The settled map now holds what `plan` wants of it (drawn, copied or repaired).
  void NoteHeld(bool known, const ShadowPlan& plan);
  // When every caster has settled and map `from` holds them, the settled map becomes its
  // copy: the first caster to move again then only repairs it.
  void KeepSettled(const SceneFrame& frame, const ShadowPlan& plan, int from);
  // The settled map's draws when it is drawn again: whole (false; one list), or (true) one
  // list a rectangle of texels where casters left it, then the casters new to it (`added`).
  bool PlanSettled(const SceneFrame& frame, const ShadowPlan& plan, std::vector<glm::ivec4>& rects,
                   std::vector<std::vector<Batch>>& settled, std::vector<Batch>& added);
  bool PlanShadows(const SceneFrame& frame, ShadowPlan& plan);
  // The light-space box the map covers: kept while it holds what is wanted and is not
  // much larger, so that moving casters and a moving camera seldom change it.
  void FitShadows(const glm::mat4& lightView, vec3& lo, vec3& hi);
  // Sorts `casters` into settled and moving by how long each has kept still.
  void TrackCasters(const SceneFrame& frame, ShadowPlan& plan);
  void DrawShadows(const SceneFrame& frame, const ShadowPlan& plan, ShadowMap& map);
  void DrawCasters(const std::vector<Batch>& batches, const glm::mat4& lightViewProj);
  std::vector<Batch> AppendCasters(const SceneFrame& frame, const std::vector<int>& casters);
  // `lit`: the main pass (programs and textures by batch); else the shadow pass.
  void DrawBatches(const std::vector<Batch>& batches, bool lit);
  void DrawBillboards(const SceneFrame& frame);
  void BuildBatches(const SceneFrame& frame, const std::vector<int>& picked,
                    const std::vector<MeshDetail>& details, std::vector<Batch>& out);
  void Upload();

  void UploadMesh(const MeshData& data, GpuMesh& out);

  // Patching the picture. A box in normalized device coordinates (x0, y0, x1, y1); empty
  // when x0 > x1.
  using ScreenBox = vec4;
  static constexpr ScreenBox kNoBox{1, 1, -1, -1};
  static constexpr ScreenBox kWholeBox{-1, -1, 1, 1};
  // A frame that changed more than this share of the picture is drawn whole; else in at
  // most this many rectangles, each drawing the meshes on it.
  static constexpr float kPatchAtMost = 0.6f;
  static constexpr int kMostPatches = 3;
  // Pixels of the picture (x, y, width, height) that a box covers, with a spare one around.
  glm::ivec4 ToPixels(const ScreenBox& box) const;
  // Makes the rectangles disjoint and at most kMostPatches; returns their share of w x h.
  static float MergePatches(std::vector<glm::ivec4>& rects, int w, int h);
  // Clears the target (within the scissor) and draws the batches and the particles.
  void DrawPass(const SceneFrame& frame, const std::vector<Batch>& opaque,
                const std::vector<Batch>& transparent);
  // World to shadow map coordinates (0..1) and depth.
  static glm::mat4 MapMatrix(const glm::mat4& lightViewProj);
  // What a mesh covers on screen, with the shadow it casts: its box and, for a caster, that
  // box carried along the light down to the lowest receiver.
  ScreenBox Footprint(MeshShape shape, const glm::mat4& model, bool castShadows) const;
  // The box around the mesh's own, on screen.
  ScreenBox MeshBox(MeshShape shape, const glm::mat4& model) const;
  // Of the corners `model` x (+-half) moved by `offset` (world).
  ScreenBox CornersBox(const glm::mat4& model, vec3 half, vec3 offset) const;
  // A mesh as it was or is now, where the picture changed; particles as spheres.
  struct Change {
    glm::mat4 model;
    MeshShape shape;
    bool casts;
  };
  // Everything that differs from the last frame drawn (meshes moved, added, removed or
  // repainted; particles), and notes this frame's meshes for the next one.
  void TrackChanges(const SceneFrame& frame, std::vector<Change>& out);
  // The camera, the light and the shadow map read are those of the last frame drawn.
  bool SameSettings(const SceneFrame& frame, const glm::mat4& shadowMatrix) const;
  struct Seen {
    MeshShape shape;
    bool castShadows;
    unsigned texture;
    glm::mat4 model;
    vec4 color, uvTransform;
    int frame;  // the last Draw it was in
  };
  std::unordered_map<uint64_t, Seen> seen_;
  std::vector<Billboard> lastBillboards_;
  int drawn_ = 0;                              // Draw calls so far
  std::vector<Change> changes_, lastChanges_;  // in this frame and the last one drawn
  std::vector<glm::ivec4> patches_;            // this frame's parts drawn, when patched_
  bool patched_ = false;
  ViewSetup lastView_;
  LightSetup lastLight_;
  glm::mat4 lastShadowMatrix_{0};
  // Of this frame, for Footprint: the camera, the way light travels, the lowest point that
  // can receive a shadow, and how far past a caster its shadow may blur (metres).
  glm::mat4 viewProj_{1};
  vec3 lightDir_{0, -1, 0};
  float floorY_ = 0, shadowPad_ = 0;
  bool castsShadows_ = false;
  // Sizes the picture for this screen and scale; false when it cannot be made (then Draw
  // draws straight to the screen).
  bool SizePicture(int width, int height);
  // Binds what this frame's 3D draws into: the multisampled target, the picture or the
  // screen, with its viewport.
  void BindTarget(int width, int height, bool intoPicture);

  struct Picture {
    unsigned fbo = 0, color = 0, depth = 0;  // colour: a texture; depth: a renderbuffer
    int storageW = 0, storageH = 0;          // allocated: the scaled size
    int w = 0, h = 0;                        // drawn this frame
    int screenW = 0, screenH = 0;            // the screen it was drawn for
    bool valid = false;                      // holds a drawn frame
    bool holds = false;   // all of the last frame's 3D is in it (so that a part can be drawn)
    bool failed = false;  // the framebuffer was refused: draw straight through
  };
  Picture picture_;
  int screenTarget_ = 0;  // the framebuffer bound when Draw was called
  // Sizes the multisampled target (colour and depth renderbuffers); false when it cannot
  // be made (then the 3D draws one sample a pixel).
  bool SizeMultisample(int width, int height);
  struct Multisample {
    unsigned fbo = 0, color = 0, depth = 0;
    int w = 0, h = 0, samples = 0;  // allocated
    bool failed = false;
  };
  Multisample multisample_;
  // Where Present resolves this frame's multisampled 3D; None: nothing to resolve.
  enum class Resolve { None, ToPicture, ToScreen };
  Resolve resolve_ = Resolve::None;
  // Resolves the samples into `target` (a framebuffer of the same size).
  void BlitSamples(unsigned target);
  // Resolves this frame's samples where resolve_ says (Present's first step).
  void ResolveSamples(int width, int height);
  bool screenResolveChecked_ = false;
  bool screenResolveFailed_ = false;  // the screen refused the resolve: go through the picture

  // By detail, then shape; the shadow map draws the Coarse ones.
  std::array<std::array<GpuMesh, kMeshShapeCount>, kMeshDetailCount> meshes_{};
  struct LitProgram {
    unsigned program = 0;
    int viewProj = -1, shadowMatrix = -1, toLight = -1, lightColor = -1, ambient = -1,
        shadowStrength = -1, shadowTexels = -1;
    bool Build(const std::string& defines, std::string& error);
    void Set(const glm::mat4& viewProj, const glm::mat4& shadow, const LightSetup& light,
             float shadowTexels) const;
  };
  LitProgram plain_, textured_;  // untextured materials skip the texture fetch
  unsigned shadowProgram_ = 0, billboardProgram_ = 0, presentProgram_ = 0, presentVao_ = 0;
  struct VeiledPresent {
    unsigned program = 0;
    int keep = -1, add = -1;
  };
  VeiledPresent veiledPresent_[2];  // under a black cover (scaled only), under any cover
  bool presentPrimed_ = false;
  // See primePresent; the picture's texture bound, the present's vertex array too.
  void PrimePresent();
  unsigned groundSampler_ = 0;  // planes: bilinear without mip levels
  int shadowViewProj_ = -1;
  unsigned instanceBuffer_ = 0, billboardVao_ = 0, billboardQuad_ = 0, billboardBuffer_ = 0;
  // Two maps for the frames (one drawn while the other is read), then the settled one.
  std::array<ShadowMap, 3> shadowMaps_{};
  static constexpr int kSettledMap = 2;
  static constexpr int kSettleFrames = 10;  // frames a caster keeps still to be settled
  struct Track {
    glm::mat4 model{1};
    int stillFrames = 0;
    int seen = 0;  // the shadow plan it was last in
  };
  std::unordered_map<uint64_t, Track> tracks_;
  int plans_ = 0;
  bool haveFit_ = false;
  glm::mat4 fitView_{1};
  vec3 fitLo_{0}, fitHi_{0};
  std::vector<Held> held_, wantHeld_;      // in the settled map, and wanted in it now; by id
  std::vector<glm::ivec4> settledTexels_;  // Texels of each of the plan's settled, in its order
  glm::mat4 heldViewProj_{0};              // the light the settled map was drawn from
  // Share of the settled map's texels past which it is drawn whole rather than repaired.
  static constexpr float kRepairAtMost = 0.5f;
  int lastShadow_ = -1;  // the map drawn last frame, or -1
  ShadowPlan plan_;      // kept to reuse its storage
  int shadowSize_ = 0;
  std::vector<float> upload_;  // instance records of this frame, main pass then shadow pass
  size_t uploadCapacity_ = 0;
  SceneStats stats_;
};

}  // namespace mp::render
