// The renderer on known scenes drawn offscreen: what is drawn where, in which colour;
// what is not drawn (hidden objects, disabled renderers, what is behind the camera);
// lighting and shadows; textures with offsets; the interface on top.
#include <cstdio>
#include <filesystem>

#include "RenderFixture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

namespace mp::test {
namespace {

constexpr glm::u8vec4 kBlue{0, 0, 255, 255};
constexpr glm::u8vec4 kRed{255, 0, 0, 255};
constexpr glm::u8vec4 kWhite{255, 255, 255, 255};

class Renderer : public RenderTest {};

TEST_F(Renderer, RedBoxOnBlueWithAWhiteImageInTheCorner) {
  AddCamera();
  AddFrontLight();
  AddMesh(MeshKind::Box, {0, 0, 5}, vec3(2), {1, 0, 0, 1});
  Canvas& canvas = AddCanvas();
  AddImage(canvas.transform(), {0, 0}, {100, 100}, {1, 1, 1, 1});

  PixelImage img = Render();
  ASSERT_EQ(img.width, 540);
  ASSERT_EQ(img.height, 960);
  EXPECT_TRUE(Near(img.At(270, 480), kRed)) << "the box faces the camera, fully lit";
  EXPECT_TRUE(Near(img.At(270, 900), kBlue)) << "below the box: the clear colour";
  EXPECT_TRUE(Near(img.At(520, 480), kBlue)) << "right of the box";
  EXPECT_TRUE(Near(img.At(20, 20), kWhite)) << "the image in the top left corner";
  EXPECT_TRUE(Near(img.At(95, 95), kWhite));
  EXPECT_TRUE(Near(img.At(110, 110), kBlue)) << "just outside the image";
}

TEST_F(Renderer, WritesAPngOfTheFrame) {
  AddCamera({0, 1, 0, 1});
  std::string path = testing::TempDir() + "render_shot.png";
  std::remove(path.c_str());
  ASSERT_TRUE(RenderScreenshot(world(), 90, 160, path, MAGPILE_ASSETS_DIR))
      << tw_.log().lines().size();
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_GT(std::filesystem::file_size(path), 50u);
  EXPECT_FALSE(RenderScreenshot(world(), 90, 160, "/nonexistent-dir/x.png", MAGPILE_ASSETS_DIR));
  EXPECT_TRUE(tw_.log().Contains("screenshot: cannot write /nonexistent-dir/x.png"));
}

TEST_F(Renderer, HiddenObjectsAndDisabledRenderersAreNotDrawn) {
  AddCamera();
  AddFrontLight();
  struct Case {
    const char* what;
    void (*change)(MeshRenderer&, GameObject& parent);
  };
  const Case cases[] = {
      {"object hidden", [](MeshRenderer& mr, GameObject&) { mr.gameObject().SetActive(false); }},
      {"parent hidden", [](MeshRenderer&, GameObject& p) { p.SetActive(false); }},
      {"renderer disabled", [](MeshRenderer& mr, GameObject&) { mr.SetEnabled(false); }},
  };
  for (const Case& c : cases) {
    GameObject& parent = world().CreateObject("Parent");
    MeshRenderer& mr =
        AddMesh(MeshKind::Box, {0, 0, 5}, vec3(2), {1, 0, 0, 1}, &parent.transform());
    EXPECT_TRUE(Near(Render(54, 96).At(27, 48), kRed)) << c.what << ": shown before";
    c.change(mr, parent);
    EXPECT_TRUE(Near(Render(54, 96).At(27, 48), kBlue)) << c.what;
    world().Destroy(parent);
    tw_.Frame();
  }
}

TEST_F(Renderer, MeshesBehindOrBesideTheCameraAreCulled) {
  AddCamera();
  AddFrontLight();
  AddMesh(MeshKind::Sphere, {0, 0, 5}, vec3(1), {1, 0, 0, 1});
  AddMesh(MeshKind::Sphere, {0, 0, -5}, vec3(1), {0, 1, 0, 1});    // behind
  AddMesh(MeshKind::Cylinder, {50, 0, 5}, vec3(1), {0, 1, 0, 1});  // far to the right
  PixelImage img;
  std::string error;
  render::RendererOptions opts;
  // Through the Renderer itself, for its counts.
  render::RenderTarget target(54, 96);
  auto r = render::Renderer::Create(opts, error);
  ASSERT_TRUE(r) << error;
  target.Bind();
  r->Render(world(), 54, 96);
  EXPECT_EQ(r->stats().meshInstances, 1);
  EXPECT_EQ(r->stats().culled, 2);
  EXPECT_TRUE(Near(target.Read().At(27, 48), kRed, 12));  // lit per vertex: a little under full
}

TEST_F(Renderer, WorldXIsOnTheRightAndYIsUp) {
  AddCamera();
  AddFrontLight();
  AddMesh(MeshKind::Box, {1.5f, 0, 5}, vec3(1), {1, 0, 0, 1});
  AddMesh(MeshKind::Box, {0, 2, 5}, vec3(1), {0, 1, 0, 1});
  PixelImage img = Render(540, 960);
  Camera& cam = *Camera::Main(world());
  vec3 right = cam.WorldToScreenPoint({1.5f, 0, 5}, {540, 960});
  vec3 top = cam.WorldToScreenPoint({0, 2, 5}, {540, 960});
  EXPECT_GT(right.x, 270);
  EXPECT_LT(top.y, 480);
  EXPECT_NEAR(right.z, 5, 1e-4);
  EXPECT_TRUE(Near(img.At(int(right.x), int(right.y)), kRed));
  EXPECT_TRUE(Near(img.At(int(top.x), int(top.y)), {0, 255, 0, 255}));
  EXPECT_TRUE(Near(img.At(270 - int(right.x - 270), int(right.y)), kBlue)) << "not mirrored";
}

TEST_F(Renderer, EveryBuiltInMeshShowsItsFrontFaces) {
  // Culling keeps only the faces turned to the camera: a wrongly wound mesh would vanish.
  AddCamera();
  AddFrontLight(vec3(0.2f));
  for (MeshKind kind : {MeshKind::Box, MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Capsule,
                        MeshKind::Torus, MeshKind::Quad}) {
    MeshRenderer& mr = AddMesh(kind, {0, 0, 4}, vec3(1), {1, 1, 1, 1});
    if (kind == MeshKind::Torus) mr.transform().SetEulerAngles({90, 0, 0});  // hole toward us
    PixelImage img = Render(54, 96);
    glm::u8vec4 probe = kind == MeshKind::Torus ? img.At(27 + 6, 48) : img.At(27, 48);
    EXPECT_GT(int(probe.r), 150) << EnumNames(kind)[int(kind)];
    mr.gameObject().SetActive(false);
  }
  // A plane is seen from above only.
  MeshRenderer& plane = AddMesh(MeshKind::Plane, {0, -1, 5}, vec3(1), {1, 1, 1, 1});
  plane.transform().SetPosition({0, -1, 5});
  Light& l = *world().FindObjectOfType<Light>();
  l.transform().SetEulerAngles({90, 0, 0});  // straight down
  EXPECT_GT(int(Render(54, 96).At(27, 90).r), 150) << "floor from above";
  plane.transform().SetPosition({0, 1, 5});
  EXPECT_TRUE(Near(Render(54, 96).At(27, 5), kBlue)) << "a plane above the camera shows its back";
}

TEST_F(Renderer, LightingFollowsTheLightAndAmbient) {
  AddCamera();
  Light& light = AddFrontLight(vec3(0.25f));
  AddMesh(MeshKind::Box, {0, 0, 5}, vec3(2), {1, 1, 1, 1});
  EXPECT_TRUE(Near(Render(54, 96).At(27, 48), kWhite)) << "lit head-on: ambient + 1 saturates";
  light.transform().SetEulerAngles({0, 180, 0});  // from the far side
  EXPECT_TRUE(Near(Render(54, 96).At(27, 48), {64, 64, 64, 255})) << "ambient only";
  light.transform().SetEulerAngles({0, 60, 0});  // 60 degrees off: cos = 0.5
  EXPECT_TRUE(Near(Render(54, 96).At(27, 48), {191, 191, 191, 255}));
  light.intensity = 0;
  EXPECT_TRUE(Near(Render(54, 96).At(27, 48), {64, 64, 64, 255}));
}

TEST_F(Renderer, ABoxCastsAShadowOnTheFloor) {
  GameObject& cam = AddCamera({0, 0, 0, 1});
  cam.transform().SetPosition({0, 6, -6});
  cam.transform().SetEulerAngles({45, 0, 0});
  Light& light = AddFrontLight(vec3(0.2f));
  light.shadows = true;
  light.shadowStrength = 1;
  light.transform().SetEulerAngles({90, 0, 0});  // straight down
  AddMesh(MeshKind::Plane, {0, 0, 0}, vec3(1), {1, 1, 1, 1});
  AddMesh(MeshKind::Box, {0, 2, 0}, vec3(1), {1, 0, 0, 1});
  Camera& c = *Camera::Main(world());
  vec3 under = c.WorldToScreenPoint({0.0f, 0, -0.3f}, {270, 480});  // shadow, not hidden by the box
  vec3 open = c.WorldToScreenPoint({2.5f, 0, 0}, {270, 480});
  PixelImage img = Render(270, 480);
  glm::u8vec4 shade = img.At(int(under.x), int(under.y)), lit = img.At(int(open.x), int(open.y));
  EXPECT_TRUE(Near(lit, kWhite)) << "open floor";
  EXPECT_TRUE(Near(shade, {51, 51, 51, 255})) << "in the shadow: ambient only";
  light.shadows = false;
  EXPECT_TRUE(Near(Render(270, 480).At(int(under.x), int(under.y)), kWhite)) << "shadows off";
}

// A 2 x 1 texture, red on the left and green on the right, in a throwaway assets folder.
std::string SplitTextureAssets() {
  namespace fs = std::filesystem;
  fs::path dir = fs::path(testing::TempDir()) / "render_assets";
  fs::create_directories(dir / "textures");
  PixelImage tex;
  tex.width = 2;
  tex.height = 1;
  tex.rgba = {255, 0, 0, 255, 0, 255, 0, 255};
  EXPECT_TRUE(WritePng(tex, (dir / "textures" / "split.png").string()));
  return dir.string();
}

TEST_F(Renderer, TexturesAndTheBaseMapOffset) {
  std::string assets = SplitTextureAssets();
  AddCamera();
  AddFrontLight();
  MeshRenderer& quad = AddMesh(MeshKind::Quad, {0, 0, 2}, vec3(2), {1, 1, 1, 1});
  quad.material.texture = "split";
  // The quad fills the view's middle: its left quarter and right quarter sample the texels.
  PixelImage img = Render(54, 96, assets);
  Camera& c = *Camera::Main(world());
  vec3 left = c.WorldToScreenPoint({-0.5f, 0, 2}, {54, 96});
  vec3 right = c.WorldToScreenPoint({0.5f, 0, 2}, {54, 96});
  EXPECT_TRUE(Near(img.At(int(left.x), int(left.y)), kRed, 40));
  EXPECT_TRUE(Near(img.At(int(right.x), int(right.y)), {0, 255, 0, 255}, 40));
  quad.SetTextureOffset("_BaseMap", {0.5f, 0});
  img = Render(54, 96, assets);
  EXPECT_TRUE(Near(img.At(int(left.x), int(left.y)), {0, 255, 0, 255}, 40)) << "scrolled by half";
  EXPECT_TRUE(Near(img.At(int(right.x), int(right.y)), kRed, 40));
  quad.SetTextureOffset("_OtherMap", {0.5f, 0.5f});  // another property: no change
  EXPECT_TRUE(Near(Render(54, 96, assets).At(int(left.x), int(left.y)), {0, 255, 0, 255}, 40));
  // Tiled three times across, the quarter points fall on the other texel: green, then red.
  quad.SetTextureOffset("_BaseMap", {0, 0});
  quad.material.tiling = {3, 1};
  img = Render(54, 96, assets);
  EXPECT_TRUE(Near(img.At(int(left.x), int(left.y)), {0, 255, 0, 255}, 40)) << "tiled";
  EXPECT_TRUE(Near(img.At(int(right.x), int(right.y)), kRed, 40)) << "tiled";
}

TEST_F(Renderer, MissingOrUnsafeTexturesDrawWhiteWithOneLogLine) {
  namespace fs = std::filesystem;
  std::string assets = SplitTextureAssets();
  // A PNG outside the textures folder, reached by a symbolic link from inside it, and a link
  // that stays inside (which is fine).
  fs::path outside = fs::path(assets) / "outside.png";
  fs::copy_file(fs::path(assets) / "textures/split.png", outside,
                fs::copy_options::overwrite_existing);
  std::error_code ec;
  fs::remove(fs::path(assets) / "textures/escape.png", ec);
  fs::remove(fs::path(assets) / "textures/alias.png", ec);
  fs::create_symlink(outside, fs::path(assets) / "textures/escape.png");
  fs::create_symlink("split.png", fs::path(assets) / "textures/alias.png");
  AddCamera();
  AddFrontLight();
  MeshRenderer& quad = AddMesh(MeshKind::Quad, {0, 0, 2}, vec3(2), {1, 1, 1, 1});
  quad.material.texture = "alias";
  Camera& c = *Camera::Main(world());
  vec3 left = c.WorldToScreenPoint({-0.5f, 0, 2}, {54, 96});
  EXPECT_TRUE(Near(Render(54, 96, assets).At(int(left.x), int(left.y)), kRed, 40));
  EXPECT_EQ(tw_.log().lines().size(), 0u) << "a link inside the folder is followed";
  for (const char* name : {"nope", "../textures/split", "/etc/passwd", "escape"}) {
    quad.material.texture = name;
    EXPECT_TRUE(Near(Render(54, 96, assets).At(27, 48), kWhite)) << name;
    EXPECT_EQ(tw_.log().lines().size(), 1u) << name;
    EXPECT_NE(tw_.log().lines().back().find(name), std::string::npos) << tw_.log().lines().back();
    tw_.log().Clear();
  }
  quad.material.texture = "escape";
  Render(54, 96, assets);
  EXPECT_TRUE(tw_.log().Contains(
      "texture 'escape': refused, escape.png is a link that leads out of assets/textures"))
      << (tw_.log().lines().empty() ? "" : tw_.log().lines().back());
}

TEST_F(Renderer, AScenesHiddenTexturesAreReadOnItsFirstFrame) {
  // A hidden image and a hidden mesh: their files are read with the scene's first frame, so
  // that showing them later reads nothing (here: their file is gone by then).
  namespace fs = std::filesystem;
  const std::string assets = SplitTextureAssets();
  fs::copy_file(fs::path(assets) / "textures/split.png", fs::path(assets) / "textures/gone.png",
                fs::copy_options::overwrite_existing);
  world().SetBuildList({{"level", "level.json"}});
  world().sceneBuilder = [&](World&, const SceneInfo&) {
    AddCamera();
    AddFrontLight();
    MeshRenderer& quad = AddMesh(MeshKind::Quad, {0, 0, 2}, vec3(2), {1, 1, 1, 1});
    quad.material.texture = "gone";
    quad.gameObject().SetActive(false);
    Canvas& canvas = AddCanvas();
    Image& image = AddImage(canvas.transform(), {0, 0}, {200, 200}, vec4(1));
    image.sprite = "gone";
    image.gameObject().SetActive(false);
    return true;
  };
  ASSERT_TRUE(world().LoadSceneNow(0));
  render::RendererOptions options;
  options.assetsDir = assets;
  std::string error;
  auto r = render::Renderer::Create(options, error);
  ASSERT_TRUE(r) << error;
  render::RenderTarget target(54, 96);
  target.Bind();
  r->Render(world(), 54, 96);
  fs::remove(fs::path(assets) / "textures/gone.png");
  for (const char* path : {"Mesh", "Canvas/Image"}) world().FindPath(path)->SetActive(true);
  r->Render(world(), 54, 96);
  const PixelImage img = target.Read();
  Camera& c = *Camera::Main(world());
  vec3 left = c.WorldToScreenPoint({-0.5f, 0, 2}, {54, 96});
  EXPECT_TRUE(Near(img.At(int(left.x), int(left.y)), kRed, 40)) << "the mesh's texture";
  EXPECT_TRUE(Near(img.At(3, 3), kRed, 40)) << "the image's sprite";
  EXPECT_EQ(tw_.log().lines().size(), 0u);
}

TEST_F(Renderer, TransparentMaterialsBlendOverWhatIsBehind) {
  AddCamera();
  AddFrontLight();
  AddMesh(MeshKind::Box, {0, 0, 8}, vec3(4), {1, 0, 0, 1});
  AddMesh(MeshKind::Box, {0, 0, 4}, vec3(1), {0, 0, 1, 0.5f});
  EXPECT_TRUE(Near(Render(54, 96).At(27, 48), {128, 0, 128, 255}, 8));
}

TEST_F(Renderer, ParticleBurstsShowAroundTheirEmitter) {
  AddCamera({0, 0, 0, 1});
  GameObject& g = world().CreateObject("Sparks");
  g.transform().SetPosition({0, 0, 6});
  ParticleSystem& ps = g.AddComponent<ParticleSystem>();
  ps.burstCount = 60;
  ps.color = {1, 1, 0, 1};
  auto lit = [&] {
    PixelImage img = Render(108, 192);
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) n += img.At(x, y).r > 60;
    return n;
  };
  EXPECT_EQ(lit(), 0) << "not playing";
  ps.Play();
  tw_.Frames(10);
  EXPECT_GT(lit(), 20);
  tw_.Step(1.0f);
  EXPECT_EQ(lit(), 0) << "the burst is over";
}

}  // namespace
}  // namespace mp::test

namespace mp::test {
namespace {

// A scene that does not change keeps its picture; a change anywhere in the 3D (a world-space
// canvas included) or a new resolution scale draws it again; the interface stays at full
// resolution under a scaled 3D.
TEST_F(Renderer, ASettledSceneKeepsItsPictureUntilSomethingInTheThreeDChanges) {
  AddCamera();
  AddFrontLight();
  MeshRenderer& box = AddMesh(MeshKind::Box, {0, 0, 5}, vec3(2), {1, 0, 0, 1});
  Canvas& sign = AddCanvas(true);
  sign.referenceWidth = sign.referenceHeight = 100;
  sign.transform().SetPosition({0, 0, 3.9f});
  sign.transform().SetLocalScale(vec3(0.01f));
  Image& panel = AddImage(sign.transform(), {0, 0}, {100, 100}, {0, 1, 0, 1});
  Canvas& hud = AddCanvas();
  AddImage(hud.transform(), {0, 0}, {100, 100}, {1, 1, 1, 1});

  std::string error;
  render::RenderTarget target(540, 960);
  auto r = render::Renderer::Create({}, error);
  ASSERT_TRUE(r) << error;
  target.Bind();
  auto frame = [&] {
    r->Render(world(), 540, 960);
    return r->stats().pictureKept;
  };
  EXPECT_FALSE(frame()) << "the first frame draws";
  EXPECT_FALSE(frame()) << "the second, finding nothing changed, draws the picture to keep";
  EXPECT_TRUE(frame()) << "nothing changed";
  EXPECT_EQ(r->stats().sceneDrawCalls, 0);
  EXPECT_TRUE(Near(target.Read().At(270, 480), {0, 255, 0, 255})) << "the kept picture";

  panel.color = vec4(1);
  target.Bind();
  EXPECT_FALSE(frame()) << "a world-space canvas changed";
  EXPECT_TRUE(Near(target.Read().At(270, 480), kWhite));
  target.Bind();
  frame();
  EXPECT_TRUE(frame());
  box.material.color = vec4(0, 0, 1, 1);
  EXPECT_FALSE(frame()) << "a mesh changed";

  r->ReportFrameTime(100);  // far over budget: the 3D at half resolution
  target.Bind();
  EXPECT_FALSE(frame()) << "a new scale";
  EXPECT_FLOAT_EQ(r->stats().resolutionScale, 0.5f);
  PixelImage img = target.Read();
  EXPECT_TRUE(Near(img.At(270, 480), kWhite)) << "the 3D scaled up to the screen";
  EXPECT_TRUE(Near(img.At(99, 99), kWhite)) << "the interface at full resolution";
  EXPECT_TRUE(Near(img.At(101, 101), kBlue));
}

// A scene where a little moves redraws only the parts of the picture that changed, and shows
// what drawing it whole would: a box moving over a shadowed floor among cylinders that stand
// still, its shadow along with it, behind a see-through world-space sign, a sphere taken
// away and put back, with shadows read in the same frame or trailing by one; a moved camera
// draws it whole.
TEST_F(Renderer, APatchedPictureShowsWhatDrawingItWholeWould) {
  GameObject& cam = AddCamera({0, 0, 0, 1});
  cam.transform().SetPosition({0, 8, -8});
  cam.transform().SetEulerAngles({45, 0, 0});
  Light& light = AddFrontLight(vec3(0.3f));
  light.shadows = true;
  light.shadowStrength = 1;
  light.transform().SetEulerAngles({60, 20, 0});
  AddMesh(MeshKind::Plane, {0, 0, 0}, vec3(1), {1, 1, 1, 1});
  for (int i = 0; i < 4; ++i)
    AddMesh(MeshKind::Cylinder, {-3.0f + 2 * float(i), 0.5f, 3}, vec3(0.6f), {0, 0.8f, 0, 1});
  MeshRenderer& mover = AddMesh(MeshKind::Box, {-3, 1.5f, -1}, vec3(1), {1, 0, 0, 1});
  MeshRenderer& gone = AddMesh(MeshKind::Sphere, {3, 1, -2}, vec3(1), {0, 0, 1, 1});
  // A see-through sign standing in the scene: drawn once on each part redrawn.
  Canvas& sign = AddCanvas(true);
  sign.referenceWidth = sign.referenceHeight = 100;
  sign.transform().SetPosition({0, 1, -1.5f});
  sign.transform().SetLocalScale(vec3(0.08f));
  AddImage(sign.transform(), {0, 0}, {100, 100}, {1, 1, 0, 0.5f});
  for (bool pipelined : {false, true}) {
    SCOPED_TRACE(pipelined ? "shadows trailing by a frame" : "shadows of the frame");
    std::string error;
    render::RendererOptions options;
    options.pipelinedShadows = pipelined;
    auto patched = render::Renderer::Create(options, error);
    auto whole = render::Renderer::Create(options, error);
    ASSERT_TRUE(patched && whole) << error;
    whole->keepSettledPicture = false;
    for (auto* r : {patched.get(), whole.get()}) {
      r->resolutionScale().adaptive = false;
      r->resolutionScale().fixedScale = 0.5f;
    }
    render::RenderTarget a(270, 480), b(270, 480);
    auto frame = [&] {
      a.Bind();
      patched->Render(world(), 270, 480);
      b.Bind();
      whole->Render(world(), 270, 480);
      PixelImage pa = a.Read(), pb = b.Read();
      int differ = 0;
      for (size_t i = 0; i < pa.rgba.size(); ++i) differ += pa.rgba[i] != pb.rgba[i];
      return differ;
    };
    mover.transform().SetPosition({-3, 1.5f, -1});
    gone.gameObject().SetActive(true);
    for (int f = 0; f < 3; ++f) EXPECT_EQ(frame(), 0) << "settling, frame " << f;
    for (int f = 0; f < 8; ++f) {
      SCOPED_TRACE(f);
      mover.transform().SetPosition({-2.3f + 0.7f * float(f), 1.5f, -1});
      if (f == 3) gone.gameObject().SetActive(false);
      if (f == 5) gone.gameObject().SetActive(true);
      EXPECT_EQ(frame(), 0);
      EXPECT_GT(patched->stats().pictureRedrawn, 0.0f);
      EXPECT_LT(patched->stats().pictureRedrawn, 0.6f) << "the mover and its shadow only";
    }
    for (int f = 0; f < 3; ++f) EXPECT_EQ(frame(), 0) << "settled again, frame " << f;
    cam.transform().SetPosition({0, 8, -8.5f});
    EXPECT_EQ(frame(), 0);
    EXPECT_FLOAT_EQ(patched->stats().pictureRedrawn, 1) << "a moved camera";
    cam.transform().SetPosition({0, 8, -8});
  }
}

// Edges of the 3D are smoothed: drawn with several samples a pixel, the pixels that the edge
// of a tilted box crosses mix its colour with the background, in a frame drawn straight to
// the screen, in a kept picture and onto a screen of another colour format (which refuses
// the resolve: the picture takes it) alike; with one sample every pixel is one or the other.
// Under a scaled 3D the samples resolve into the picture that is scaled up.
TEST_F(Renderer, MultisampledEdgesMixTheBoxWithTheBackground) {
  AddCamera();
  AddFrontLight();
  MeshRenderer& box = AddMesh(MeshKind::Box, {0, 0, 5}, vec3(2), {1, 0, 0, 1});
  box.transform().SetLocalEulerAngles({0, 0, 30});
  // Pixels along the middle row that are neither the box's red nor the background's blue.
  auto mixed = [](const PixelImage& img) {
    int n = 0;
    for (int x = 0; x < img.width; ++x) {
      glm::u8vec4 c = img.At(x, img.height / 2);
      if (c.r > 40 && c.r < 215 && c.b > 40 && c.b < 215) ++n;
    }
    return n;
  };
  struct Case {
    int samples;
    int frames;  // the third frame shows the kept picture
    float scale;
    bool rgb565;
    bool keep = true;  // a settled scene keeps its picture (off: every frame draws)
  };
  const Case cases[] = {{0, 1, 1, false}, {4, 1, 1, false},       {4, 3, 1, false},
                        {4, 1, 1, true},  {4, 2, 1, true, false}, {4, 1, 0.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.samples << " samples, frame " << c.frames << ", scale "
                                    << c.scale << (c.rgb565 ? ", RGB565" : ""));
    render::RendererOptions options;
    options.samples = c.samples;
    std::string error;
    auto r = render::Renderer::Create(options, error);
    ASSERT_TRUE(r) << error;
    r->resolutionScale().adaptive = false;
    r->resolutionScale().fixedScale = c.scale;
    r->keepSettledPicture = c.keep;
    render::RenderTarget target(160, 160, c.rgb565);
    target.Bind();
    for (int f = 0; f < c.frames; ++f) r->Render(world(), 160, 160);
    EXPECT_EQ(r->stats().pictureKept, c.frames == 3 && c.keep);
    PixelImage img = target.Read();
    EXPECT_TRUE(Near(img.At(80, 80), kRed, 10)) << "the middle of the box";
    EXPECT_TRUE(Near(img.At(3, 80), kBlue, 10)) << "the background";
    if (c.samples > 1)
      EXPECT_GE(mixed(img), 2) << "both edges the row crosses";
    else
      EXPECT_EQ(mixed(img), 0);
  }
}

}  // namespace
}  // namespace mp::test
