// The interface drawn over the scene: canvas scaling from the reference size, draw order,
// slider fills, the pressed and disabled looks of buttons, the joystick's handle, text in
// colour runs with alignment, labels baked once they hold still, world-space canvases where
// their objects stand, the cursor.
#include <filesystem>
#include <functional>
#include <utility>

#include "RenderFixture.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace mp::test {
namespace {

constexpr glm::u8vec4 kBlue{0, 0, 255, 255};
constexpr glm::u8vec4 kWhite{255, 255, 255, 255};
constexpr glm::u8vec4 kGreen{0, 255, 0, 255};
constexpr glm::u8vec4 kRed{255, 0, 0, 255};

class InterfaceRender : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    AddCamera();
    canvas_ = &AddCanvas();
  }
  Transform& canvas() { return canvas_->transform(); }
  Canvas* canvas_ = nullptr;
};

TEST_F(InterfaceRender, TheCanvasScalesFromItsReferenceSizeToTheScreen) {
  // A 100 x 100 image 40 reference pixels in from the top left, on screens of several sizes.
  AddImage(canvas(), {40, 40}, {100, 100}, {1, 1, 1, 1});
  struct Case {
    int w, h;
    float scale;  // min(w / 540, h / 960)
  };
  for (Case c : {Case{540, 960, 1}, Case{270, 480, 0.5f}, Case{1080, 960, 1}, Case{540, 1920, 1}}) {
    PixelImage img = Render(c.w, c.h);
    int lo = int(40 * c.scale), hi = int(140 * c.scale);
    EXPECT_TRUE(Near(img.At(lo + 2, lo + 2), kWhite)) << c.w << "x" << c.h;
    EXPECT_TRUE(Near(img.At(hi - 3, hi - 3), kWhite)) << c.w << "x" << c.h;
    EXPECT_TRUE(Near(img.At(hi + 3, hi + 3), kBlue)) << c.w << "x" << c.h;
    EXPECT_TRUE(Near(img.At(lo - 3, lo - 3), kBlue)) << c.w << "x" << c.h;
  }
}

TEST_F(InterfaceRender, LaterObjectsAndHigherCanvasesAreOnTop) {
  AddImage(canvas(), {0, 0}, {100, 100}, {1, 0, 0, 1});
  AddImage(canvas(), {50, 0}, {100, 100}, {0, 1, 0, 1});
  Canvas& top = AddCanvas();
  top.sortOrder = 5;
  AddImage(top.transform(), {120, 0}, {100, 100}, {1, 1, 1, 1});
  // The higher canvas was made after; put it first in the hierarchy to show order wins.
  top.transform().SetSiblingIndex(0);
  AddImage(canvas(), {130, 0}, {20, 100}, {0, 0, 0, 1});  // under the sort-order-5 canvas
  PixelImage img = Render();
  EXPECT_TRUE(Near(img.At(25, 50), kRed));
  EXPECT_TRUE(Near(img.At(75, 50), kGreen)) << "the later sibling covers the earlier";
  EXPECT_TRUE(Near(img.At(140, 50), kWhite)) << "the higher canvas covers the lower";
}

TEST_F(InterfaceRender, HiddenAndDisabledInterfaceIsNotDrawn) {
  Image& a = AddImage(canvas(), {0, 0}, {100, 100}, {1, 0, 0, 1});
  Image& b = AddImage(canvas(), {200, 0}, {100, 100}, {1, 0, 0, 1});
  a.gameObject().SetActive(false);
  b.SetEnabled(false);
  PixelImage img = Render();
  EXPECT_TRUE(Near(img.At(50, 50), kBlue));
  EXPECT_TRUE(Near(img.At(250, 50), kBlue));
  canvas_->gameObject().SetActive(true);
  canvas_->SetEnabled(false);
  a.gameObject().SetActive(true);
  EXPECT_TRUE(Near(Render().At(50, 50), kBlue)) << "a disabled canvas draws nothing";
}

TEST_F(InterfaceRender, ImagesTintTheirSpriteAndFillFromTheLeft) {
  Image& img = AddImage(canvas(), {0, 0}, {200, 100}, {0, 1, 0, 1});
  img.SetFillAmount(0.5f);
  PixelImage px = Render();
  EXPECT_TRUE(Near(px.At(90, 50), kGreen));
  EXPECT_TRUE(Near(px.At(110, 50), kBlue));
  img.color = {1, 1, 1, 0.5f};  // half see-through over blue
  EXPECT_TRUE(Near(Render().At(50, 50), {128, 128, 255, 255}, 8));
}

TEST_F(InterfaceRender, ASliderFillsByValueOverItsRange) {
  // A track with a "Fill" child, the usual way: the fill shows value / range of its width.
  Image& track = AddImage(canvas(), {0, 0}, {400, 40}, {0.5f, 0.5f, 0.5f, 1}, "Gas");
  Slider& s = track.gameObject().AddComponent<Slider>();
  s.SetRange(0, 200);
  s.SetValue(50);
  RectTransform& fill = AddRect(track.transform(), "Fill", {0, 0}, {0, 0});
  fill.anchorMax = vec2(1);  // stretched over the track
  fill.gameObject().AddComponent<Image>().color = {0, 1, 0, 1};
  PixelImage px = Render();
  EXPECT_TRUE(Near(px.At(90, 20), kGreen)) << "a quarter filled";
  EXPECT_TRUE(Near(px.At(110, 20), {128, 128, 128, 255}));
  s.SetValue(200);
  EXPECT_TRUE(Near(Render().At(390, 20), kGreen)) << "full";
  s.SetValue(0);
  EXPECT_TRUE(Near(Render().At(5, 20), {128, 128, 128, 255})) << "empty";
}

TEST_F(InterfaceRender, ASliderWithoutAFillChildDrawsItsOwnBar) {
  RectTransform& rt = AddRect(canvas(), "Progress", {0, 0}, {400, 40});
  Slider& s = rt.gameObject().AddComponent<Slider>();
  s.SetValue(0.5f);
  PixelImage px = Render();
  EXPECT_GT(int(px.At(150, 20).r), 200) << "filled part";
  EXPECT_LT(int(px.At(250, 20).r), 40) << "the rest shows the dark track";
}

TEST_F(InterfaceRender, ButtonsLookPressedWhileHeldAndDimmedWhenNotInteractable) {
  Image& img = AddImage(canvas(), {0, 0}, {200, 100}, {1, 1, 1, 1}, "Play");
  Button& b = img.gameObject().AddComponent<Button>();
  EXPECT_TRUE(Near(Render().At(100, 50), kWhite));
  EventSystem& events = UiEvents(world());
  world().input.PressMouse(0);
  world().input.pointer = {100, 50};
  ASSERT_EQ(events.PointerDown({100, 50}), &img.gameObject());
  EXPECT_TRUE(Near(Render().At(100, 50), {199, 199, 199, 255})) << "held down";
  world().input.ReleaseMouse(0);
  events.PointerUp({100, 50});
  EXPECT_TRUE(Near(Render().At(100, 50), kWhite)) << "released";
  b.interactable = false;
  // 0.78 grey at half alpha over blue.
  EXPECT_TRUE(Near(Render().At(100, 50), {100, 100, 227, 255}, 8)) << "not interactable";
}

TEST_F(InterfaceRender, TheJoystickHandleFollowsTheAxes) {
  RectTransform& area = AddRect(canvas(), "Joystick", {170, 700}, {200, 200});
  Joystick& j = area.gameObject().AddComponent<Joystick>();
  auto handleAt = [&](vec2 p) {
    return Render().At(int(p.x), int(p.y)).r > 150;
  };  // the area alone is ~64
  vec2 centre{270, 800};
  EXPECT_TRUE(handleAt(centre)) << "at rest in the middle";
  j.SetAxes(1, 0);
  EXPECT_FALSE(handleAt(centre));
  EXPECT_TRUE(handleAt(centre + vec2(100, 0))) << "pushed right by a radius";
  j.SetAxes(0, 1);
  EXPECT_TRUE(handleAt(centre + vec2(0, -100))) << "up is up on the screen";
  // A corner push or a long handle range keeps the knob's centre on the ring.
  j.SetAxes(1, 1);
  EXPECT_TRUE(handleAt(centre + vec2(70, -70)));
  EXPECT_FALSE(handleAt(centre + vec2(100, -100) + vec2(8, -8))) << "not past the ring";
  j.handleRange = 3;
  j.SetAxes(1, 0);
  EXPECT_TRUE(handleAt(centre + vec2(100, 0))) << "a range over one still stops at the ring";
  EXPECT_FALSE(handleAt(centre + vec2(180, 0)));
  j.handleRange = 1;
  // With a drawn handle of its own, the child named Handle moves instead.
  Image& handle = AddImage(area.transform(), {75, 75}, {50, 50}, {0, 1, 0, 1}, "Handle");
  area.gameObject().AddComponent<Image>().color = {0, 0, 0, 1};
  j.SetAxes(-0.5f, 0);
  PixelImage px = Render();
  EXPECT_TRUE(Near(px.At(220, 800), kGreen)) << "half a radius to the left";
  EXPECT_TRUE(Near(px.At(270, 800), {0, 0, 0, 255}));
  // Pushed fully, a drawn Handle stops with its edge at the ring's (75 px for a 50 px knob
  // in a 200 px ring), even from a corner push.
  j.SetAxes(1, 0);
  px = Render();
  EXPECT_TRUE(Near(px.At(345, 800), kGreen));
  EXPECT_FALSE(Near(px.At(380, 800), kGreen)) << "not a whole radius out";
  j.SetAxes(-1, -1);
  px = Render();
  EXPECT_TRUE(Near(px.At(270 - 53, 800 + 53), kGreen));
  EXPECT_FALSE(Near(px.At(270 - 85, 800 + 85), kGreen));
  (void)handle;
}

TEST_F(InterfaceRender, TextRunsShowInTheirColoursAndAlignments) {
  RectTransform& rt = AddRect(canvas(), "Label", {0, 0}, {540, 200});
  Text& t = rt.gameObject().AddComponent<Text>();
  t.fontSize = 120;
  t.text = "<color=#FF0000>MM</color><color=#00FF00>MM</color>";
  t.alignment = TextAlignment::Center;
  auto count = [](const PixelImage& img, int x0, int x1, auto pred) {
    int n = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = x0; x < x1; ++x) n += pred(img.At(x, y));
    return n;
  };
  auto red = [](glm::u8vec4 c) { return c.r > 200 && c.g < 60 && c.b < 60; };
  auto green = [](glm::u8vec4 c) { return c.g > 200 && c.r < 60 && c.b < 60; };
  PixelImage img = Render();
  EXPECT_GT(count(img, 0, 270, red), 1000);
  EXPECT_EQ(count(img, 0, 270, green), 0);
  EXPECT_GT(count(img, 270, 540, green), 1000);
  EXPECT_EQ(count(img, 270, 540, red), 0);
  EXPECT_EQ(count(img, 0, 40, red), 0) << "centred: the left edge stays clear";

  t.alignment = TextAlignment::Left;
  img = Render();
  EXPECT_GT(count(img, 0, 40, red), 50) << "left aligned starts at the edge";
  EXPECT_EQ(count(img, 500, 540, green), 0);
  t.alignment = TextAlignment::Right;
  img = Render();
  EXPECT_GT(count(img, 500, 540, green), 50);
  EXPECT_EQ(count(img, 0, 40, red), 0);
}

TEST_F(InterfaceRender, AWorldSpaceCanvasIsDrawnWhereItsObjectStands) {
  Canvas& wc = AddCanvas(true);
  wc.referenceWidth = 100;
  wc.referenceHeight = 100;
  wc.transform().SetPosition({1, 0, 5});
  wc.transform().SetLocalScale(vec3(0.01f));  // 100 units = 1 metre
  AddImage(wc.transform(), {0, 0}, {100, 100}, {0, 1, 0, 1});
  Camera& cam = *Camera::Main(world());
  vec3 p = cam.WorldToScreenPoint({1, 0, 5}, {540, 960});
  vec3 edge = cam.WorldToScreenPoint({1.6f, 0, 5}, {540, 960});
  PixelImage img = Render();
  EXPECT_TRUE(Near(img.At(int(p.x), int(p.y)), kGreen));
  EXPECT_TRUE(Near(img.At(int(edge.x), int(edge.y)), kBlue));
  // Behind a wall it is hidden like any object there.
  AddFrontLight();
  AddMesh(MeshKind::Box, {1, 0, 3}, vec3(1), {1, 0, 0, 1});
  EXPECT_TRUE(Near(Render().At(int(p.x), int(p.y)), kRed));
}

TEST_F(InterfaceRender, TheCursorImageFollowsThePointer) {
  SetCursor("builtin:circle", {32, 32});
  world().input.pointer = {300, 400};
  PixelImage img = Render();
  EXPECT_TRUE(Near(img.At(300, 400), kWhite));
  EXPECT_TRUE(Near(img.At(200, 400), kBlue));
}

TEST_F(InterfaceRender, AVibrationGlowsQuietlyAlongTheScreenEdge) {
  EXPECT_TRUE(Near(Render().At(1, 480), kBlue));
  Vibrate();
  PixelImage img = Render();
  EXPECT_GT(int(img.At(1, 480).r), 50) << "the edge glows";
  EXPECT_GT(int(img.At(1, 480).b), 160) << "quietly: the scene still shows through";
  EXPECT_GT(int(img.At(1, 480).r), int(img.At(6, 480).r)) << "fading inward";
  EXPECT_TRUE(Near(img.At(14, 480), kBlue)) << "a thin edge, not a frame";
  EXPECT_TRUE(Near(img.At(270, 480), kBlue)) << "the middle is left alone";
}

// Sprites with no see-through texel are drawn without blending: they must still look the
// same as blended ones would, tinted by their colour, and a translucent colour or texel
// must still show what is under it.
TEST_F(InterfaceRender, OpaqueAndTranslucentSpritesOverTheScene) {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(testing::TempDir()) / "sprite_assets";
  fs::create_directories(dir / "textures");
  auto write = [&](const char* name, unsigned char alpha) {
    PixelImage tex;
    tex.width = tex.height = 2;
    tex.rgba.assign(16, 0);
    for (int i = 0; i < 4; ++i) {
      tex.rgba[i * 4 + 1] = 255;
      tex.rgba[i * 4 + 3] = alpha;
    }
    EXPECT_TRUE(WritePng(tex, (dir / "textures" / (std::string(name) + ".png")).string()));
  };
  write("solid", 255);
  write("glass", 128);
  struct Case {
    const char* sprite;
    vec4 color;
    glm::u8vec4 want;  // over the blue clear colour
  };
  const Case cases[] = {
      {"solid", {1, 1, 1, 1}, kGreen},
      {"solid", {1, 0, 0, 1}, {0, 0, 0, 255}},         // tinted: green x red
      {"solid", {1, 1, 1, 0.5f}, {0, 128, 128, 255}},  // a translucent colour blends
      {"glass", {1, 1, 1, 1}, {0, 128, 127, 255}},     // translucent texels blend
      {"glass", {0.5f, 0.5f, 0.5f, 1}, {0, 64, 127, 255}},
  };
  for (const Case& c : cases) {
    Image& img = AddImage(canvas(), {100, 100}, {200, 200}, c.color);
    img.sprite = c.sprite;
    PixelImage px = Render(540, 960, dir.string());
    EXPECT_TRUE(Near(px.At(200, 200), c.want)) << c.sprite << " a=" << c.color.a;
    EXPECT_TRUE(Near(px.At(50, 50), kBlue)) << "outside the image";
    img.gameObject().SetActive(false);
  }
  // An opaque sprite over a translucent one covers it; a translucent one over it blends
  // with the opaque sprite, not with what was under it before.
  Image& under = AddImage(canvas(), {100, 100}, {200, 200}, {1, 1, 1, 1});
  under.sprite = "glass";
  Image& solid = AddImage(canvas(), {150, 150}, {100, 100}, {1, 0, 0, 1});
  solid.sprite = "solid";
  Image& top = AddImage(canvas(), {180, 180}, {40, 40}, {1, 1, 1, 0.5f});
  top.sprite = "solid";
  PixelImage px = Render(540, 960, dir.string());
  EXPECT_TRUE(Near(px.At(120, 120), {0, 128, 127, 255}));
  EXPECT_TRUE(Near(px.At(160, 160), {0, 0, 0, 255})) << "the opaque sprite covers";
  EXPECT_TRUE(Near(px.At(200, 200), {0, 128, 0, 255})) << "blended over the opaque sprite";
}

// Two sprites of their own textures, for tests that tell draws apart.
class BatchedInterface : public InterfaceRender {
 protected:
  void SetUp() override {
    InterfaceRender::SetUp();
    if (IsSkipped()) return;
    namespace fs = std::filesystem;
    dir_ = fs::path(testing::TempDir()) / "batch_assets";
    fs::create_directories(dir_ / "textures");
    for (auto [name, texel] : {std::pair{"red", kRed}, std::pair{"green", kGreen}}) {
      PixelImage tex;
      tex.width = tex.height = 2;
      for (int i = 0; i < 16; ++i) tex.rgba.push_back(texel[i % 4]);
      EXPECT_TRUE(WritePng(tex, (dir_ / "textures" / (std::string(name) + ".png")).string()));
    }
  }
  Image& Sprite(const char* name, vec2 topLeft, vec2 size, vec4 color = vec4(1)) {
    Image& img = AddImage(canvas(), topLeft, size, color);
    img.sprite = name;
    return img;
  }
  // Renders at 540 x 960 with the 3D at `scale`; the interface's draws in `draws`. With
  // `prime`, the renderer draws each of its ways once first (RendererOptions::primeDrawWays).
  PixelImage RenderAt(float scale, int* draws = nullptr, bool prime = false) {
    render::RendererOptions options;
    options.assetsDir = dir_.string();
    options.primeDrawWays = prime;
    std::string error;
    auto r = render::Renderer::Create(options, error);
    EXPECT_TRUE(r) << error;
    if (!r) return {};
    r->resolutionScale().adaptive = false;
    r->resolutionScale().fixedScale = scale;
    render::RenderTarget target(540, 960);
    target.Bind();
    r->Render(world(), 540, 960);
    if (draws) *draws = r->stats().interfaceDrawCalls;
    return target.Read();
  }
  std::filesystem::path dir_;
};

TEST_F(BatchedInterface, QuadsDrawnAlikeShareADrawUnlessOneBetweenOverlapsThem) {
  // red, green, red in a row: the second red overlaps nothing green, so it joins the first.
  Sprite("red", {0, 0}, {100, 100});
  Sprite("green", {120, 0}, {100, 100});
  Sprite("red", {240, 0}, {100, 100});
  int draws = 0;
  PixelImage px = RenderAt(1, &draws);
  EXPECT_EQ(draws, 2);
  EXPECT_TRUE(Near(px.At(290, 50), kRed));
  // A red over the green must come after it: three draws, red on top where they overlap.
  Sprite("red", {150, 50}, {40, 40});
  px = RenderAt(1, &draws);
  EXPECT_EQ(draws, 3);
  EXPECT_TRUE(Near(px.At(170, 70), kRed)) << "drawn over the green";
  EXPECT_TRUE(Near(px.At(200, 30), kGreen));
  // A green after that one, over the first red only: it may not join the green run drawn
  // before that red, and shows on top of it.
  Sprite("green", {50, 50}, {20, 20});
  px = RenderAt(1, &draws);
  EXPECT_TRUE(Near(px.At(60, 60), kGreen)) << "the last quad stays on top";
  EXPECT_TRUE(Near(px.At(170, 70), kRed));
}

TEST_F(BatchedInterface, DrawingEveryWayOnceFirstLeavesNoMark) {
  // Sprites drawn filtered and texel for pixel, plain and translucent rectangles, a cover
  // folded into them and into the 3D's picture, a world-space canvas in the 3D: the same
  // pixels whether the renderer drew each way once before (with nothing to show) or not.
  Canvas& world3d = AddCanvas(true);
  world3d.referenceWidth = world3d.referenceHeight = 100;
  world3d.transform().SetPosition({1, 0, 5});
  world3d.transform().SetLocalScale(vec3(0.01f));
  AddImage(world3d.transform(), {0, 0}, {100, 100}, {0, 1, 0, 0.5f});
  Sprite("green", {0, 0}, {100, 100});
  AddImage(canvas(), {120, 0}, {100, 100}, {1, 1, 1, 1});
  AddImage(canvas(), {240, 0}, {100, 100}, {1, 1, 1, 0.5f});
  Image& cover = AddImage(canvas(), {0, 0}, {540, 960}, {});
  Sprite("red", {0, 200}, {100, 100}, {1, 1, 1, 0.5f});
  for (vec4 veil : {vec4(0), vec4(0, 0, 0, 0.5f), vec4(1, 1, 0, 0.25f)})
    for (float scale : {0.5f, 1.0f}) {
      SCOPED_TRACE(testing::Message() << "cover alpha " << veil.a << ", scale " << scale);
      cover.color = veil;
      const PixelImage plain = RenderAt(scale);
      EXPECT_TRUE(RenderAt(scale, nullptr, true).rgba == plain.rgba);
    }
}

TEST_F(BatchedInterface, ADimmingCoverIsFoldedIntoWhatIsUnderIt) {
  // A green sprite and a white plain rectangle under a cover over the whole screen, a red
  // sprite over it; the blue clear colour of the 3D under them all. The same colours
  // whether the 3D is shown scaled up (the cover folded into that pass) or drawn straight
  // to the screen.
  struct Case {
    vec4 cover;
    glm::u8vec4 blue, green, white, half;  // under it
  };
  const Case cases[] = {
      {{0, 0, 0, 0.5f},
       {0, 0, 128, 255},
       {0, 128, 0, 255},
       {128, 128, 128, 255},
       {64, 64, 128, 255}},
      {{1, 1, 0, 0.25f},
       {64, 64, 191, 255},
       {64, 255, 0, 255},
       {255, 255, 191, 255},
       {160, 160, 191, 255}},
      {{0.2f, 0.4f, 0.6f, 1},
       {51, 102, 153, 255},
       {51, 102, 153, 255},
       {51, 102, 153, 255},
       {51, 102, 153, 255}},
  };
  Sprite("green", {0, 0}, {100, 100});
  AddImage(canvas(), {120, 0}, {100, 100}, {1, 1, 1, 1});
  AddImage(canvas(), {240, 0}, {100, 100}, {1, 1, 1, 0.5f});  // half white over the blue
  Image& cover = AddImage(canvas(), {0, 0}, {540, 960}, {});
  Sprite("red", {0, 200}, {100, 100});
  for (const Case& c : cases)
    for (float scale : {0.5f, 1.0f}) {
      SCOPED_TRACE(testing::Message() << "cover alpha " << c.cover.a << ", scale " << scale);
      cover.color = c.cover;
      PixelImage px = RenderAt(scale);
      EXPECT_TRUE(Near(px.At(400, 500), c.blue)) << "the 3D";
      EXPECT_TRUE(Near(px.At(50, 50), c.green)) << "a sprite";
      EXPECT_TRUE(Near(px.At(170, 50), c.white)) << "a plain rectangle";
      EXPECT_TRUE(Near(px.At(290, 50), c.half)) << "a translucent one";
      EXPECT_TRUE(Near(px.At(50, 250), kRed)) << "over the cover";
    }
}

TEST_F(BatchedInterface, ASpriteResampledToItsSizeLooksAsTheFilteredOne) {
  // Four texels (red, green / blue, white) stretched over 100 x 60 pixels: bilinear
  // gradients. Frames after the first draw a copy resampled to that size texel for pixel;
  // they look as the first, and so do frames after the sprite changed size. Copies share
  // one texture, so quads of several are drawn together.
  const unsigned char texels[] = {255, 0, 0,   255, 0,   255, 0,   255,
                                  0,   0, 255, 255, 255, 255, 255, 255};
  render::RendererOptions options;
  std::string error;
  auto r = render::Renderer::Create(options, error);
  ASSERT_TRUE(r) << error;
  r->textures().Put("quad", 2, 2, texels);
  Image& img = Sprite("quad", {10, 10}, {100, 60});
  render::RenderTarget target(540, 960);
  target.Bind();
  auto frame = [&] {
    r->Render(world(), 540, 960);
    return target.Read();
  };
  r->textures().Put("other", 2, 2, texels);
  Image& other = Sprite("other", {200, 10}, {30, 30});
  const PixelImage filtered = frame();
  EXPECT_EQ(r->stats().interfaceDrawCalls, 2) << "two textures";
  for (int f = 0; f < 3; ++f) {
    PixelImage px = frame();
    for (int y = 10; y < 70; y += 7)
      for (int x = 10; x < 110; x += 9)
        ASSERT_TRUE(Near(px.At(x, y), filtered.At(x, y), 3)) << x << ", " << y << " frame " << f;
  }
  EXPECT_EQ(r->stats().interfaceDrawCalls, 1) << "the resampled copies share a texture";
  other.gameObject().SetActive(false);
  EXPECT_TRUE(Near(filtered.At(12, 12), kRed, 20));
  EXPECT_TRUE(Near(filtered.At(107, 67), kWhite, 20));
  // Another size: the first frame filters, the ones after draw its own copy.
  img.gameObject().GetComponent<RectTransform>()->sizeDelta = {50, 50};
  const PixelImage smaller = frame();
  for (int f = 0; f < 2; ++f) {
    PixelImage px = frame();
    for (int y = 10; y < 60; y += 5)
      for (int x = 10; x < 60; x += 5)
        ASSERT_TRUE(Near(px.At(x, y), smaller.At(x, y), 3)) << x << ", " << y << " frame " << f;
  }
  // New pixels under the same name show at once, not an old copy.
  const unsigned char green[16] = {0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255, 0, 255};
  r->textures().Put("quad", 2, 2, green);
  EXPECT_TRUE(Near(frame().At(12, 12), kGreen));
  EXPECT_TRUE(Near(frame().At(12, 12), kGreen));
}

TEST_F(InterfaceRender, PixelExactImagesShareAtlasesThatGoOnceEmptied) {
  // 400 x 400 texels: four to an atlas. A full atlas stays while any of its images is
  // kept and goes with the last; past the last atlas an image gets a texture of its own.
  // The second atlas is the spare texture made with the first, and an emptied atlas is
  // kept as the next one's: filling the last atlas makes no texture in that frame.
  render::TextureCache cache({}, nullptr);
  const std::vector<unsigned char> texels(400 * 400 * 4, 200);
  std::vector<render::TextureInfo> kept;
  kept.push_back(cache.PutPixelExact(400, 400, texels.data()));
  const unsigned spare = cache.spareAtlas();
  EXPECT_NE(spare, 0u);
  EXPECT_NE(spare, kept[0].id);
  for (int i = 1; i < 6; ++i) kept.push_back(cache.PutPixelExact(400, 400, texels.data()));
  EXPECT_EQ(cache.atlasCount(), 2);
  EXPECT_EQ(kept[0].id, kept[3].id);
  EXPECT_EQ(kept[4].id, spare);
  EXPECT_EQ(cache.spareAtlas(), 0u);
  EXPECT_NE(kept[0].uvMin, kept[1].uvMin) << "side by side";
  for (int i = 0; i < 3; ++i) cache.Release(kept[size_t(i)]);
  EXPECT_EQ(cache.atlasCount(), 2) << "one image left in the first";
  const unsigned first = kept[3].id;
  cache.Release(kept[3]);
  EXPECT_EQ(cache.atlasCount(), 1);
  EXPECT_EQ(cache.spareAtlas(), first);
  kept.erase(kept.begin(), kept.begin() + 4);
  const int room = (render::TextureCache::kMaxAtlases - 1) * 4 + 2;
  for (int i = 0; i < room; ++i) kept.push_back(cache.PutPixelExact(400, 400, texels.data()));
  EXPECT_EQ(kept[4].id, first) << "the third atlas is the emptied first one";
  EXPECT_EQ(cache.atlasCount(), render::TextureCache::kMaxAtlases);
  const render::TextureInfo own = cache.PutPixelExact(400, 400, texels.data());
  for (const render::TextureInfo& t : kept) EXPECT_NE(own.id, t.id);
  EXPECT_EQ(own.uvMin, vec2(0));
  EXPECT_EQ(own.uvMax, vec2(1));
  cache.Release(own);
  for (const render::TextureInfo& t : kept) cache.Release(t);
  EXPECT_EQ(cache.atlasCount(), 1) << "the one being filled stays";
}

// Labels drawn frame after frame by one renderer: held still, they are drawn from pixels
// baked from their glyphs; changed, from their glyphs again.
class BakedLabels : public InterfaceRender {
 protected:
  void SetUp() override {
    InterfaceRender::SetUp();
    if (IsSkipped()) return;
    // Stripes under the labels, so that blending shows over more than one colour.
    for (int i = 0; i < 6; ++i)
      AddImage(canvas(), {0, 40.0f + 60 * float(i)}, {540, 30},
               {0.2f * float(i), 0.5f, 1 - 0.15f * float(i), 1});
  }
  Text& Label(vec2 topLeft, vec2 size, std::string text, float fontSize, vec4 color = vec4(1)) {
    Text& t = AddRect(canvas(), "Label", topLeft, size).gameObject().AddComponent<Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.color = color;
    return t;
  }
  // A frame of `renderer` at `w` x `h` (a new renderer when none is given: the glyph path).
  PixelImage Frame(render::Renderer* renderer = nullptr, int w = 540, int h = 960) {
    std::unique_ptr<render::Renderer> fresh;
    if (!renderer) {
      fresh = NewRenderer();
      renderer = fresh.get();
    }
    if (!renderer) return {};
    render::RenderTarget target(w, h);
    target.Bind();
    renderer->Render(world(), w, h);
    return target.Read();
  }
  std::unique_ptr<render::Renderer> NewRenderer() {
    render::RendererOptions options;
    options.assetsDir = MAGPILE_ASSETS_DIR;
    std::string error;
    auto r = render::Renderer::Create(options, error);
    EXPECT_TRUE(r) << error;
    return r;
  }
  // The largest difference of a channel between two pictures, and how many pixels differ
  // by more than 4 levels.
  static std::pair<int, int> Difference(const PixelImage& a, const PixelImage& b) {
    int most = 0, over = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        int d = 0;
        for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(a.At(x, y)[c]) - b.At(x, y)[c]));
        most = std::max(most, d);
        over += d > 4;
      }
    return {most, over};
  }
  // Pixels that differ from the picture without labels.
  static int Inked(const PixelImage& a, const PixelImage& bare) {
    return Difference(a, bare).second;
  }
};

TEST_F(BakedLabels, ALabelThatHeldStillDrawsFromItsPixelsAsItsGlyphsDo) {
  // Sizes from small to large, at whole and in-between pixels, colour runs, a see-through
  // colour, wrapped lines, on screens where the canvas scales by 1 and by 0.75.
  struct Screen {
    int w, h;
    PixelImage bare;  // without the labels
  };
  const Screen screens[] = {{540, 960, Frame(nullptr, 540, 960)},
                            {405, 720, Frame(nullptr, 405, 720)}};
  Label({10, 30}, {520, 60}, "Level 2", 48);
  Label({20.3f, 95.6f}, {300, 40}, "LOOP: AFTER 9 BACK TO 4", 16, {0.9f, 0.9f, 0.8f, 1});
  Label({40, 150}, {460, 120}, "<color=#FF0000>FULL</color> CLEAR! $250", 72, {1, 0.8f, 0.2f, 1});
  Label({30.5f, 280.25f}, {480, 90}, "Spend your money in the shop before you play", 28,
        {1, 1, 1, 0.7f});
  Label({0, 380}, {120, 40}, "60", 20).alignment = TextAlignment::Left;
  for (const auto& [w, h, bare] : screens) {
    SCOPED_TRACE(testing::Message() << w << "x" << h);
    auto r = NewRenderer();
    ASSERT_TRUE(r);
    const PixelImage glyphs = Frame(r.get(), w, h);
    EXPECT_GT(r->stats().glyphs, 50);
    EXPECT_EQ(r->stats().bakedLabels, 0) << "the first frame draws glyphs";
    const int inked = Inked(glyphs, bare);
    EXPECT_GT(inked, w == 540 ? 15000 : 8000) << "the labels show";
    for (int f = 0; f < 3; ++f) {
      const PixelImage baked = Frame(r.get(), w, h);
      EXPECT_EQ(r->stats().bakedLabels, 5) << "frame " << f;
      EXPECT_EQ(r->stats().glyphs, 0) << "frame " << f;
      auto [most, over] = Difference(baked, glyphs);
      // Filtering rounds differently on the two paths: single levels, a few more on some
      // pixels of the steep edges of large glyphs.
      EXPECT_LE(most, 32) << "frame " << f;
      EXPECT_LT(over, inked / 20) << "frame " << f;
    }
  }
}

TEST_F(BakedLabels, AChangedLabelShowsItsChangeAtOnce) {
  // A label restyled or moved draws its glyphs until it holds still; one whose words alone
  // changed is baked again in the same frame. Either way it shows as a renderer that never
  // saw the old label draws it (the baked one as that renderer's baked frame).
  Text& t = Label({40, 100}, {460, 100}, "1111", 60);
  RectTransform& rt = *t.gameObject().GetComponent<RectTransform>();
  struct Case {
    const char* what;
    std::function<void()> change;
    bool bakedAtOnce = false;
  };
  const Case cases[] = {
      {"text", [&] { t.text = "8888"; }, true},
      {"colour",
       [&] {
         t.color = {1, 0, 0, 1};
       }},
      {"size", [&] { t.fontSize = 40; }},
      {"place",
       [&] {
         rt.anchoredPosition = {60.5f, 220};
       }},
      {"alignment", [&] { t.alignment = TextAlignment::Left; }},
      {"rich text", [&] { t.text = "<color=#00FF00>88</color>88"; }, true},
  };
  auto r = NewRenderer();
  ASSERT_TRUE(r);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int f = 0; f < 3; ++f) Frame(r.get());
    ASSERT_EQ(r->stats().bakedLabels, 1) << "held still, baked";
    c.change();
    const PixelImage changed = Frame(r.get());
    EXPECT_EQ(r->stats().bakedLabels, c.bakedAtOnce ? 1 : 0);
    auto fresh = NewRenderer();
    PixelImage want = Frame(fresh.get());
    if (c.bakedAtOnce) want = Frame(fresh.get());
    EXPECT_EQ(Difference(changed, want).second, 0) << "as a renderer that never saw the old label";
    const PixelImage after = Frame(r.get());
    EXPECT_EQ(r->stats().bakedLabels, 1) << "baked";
    EXPECT_EQ(r->stats().glyphs, 0);
    EXPECT_LT(Difference(after, changed).second, 100);
  }
}

TEST_F(BakedLabels, LabelsOnAWorldSpaceCanvasKeepTheirGlyphs) {
  Canvas& wc = AddCanvas(true);
  wc.referenceWidth = wc.referenceHeight = 200;
  wc.transform().SetPosition({0, 0, 5});
  wc.transform().SetLocalScale(vec3(0.01f));
  AddRect(wc.transform(), "Sign", {0, 0}, {200, 200}).gameObject().AddComponent<Text>().text =
      "SIGN";
  auto r = NewRenderer();
  ASSERT_TRUE(r);
  for (int f = 0; f < 3; ++f) {
    Frame(r.get());
    EXPECT_EQ(r->stats().bakedLabels, 0);
    EXPECT_EQ(r->stats().glyphs, 4);
  }
}

}  // namespace
}  // namespace mp::test
