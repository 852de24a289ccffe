/*
 * Turns the current state of a World into one frame on screen: a 3D picture with world-space
 * canvases drawn into it, then the flat interface over that. Render gathers cameras, lights,
 * meshes and particles into a SceneFrame, walks the canvases through Interface into the QuadBatch,
 * and flattens all that shapes the 3D picture into a list of floats. When that list matches the
 * previous frame's, the earlier picture can be shown again and only the interface is drawn. Labels
 * follow the same idea: their layout and baked pixels live in texts_ between frames and are
 * dropped once unseen for a while. The gathering steps share canvases_, layers_ and frame_, so
 * their order in Render matters.
 */
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/ReferenceScreen.h"
#include "engine/core/World.h"
#include "engine/fx/FxSystem.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/Gl.h"
#include "engine/render/Light.h"
#include "engine/render/QuadBatch.h"
#include "engine/render/SceneRenderer.h"
#include "engine/render/TextLayout.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Joystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace mp::render {

// What is kept for one Text component between frames, found by its handle key. The fields up to
// rectMin record what the layout and the baked pixels were made from, and DrawText compares them
// with the current values. The pixels belong to the texture cache, so call Unbake before dropping
// an entry.
struct Renderer::CachedText {
  std::string text;
  float size = 0;
  TextAlignment alignment{};
  vec4 color{0};
  vec2 rectSize{0};
  vec2 rectMin{0};
  TextBlock block;
  int seen = 0;  // the frame it was last drawn in
  // Its pixels on screen, baked once it held still: texel for pixel at `at`.
  bool baked = false;
  TextureInfo pixels;  // id 0: nothing shows
  vec2 at{0};
};

// Draws the laid-out glyphs once into a texture of their own. It reads rectMin and block, which
// DrawText must have brought up to date, and needs font_ to be loaded.
void Renderer::Bake(CachedText& c) {
  std::vector<ScreenGlyph> quads;
  quads.reserve(c.block.glyphs.size());
  for (const PlacedGlyph& g : c.block.glyphs)
    if (ScreenGlyph q; ScreenQuad(*font_, g, c.rectMin, q)) quads.push_back(q);
  LabelPixels px = BakeLabel(*font_, quads);
  // Set before the early return, so a label with no visible pixels counts as baked with id 0 and
  // is not tried again each frame.
  c.baked = true;
  if (px.rgba.empty()) return;
  c.pixels = textures_->PutPixelExact(px.size.x, px.size.y, px.rgba.data());
  c.at = vec2(px.origin);
}

// Also runs for labels that were never baked, in which case Release is handed a default
// TextureInfo.
void Renderer::Unbake(CachedText& c) {
  textures_->Release(c.pixels);
  c.pixels = {};
  c.baked = false;
}

namespace {

constexpr float kPressedTint = 0.78f;  // a pressed button's colour multiplier
constexpr int kMaxParticles = 500;     // per burst

MeshShape ShapeOf(MeshKind kind) {
  switch (kind) {
    case MeshKind::Box:
      return MeshShape::Box;
    case MeshKind::Sphere:
      return MeshShape::Sphere;
    case MeshKind::Cylinder:
      return MeshShape::Cylinder;
    case MeshKind::Capsule:
      return MeshShape::Capsule;
    case MeshKind::Plane:
      return MeshShape::Plane;
    case MeshKind::Quad:
      return MeshShape::Quad;
    case MeshKind::Torus:
      return MeshShape::Torus;
  }
  // Reached only by a value outside the cases above; it draws as a box.
  return MeshShape::Box;
}

// Keeps no particles between frames: each position is worked out afresh from the time since the
// burst began. Halfway through a 1 s burst (t = 0.5, u = 0.5) a particle has 0.7 of its start
// size, half its alpha, and has fallen 4.9 * 0.25 = 1.225 units below its straight path.
void AddBurst(const ParticleSystem& p, std::vector<Billboard>& out) {
  // The floor on the duration keeps the division below defined when it is zero.
  const float t = p.time(), life = std::max(p.duration, 1e-3f);
  const float u = std::clamp(t / life, 0.0f, 1.0f);
  const vec3 origin = p.transform().position();
  const int n = std::clamp(p.burstCount, 0, kMaxParticles);
  // The same system and play count give the same seed in every frame, which keeps each particle on
  // its path; playing again changes the seed and so the pattern. Unsigned overflow simply wraps.
  const uint32_t seed = p.handle().index * 7919u + uint32_t(p.playCount) * 104729u;
  for (int i = 0; i < n; ++i) {
    // Each particle uses s, s + 1 and s + 2, so a step of 3 keeps neighbours from sharing a random
    // number.
    uint32_t s = seed + uint32_t(i) * 3u;
    float yaw = Hash01(s) * 6.2831853f, up = 0.3f + 0.7f * Hash01(s + 1);
    float speed = (1.5f + 2.0f * Hash01(s + 2)) * p.startSpeed;
    // With Hash01 in 0 to 1, up is at least 0.3, so the vector is never zero and can be
    // normalised.
    vec3 dir = glm::normalize(vec3(std::cos(yaw) * (1 - up), up, std::sin(yaw) * (1 - up)));
    vec3 pos = origin + dir * speed * t + vec3(0, -4.9f, 0) * t * t;
    out.push_back({pos, p.startSize * (1 - 0.6f * u), vec4(vec3(p.color), p.color.a * (1 - u))});
  }
}

// Depth-first over active objects, parents before children.
template <class F>
void WalkActive(Transform& t, F&& f) {
  GameObject& g = t.gameObject();
  // An inactive object hides its whole subtree, since its children are not visited either.
  if (!g.activeSelf()) return;
  f(g);
  for (Transform* c : t.children()) WalkActive(*c, f);
}

// White RGBA pixels whose alpha forms a disc. (1 - d) * size / 2 is the distance to the rim in
// pixels, so the edge fades over one pixel: half a pixel inside the rim gives alpha 127, and one
// pixel or more inside gives 255.
std::vector<unsigned char> CirclePixels(int size) {
  std::vector<unsigned char> px(size_t(size) * size * 4, 255);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float d = glm::length(vec2(x + 0.5f, y + 0.5f) - vec2(size / 2.0f)) / (size / 2.0f);
      px[(size_t(y) * size + x) * 4 + 3] =
          static_cast<unsigned char>(std::clamp((1 - d) * size / 2.0f, 0.0f, 1.0f) * 255);
    }
  return px;
}

}  // namespace

Renderer::~Renderer() {
  // The baked labels go back to the cache here, in the body, while textures_ still exists; members
  // are destroyed only afterwards. The GL context must still be current.
  for (auto& [key, c] : texts_) Unbake(*c);
  if (fontTexture_) glDeleteTextures(1, &fontTexture_);
}

// Needs a current GL context. On failure it returns null with `error` set, and what was built so
// far is destroyed with `r`. The texture cache comes first because the quad batch needs its white
// texture.
std::unique_ptr<Renderer> Renderer::Create(const RendererOptions& options, std::string& error) {
  std::unique_ptr<Renderer> r(new Renderer());
  r->options_ = options;
  std::string textures = options.assetsDir.empty() ? "" : options.assetsDir + "/textures";
  r->textures_ = std::make_unique<TextureCache>(std::vector<std::string>{textures}, options.log);
  r->scene_ = std::make_unique<SceneRenderer>();
  if (!r->scene_->Init(options.shadowMapSize, error)) return nullptr;
  r->scene_->pipelinedShadows = options.pipelinedShadows;
  r->scene_->primePresent = options.primeDrawWays;
  // A negative sample count means choose here: none on a software renderer, 4 otherwise.
  r->scene_->samples = options.samples >= 0 ? options.samples : SoftwareRenderer() ? 0 : 4;
  r->quads_ = std::make_unique<QuadBatch>();
  if (!r->quads_->Init(r->textures_->white().id, error)) return nullptr;
  r->quads_->primeDrawWays = options.primeDrawWays;
  auto circle = CirclePixels(64);
  r->circleTexture_ = r->textures_->Put("builtin:circle", 64, 64, circle.data()).id;

  // Catches GL errors left by any of the steps above, including the texture uploads, whose results
  // are not checked one by one.
  std::string gl = GlErrorText();
  if (!gl.empty()) {
    error = "setting up the renderer: " + gl;
    return nullptr;
  }
  return r;
}

bool Renderer::EnsureFont() {
  // One attempt only: a failure is remembered, so a missing font is logged once and not looked for
  // again for every label in every frame.
  if (fontTried_) return font_ != nullptr;
  fontTried_ = true;
  std::string error;
  if (options_.assetsDir.empty())
    error = "font: no assets folder";
  else
    font_ =
        FontAtlas::Shared(options_.assetsDir + "/" + options_.font, options_.fontBakeSize, error);
  if (!font_) {
    if (options_.log) options_.log(error + "; text is not drawn");
    return false;
  }
  glGenTextures(1, &fontTexture_);
  glBindTexture(GL_TEXTURE_2D, fontTexture_);
  // The atlas has one byte per pixel, and GL's default of 4-byte row alignment would skew any
  // width that is not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Rows go up top first, so an atlas v grows downward like the glyph boxes.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_->width(), font_->height(), 0, GL_RED,
               GL_UNSIGNED_BYTE, font_->pixels().data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return true;
}

// Loads textures when the active scene index changes, so that they are not first read in the
// middle of play. A sprite assigned later is fetched by the Get calls made while drawing.
void Renderer::LoadSceneTextures(World& world) {
  if (world.activeSceneIndex() == texturesOfScene_) return;
  texturesOfScene_ = world.activeSceneIndex();
  for (Image* image : world.FindObjectsOfType<Image>(true)) textures_->Get(image->sprite);
  for (MeshRenderer* mr : world.FindObjectsOfType<MeshRenderer>(true))
    textures_->Get(mr->material.texture);
}

void Renderer::GatherScene(World& world, vec2 screen, SceneFrame& frame) {
  Camera* camera = Camera::Main(world);
  // Without a main camera, the first active and enabled one found is used.
  if (!camera)
    for (Camera* c : world.FindObjectsOfType<Camera>())
      if (c->isActiveAndEnabled()) {
        camera = c;
        break;
      }
  if (camera) {
    frame.view.view = camera->ViewMatrix();
    frame.view.projection = camera->ProjectionMatrix(screen.x / std::max(screen.y, 1.0f));
    frame.view.position = camera->transform().position();
    frame.view.clearColor = camera->backgroundColor;
    frame.view.nearPlane = camera->nearClipPlane;
    frame.view.farPlane = camera->farClipPlane;
  } else {
    // Nothing looks at the scene: a black screen under the interface.
    frame.view.projection = glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 1.0f, 2.0f);
    // The projection sees only view depths from 1 to 2 in front of the eye, and this moves the
    // world a million units behind it, so world-space canvases, which are still gathered, are
    // clipped away too.
    frame.view.view = glm::translate(glm::mat4(1), vec3(0, 0, 1e6f));
  }
  frame.light = LightSetup{};
  for (Light* l : world.FindObjectsOfType<Light>()) {
    if (!l->isActiveAndEnabled()) continue;
    frame.light.direction = l->transform().forward();
    frame.light.color = vec3(l->color) * l->intensity;
    frame.light.ambient = vec3(l->ambientColor);
    frame.light.shadows = l->shadows;
    frame.light.shadowStrength = std::clamp(l->shadowStrength, 0.0f, 1.0f);
    frame.light.shadowDistance = l->shadowDistance;
    // A single light is supported: the first active one found wins.
    break;
  }
  if (!camera) return;
  for (Transform* root : world.roots())
    WalkActive(*root, [&](GameObject& g) {
      for (auto& c : g.components()) {
        if (c->isDestroyed() || !c->enabled()) continue;
        if (auto* mr = dynamic_cast<MeshRenderer*>(c.get())) {
          MeshInstance m;
          m.shape = ShapeOf(mr->mesh);
          m.model = g.transform().localToWorld();
          m.color = mr->material.color;
          m.id = mr->handle().Key();
          if (!mr->material.texture.empty()) {
            // A missing texture draws as plain colour (the cache logged it once).
            unsigned id = textures_->Get(mr->material.texture).id;
            // White means plain colour, so the instance keeps its default texture value instead of
            // naming the white texture.
            if (id != textures_->white().id) m.texture = id;
            m.uvTransform = vec4(mr->material.tiling, mr->material.GetTextureOffset("_BaseMap"));
          }
          frame.meshes.push_back(m);
        } else if (auto* ps = dynamic_cast<ParticleSystem*>(c.get())) {
          if (ps->isPlaying()) AddBurst(*ps, frame.billboards);
        }
      }
    });
}

// ------------------------------------------------------------------ interface

struct Renderer::Interface {
  Renderer& r;
  World& world;
  vec2 screen;
  float fontScale = 1;            // screen pixels per reference pixel of the canvas being drawn
  GameObject* pressed = nullptr;  // the button held down now
  // Set this before each Walk, which dereferences it without a check.
  const Canvas* canvas = nullptr;

  // Draws an object, then its children over it. `offset` is the joystick shift handed down from
  // above, in pixels, and `slider` is the nearest enabled slider on the object or above it. An
  // object with neither a RectTransform nor the canvas itself draws nothing, but its children are
  // still walked.
  void Walk(GameObject& g, vec2 offset, const Slider* slider) {
    if (!g.activeSelf()) return;
    if (auto* c = g.GetComponent<Canvas>(); c && c != canvas) return;  // drawn on its own
    auto* rt = g.GetComponent<RectTransform>();
    Rect rect;
    if (rt)
      rect = rt->ScreenRect(screen);
    else if (&g == &canvas->gameObject())
      rect = Rect{vec2(0), canvas->Size(screen) * canvas->ScaleFactor(screen)};
    rect.min += offset;
    bool hasRect = rt || &g == &canvas->gameObject();

    if (auto* s = g.GetComponent<Slider>(); s && s->isActiveAndEnabled()) slider = s;
    if (hasRect) DrawControls(g, rect, slider);

    vec2 handleOffset(0);
    auto* joystick = g.GetComponent<Joystick>();
    if (joystick && joystick->isActiveAndEnabled() && hasRect) {
      // The knob never leaves the ring, whatever the axes or the handle range say: a drawn
      // Handle stays wholly inside it, the default knob's centre stays on it.
      vec2 input = joystick->input();
      // Brings a diagonal such as (1, 1) back to length 1, about (0.71, 0.71), and leaves shorter
      // inputs alone.
      if (float length = glm::length(input); length > 1) input /= length;
      float reach = std::min(joystick->handleRange, 1.0f);
      // Input y points up while pixels run down, hence the -1. In a 200 pixel ring with range 1,
      // input (1, 0) gives an offset of 100; an 80 pixel Handle leaves room for (200 - 80) / 2 =
      // 60, so the offset is cut to 60.
      handleOffset = input * rect.size * 0.5f * reach * vec2(1, -1);
      if (Transform* handle = g.transform().Find("Handle")) {
        if (auto* hr = handle->gameObject().GetComponent<RectTransform>()) {
          vec2 knob = hr->ScreenRect(screen).size;
          float room = std::max(
              0.0f, (std::min(rect.size.x, rect.size.y) - std::max(knob.x, knob.y)) * 0.5f);
          // `room` is at least 0, so a length above it is never zero and the division is defined.
          if (float length = glm::length(handleOffset); length > room)
            handleOffset *= room / length;
        }
      }
      // The built-in ring and knob appear only when the object brings neither a Handle child nor
      // an Image.
      if (!g.transform().Find("Handle") && !g.GetComponent<Image>())
        DefaultJoystick(rect, handleOffset);
    }
    for (Transform* child : g.transform().children()) {
      bool isHandle = joystick && child->gameObject().name == "Handle";
      Walk(child->gameObject(), offset + (isHandle ? handleOffset : vec2(0)), slider);
    }
  }

  void DrawControls(GameObject& g, const Rect& rect, const Slider* slider) {
    auto* image = g.GetComponent<Image>();
    auto* button = g.GetComponent<Button>();
    vec4 tint(1);
    if (button && button->enabled()) {
      // Not being interactable takes precedence over being pressed: such a button is darkened and
      // also half transparent.
      if (!button->interactable)
        tint = vec4(kPressedTint, kPressedTint, kPressedTint, 0.5f);
      else if (pressed == &g)
        tint = vec4(kPressedTint, kPressedTint, kPressedTint, 1);
    }
    if (image && image->enabled()) {
      float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
      // The object's name links it to the slider, and the two fractions multiply: a fillAmount of
      // 0.5 with a fillFraction of 0.5 shows a quarter of the width.
      if (slider && g.name == "Fill") fill *= slider->fillFraction();
      DrawImage(*image, rect, fill, tint);
    }
    auto* ownSlider = g.GetComponent<Slider>();
    // `slider` equals the object's own slider only if Walk found that one enabled, so a disabled
    // slider gets no default fill.
    if (ownSlider && ownSlider == slider && !g.transform().Find("Fill Area/Fill") &&
        !g.transform().Find("Fill"))
      DefaultSliderFill(*ownSlider, rect, image != nullptr);
    if (auto* text = g.GetComponent<Text>(); text && text->enabled()) DrawText(*text, rect);
  }

  void DrawImage(const Image& image, const Rect& rect, float fill, vec4 tint) {
    if (fill <= 0) return;
    const TextureInfo* tex = &r.textures_->Get(image.sprite);
    vec2 max = rect.max();
    // A partial fill cuts the image off at the right instead of squeezing it, as the texture
    // coordinates stop at `fill` too. A 200 pixel image at 0.25 covers 50 pixels and shows the
    // left quarter of its texture.
    max.x = rect.min.x + rect.size.x * fill;
    // Texel for pixel on a screen layer: nearest sampling reads one texel, not four. A
    // sprite drawn at another size is resampled to it once its size holds still.
    vec2 misfit = glm::abs(rect.size - vec2(tex->width, tex->height));
    if (!canvas->worldSpace && (misfit.x >= 0.5f || misfit.y >= 0.5f))
      if (const TextureInfo* sized =
              r.textures_->Resampled(image.sprite, glm::ivec2(glm::round(rect.size)), r.frame_)) {
        tex = sized;
        // The resampled copy was made for this rect, so the test below now picks the pixel-exact
        // path.
        misfit = vec2(0);
      }
    // The corners' texture coordinates, in the part of the texture that is the image.
    auto uv = [&](vec2 t) { return tex->uvMin + t * (tex->uvMax - tex->uvMin); };
    if (!canvas->worldSpace && misfit.x < 0.5f && misfit.y < 0.5f)
      r.quads_->PixelExactRect(rect.min, max, image.color * tint, tex->id, uv({0, 1}),
                               uv({fill, 0}), tex->opaque);
    else
      r.quads_->Rect(rect.min, max, image.color * tint, tex->id, uv({0, 1}), uv({fill, 0}), false,
                     tex->opaque);
  }

  void DefaultSliderFill(const Slider& s, const Rect& rect, bool hasTrack) {
    unsigned white = r.textures_->white().id;
    // An Image on the slider serves as the track; only without one is a dark backdrop drawn.
    if (!hasTrack) r.quads_->Rect(rect.min, rect.max(), vec4(0, 0, 0, 0.35f), white);
    vec2 max = rect.max();
    max.x = rect.min.x + rect.size.x * s.fillFraction();
    r.quads_->Rect(rect.min, max, vec4(1, 1, 1, 0.9f), white);
  }

  // Sized by the shorter side so both discs stay round: a 200 x 120 rect gives a 120 pixel ring
  // and a knob of 0.44 * 120 = 52.8 pixels.
  void DefaultJoystick(const Rect& rect, vec2 handleOffset) {
    float d = std::min(rect.size.x, rect.size.y);
    vec2 c = rect.center();
    r.quads_->Rect(c - d / 2, c + d / 2, vec4(1, 1, 1, 0.25f), r.circleTexture_);
    vec2 h = c + handleOffset;
    r.quads_->Rect(h - d * 0.22f, h + d * 0.22f, vec4(1, 1, 1, 0.7f), r.circleTexture_);
  }

  void DrawGlyph(const PlacedGlyph& g, vec2 origin) {
    ScreenGlyph q;
    if (!ScreenQuad(*r.font_, g, origin, q)) return;
    // The precomputed sharpness holds only on flat screen layers; on a world-space canvas the
    // on-screen size varies with the view, so those glyphs use the general distance-field path.
    if (canvas->worldSpace)
      r.quads_->Rect(q.min, q.max, q.color, r.fontTexture_, q.uv0, q.uv1, true);
    else
      r.quads_->GlyphRect(q.min, q.max, q.color, r.fontTexture_, q.uv0, q.uv1, q.sharpness);
  }

  // A label on a screen layer that held still since the last frame is drawn from its baked
  // pixels, one texel a pixel, instead of glyph by glyph through the distance field; one
  // that changed (size, colour, place) draws its glyphs until it holds still again. One
  // whose words alone changed in place (a counter, a hint typed out) is baked again at
  // once: that costs less than drawing its glyphs for a frame and baking it the next.
  void DrawText(const Text& text, const Rect& rect) {
    if (text.text.empty() || !r.EnsureFont()) return;
    // Includes the canvas scale, so resizing the screen counts as a restyle when it changes that
    // scale.
    float size = text.fontSize * fontScale;
    auto& slot = r.texts_[text.handle().Key()];
    if (!slot) slot = std::make_unique<CachedText>();
    CachedText& c = *slot;
    const bool restyled = c.size != size || c.alignment != text.alignment ||
                          c.color != text.color || c.rectSize != rect.size;
    const bool moved = restyled || c.rectMin != rect.min;
    const bool rewritten = restyled || c.text != text.text;
    // Baked pixels are tied to both place and content, so either change discards them. The layout
    // is relative to the rect, so a label that only moved keeps its block.
    if (moved || rewritten) r.Unbake(c);
    if (rewritten) {
      c.text = text.text;
      c.size = size;
      c.alignment = text.alignment;
      c.color = text.color;
      c.rectSize = rect.size;
      c.block = LayoutText(*r.font_, text.Runs(), rect.size, StyleFor(text.alignment, size));
    }
    // Stored before Bake is called below, because Bake places the glyphs from it.
    c.rectMin = rect.min;
    // Reads `seen` before the next line overwrites it. New words alone do not clear this flag,
    // which is what lets a counter be baked again at once; a label that skipped a frame draws its
    // glyphs first.
    const bool heldStill = !moved && c.seen == r.frame_ - 1;
    c.seen = r.frame_;
    if (!canvas->worldSpace && heldStill) {
      if (!c.baked) r.Bake(c);
      const TextureInfo& t = c.pixels;
      if (t.id)
        r.quads_->PixelExactRect(c.at, c.at + vec2(t.width, t.height), vec4(1), t.id,
                                 {t.uvMin.x, t.uvMax.y}, {t.uvMax.x, t.uvMin.y}, t.opaque);
      ++r.stats_.bakedLabels;
      return;
    }
    for (const PlacedGlyph& g : c.block.glyphs) DrawGlyph(g, rect.min);
    r.stats_.glyphs += int(c.block.glyphs.size());
  }
};

// Also fills and sorts canvases_, which GatherInterface reads later in the same frame, so this
// must run first.
void Renderer::GatherWorldCanvases(World& world, vec2 screen, const SceneFrame& frame) {
  canvases_.clear();
  for (Canvas* c : world.FindObjectsOfType<Canvas>())
    if (c->isActiveAndEnabled()) canvases_.push_back(c);
  // Stable, so canvases with equal sortOrder keep the order they were found in.
  std::stable_sort(canvases_.begin(), canvases_.end(),
                   [](Canvas* a, Canvas* b) { return a->sortOrder < b->sortOrder; });
  Interface ui{*this, world, screen};
  // Only the first layerCount_ entries of layers_ belong to this frame; any beyond are kept for
  // their storage, so loops must stop at the count and not at layers_.size().
  layerCount_ = 0;
  const glm::mat4 viewProj = frame.view.projection * frame.view.view;
  for (Canvas* c : canvases_) {
    if (!c->worldSpace) continue;
    // Canvas units to world: centred on the object, x right, y up, in its plane.
    vec2 size{c->referenceWidth, c->referenceHeight};
    // Read from right to left: flip y, then centre. On a 400 x 200 canvas the top left (0, 0)
    // becomes (-200, 100) and the bottom right (400, 200) becomes (200, -100).
    glm::mat4 toWorld = c->transform().localToWorld() *
                        glm::translate(glm::mat4(1), vec3(-size.x / 2, size.y / 2, 0)) *
                        glm::scale(glm::mat4(1), vec3(1, -1, 1));
    quads_->Begin(viewProj * toWorld, true);
    ui.canvas = c;
    ui.fontScale = 1;
    ui.Walk(c->gameObject(), vec2(0), nullptr);
    if (layerCount_ == layers_.size()) layers_.emplace_back();
    quads_->EndInto(layers_[layerCount_++]);
  }
}

// Flattens what the 3D picture depends on into `out` and returns the index where the canvas layers
// begin. Render reuses the old picture when two such lists match, so a new input that changes the
// picture must be added here as well, ahead of layersAt unless it belongs to a layer.
size_t Renderer::DescribePicture(const SceneFrame& frame, int width, int height,
                                 std::vector<float>& out) const {
  out.clear();
  auto put = [&](const float* p, size_t n) { out.insert(out.end(), p, p + n); };
  auto mat = [&](const glm::mat4& m) { put(&m[0][0], 16); };
  auto vec = [&](const auto& v) { put(&v[0], v.length()); };
  out.push_back(float(width));
  out.push_back(float(height));
  out.push_back(scale_.scale());
  mat(frame.view.view);
  mat(frame.view.projection);
  vec(frame.view.clearColor);
  vec(frame.light.direction);
  vec(frame.light.color);
  vec(frame.light.ambient);
  // With shadows off the strength is written as 0, so changing it then does not force a redraw.
  out.push_back(frame.light.shadows ? frame.light.shadowStrength : 0);
  for (const MeshInstance& m : frame.meshes) {
    out.push_back(float(m.shape));
    out.push_back(float(m.texture));
    mat(m.model);
    vec(m.color);
    vec(m.uvTransform);
  }
  for (const Billboard& b : frame.billboards) {
    vec(b.position);
    out.push_back(b.size);
    vec(b.color);
  }
  const size_t layersAt = out.size();
  for (size_t i = 0; i < layerCount_; ++i) {
    const QuadBatch::Layer& l = layers_[i];
    mat(l.transform);
    using Vtx = std::decay_t<decltype(l.vertices)>::value_type;
    // Vertices are copied as raw floats, so their size must be a whole number of them; otherwise
    // the division below would drop the tail.
    static_assert(sizeof(Vtx) % sizeof(float) == 0);
    put(reinterpret_cast<const float*>(l.vertices.data()),
        l.vertices.size() * sizeof(Vtx) / sizeof(float));
  }
  return layersAt;
}

void Renderer::GatherInterface(World& world, vec2 screen, float realDt) {
  Interface ui{*this, world, screen};
  // The selected button counts as pressed only while the mouse button is held.
  if (auto* events = world.GetSystem<EventSystem>(); events && world.input.GetMouseButton(0))
    ui.pressed = events->selected();
  quads_->Begin(glm::ortho(0.0f, screen.x, screen.y, 0.0f, -1.0f, 1.0f));
  // Must follow Begin, which turns folding off.
  quads_->FoldCovers(vec2(0), screen);
  for (Canvas* c : canvases_) {
    if (c->worldSpace) continue;
    ui.canvas = c;
    ui.fontScale = c->ScaleFactor(screen);
    ui.Walk(c->gameObject(), vec2(0), nullptr);
  }

  if (auto* fx = world.GetSystem<FxSystem>()) {
    // Vibration on the desktop: a short, quiet glow along the screen's edge, fading inward
    // in three bands and out over 0.18 s.
    constexpr float kPulseSeconds = 0.18f;
    int count = fx->vibration().count;
    // `count` is a running total, so a rise means a new vibration. Several in one frame start a
    // single pulse, and one that arrives during a pulse restarts it.
    if (count > lastVibrations_) pulseLeft_ = kPulseSeconds;
    lastVibrations_ = count;
    if (pulseLeft_ > 0) {
      float fade = pulseLeft_ / kPulseSeconds;
      float band = 2.5f * screen.x / kReferenceScreen.x;
      unsigned white = textures_->white().id;
      // Alpha falls from 0.3 to 0.21 to 0.12 towards the inside. The side strips start and end at
      // `b`, below the top strip and above the bottom one, so the corners are not blended twice.
      for (int i = 0; i < 3; ++i) {
        vec4 glow(1, 0.93f, 0.8f, (0.3f - 0.09f * float(i)) * fade);
        float a = band * float(i), b = band * float(i + 1);
        quads_->Rect({a, a}, {screen.x - a, b}, glow, white);
        quads_->Rect({a, screen.y - b}, {screen.x - a, screen.y - a}, glow, white);
        quads_->Rect({a, b}, {b, screen.y - b}, glow, white);
        quads_->Rect({screen.x - b, b}, {screen.x - a, screen.y - b}, glow, white);
      }
      // Counted down after drawing, so the first frame shows the glow at full strength.
      pulseLeft_ -= realDt;
    }
    const CursorInfo& cursor = fx->cursor();
    if (!cursor.texture.empty()) {
      const TextureInfo& tex = textures_->Get(cursor.texture);
      // Places the hotspot, not the image's corner, at the pointer. The cursor is gathered last
      // and so lies over everything else.
      vec2 at = world.input.pointer - cursor.hotspot;
      quads_->Rect(at, at + vec2(tex.width, tex.height), vec4(1), tex.id, {0, 1}, {1, 0}, false,
                   tex.opaque);
    }
  }
}

void Renderer::Render(World& world, int width, int height, float realDt) {
  ++frame_;
  stats_ = {};
  quads_->ResetStats();
  // A minimised window may report a size of 0; at least 1 keeps the projections free of division
  // by zero.
  vec2 screen(std::max(width, 1), std::max(height, 1));
  Camera::screenSize = screen;
  LoadSceneTextures(world);
  SceneFrame frame;
  GatherScene(world, screen, frame);
  GatherWorldCanvases(world, screen, frame);
  scene_->resolutionScale = scale_.scale();
  // A scene that has not changed since the last frame shows the last frame's picture.
  layersAt_ = DescribePicture(frame, width, height, picture_);
  // Compared as bytes: vertex colours are packed integers, not floats.
  const bool same =
      picture_.size() == lastPicture_.size() &&
      std::memcmp(picture_.data(), lastPicture_.data(), picture_.size() * sizeof(float)) == 0;
  // The world-space canvases unchanged: the scene may draw only what changed under them.
  const size_t layerFloats = picture_.size() - layersAt_;
  // Each tail is measured from its own start, because a mesh added or removed shifts where the
  // layers begin while the layers themselves stay the same.
  const bool sameLayers = layerFloats == lastPicture_.size() - lastLayersAt_ &&
                          (layerFloats == 0 || std::memcmp(picture_.data() + layersAt_,
                                                           lastPicture_.data() + lastLayersAt_,
                                                           layerFloats * sizeof(float)) == 0);
  // Equal input is not enough: a picture of this size must exist and its shadows must be current,
  // or the scene is drawn again.
  const bool keep = keepSettledPicture && same && scene_->HasPicture(width, height) &&
                    scene_->stats().shadowsCurrent;
  // Makes this frame's description the one to compare with next time, and hands the old buffer
  // back for reuse without allocating.
  std::swap(picture_, lastPicture_);
  lastLayersAt_ = layersAt_;
  if (keep) {
    scene_->BindPicture();
  } else {
    // At full resolution the 3D goes straight to the screen, except in the frame that finds
    // it unchanged: that one draws the picture the next frames show again.
    scene_->Draw(frame, width, height, keepSettledPicture && same,
                 keepSettledPicture && sameLayers);
    // The canvas layers are drawn again for each patch, limited to it by the scissor. With no
    // patches reported the loop still runs once, so the layers are not lost.
    for (int p = 0; p < std::max(1, scene_->patches()) && layerCount_ > 0; ++p) {
      scene_->ScissorPatch(p);
      for (size_t i = 0; i < layerCount_; ++i) quads_->Draw(layers_[i]);
    }
    scene_->FinishPicture();
  }
  // The interface is gathered first: a dimming cover over the whole screen is folded into
  // the picture's pass instead of blending over every pixel again.
  GatherInterface(world, screen, realDt);
  // Needs the veil, which is complete only after GatherInterface. If Present did not apply it, it
  // is drawn as a quad, which has to happen before End.
  if (!scene_->Present(width, height, quads_->veilKeep(), quads_->veilAdd())) quads_->DrawVeil();
  quads_->End();
  stats_.resolutionScale = scale_.scale();
  stats_.pictureKept = keep;
  stats_.pictureRedrawn = keep ? 0 : scene_->stats().redrawn;
  const SceneStats& s = scene_->stats();  // of the frame that drew the picture
  stats_.meshInstances = s.instances;
  stats_.culled = s.culled;
  stats_.shadowInstances = s.shadowInstances;
  stats_.sceneDrawCalls = s.drawCalls;
  stats_.shadowMapRedrawn = s.shadowMapRedrawn;
  stats_.shadowCastersDrawn = s.shadowCastersDrawn;
  if (keep) {
    // The scene's figures still describe the frame that drew the picture; these are cleared
    // because this frame drew none of it.
    stats_.sceneDrawCalls = stats_.shadowCastersDrawn = 0;
    stats_.shadowMapRedrawn = false;
  }
  // Read after End, whose draws belong in the count.
  stats_.interfaceDrawCalls = quads_->drawCalls();
  // Forget the layouts of labels that were not drawn for a while.
  if (frame_ % 120 == 0) {
    // Runs every 120 frames, so an entry goes 121 to 240 frames after it was last drawn: one seen
    // at frame 100 survives the pass at 120 and goes at 240. Unbake comes first, since erasing the
    // entry would lose the only record of its texture.
    std::erase_if(texts_, [&](const auto& kv) {
      if (kv.second->seen >= frame_ - 120) return false;
      Unbake(*kv.second);
      return true;
    });
    textures_->ForgetResampledBefore(frame_ - 120);
  }
}

}  // namespace mp::render
