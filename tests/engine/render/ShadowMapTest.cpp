// The shadow map over several frames of one Renderer: kept while casters, light and view
// stay put, redrawn when any of them changes, and the shadow then where the caster is
// (in the same frame, or one frame late when shadows are pipelined as the window draws
// them). Also: what is small on screen is drawn with fewer segments and still shows.
#include "RenderFixture.h"
#include "engine/render/MeshData.h"
#include "engine/render/Renderer.h"

namespace mp::test {
namespace {

constexpr glm::u8vec4 kWhite{255, 255, 255, 255};
constexpr glm::u8vec4 kShade{51, 51, 51, 255};  // white x the 0.2 ambient: full shadow
constexpr int kW = 135, kH = 240;

// A white floor under a red box, lit straight down with full-strength shadows, seen from
// above and in front.
class ShadowMap : public RenderTest {
 public:  // the cases below change the scene through it
  void SetUp() override {
    RenderTest::SetUp();
    if (!IsSkipped()) BuildScene();
  }
  void BuildScene() {
    GameObject& cam = AddCamera({0, 0, 0, 1});
    camera_ = &cam.transform();
    cam.transform().SetPosition({0, 6, -6});
    cam.transform().SetEulerAngles({45, 0, 0});
    light_ = &AddFrontLight(vec3(0.2f));
    light_->shadows = true;
    light_->shadowStrength = 1;
    light_->transform().SetEulerAngles({90, 0, 0});  // straight down
    floor_ = &AddMesh(MeshKind::Plane, {0, 0, 0}, vec3(1), {1, 1, 1, 1});
    box_ = &AddMesh(MeshKind::Box, {0, 2, 0}, vec3(1), {1, 0, 0, 1}).transform();
  }
  // Back to the scene as SetUp made it.
  void Rebuild() {
    std::vector<Transform*> roots = world().roots();
    for (Transform* t : roots) world().Destroy(t->gameObject());
    tw_.Frame();
    BuildScene();
  }

  std::unique_ptr<render::Renderer> MakeRenderer(bool pipelined) {
    render::RendererOptions opts;
    opts.pipelinedShadows = pipelined;
    std::string error;
    auto r = render::Renderer::Create(opts, error);
    EXPECT_TRUE(r) << error;
    // Every frame draws its scene: the casters' stillness is counted over drawn frames.
    if (r) r->keepSettledPicture = false;
    return r;
  }
  // One frame into the target; the colour of the floor at world point `at`.
  glm::u8vec4 Frame(render::Renderer& r, vec3 at = {0, 0, -0.3f}) {
    target_.Bind();
    r.Render(world(), kW, kH);
    vec3 p = Camera::Main(world())->WorldToScreenPoint(at, {kW, kH});
    return target_.Read().At(int(p.x), int(p.y));
  }

  void AddCaster() { AddMesh(MeshKind::Sphere, {2, 1, 2}, vec3(1), {0, 1, 0, 1}); }
  void AddBox(vec3 at, float size) { AddMesh(MeshKind::Box, at, vec3(size), {0, 0, 1, 1}); }

  Light* light_ = nullptr;
  Transform* box_ = nullptr;
  Transform* camera_ = nullptr;
  MeshRenderer* floor_ = nullptr;
  render::RenderTarget target_{kW, kH};
};

TEST_F(ShadowMap, KeptWhileNothingMovesAndRedrawnWhenSomethingDoes) {
  struct Case {
    const char* what;
    void (*change)(ShadowMap&);
    bool redrawn;
    glm::u8vec4 floor = kShade;  // under the box, after the change
  };
  const Case cases[] = {
      {"the caster moves",
       [](ShadowMap& t) {
         t.box_->SetPosition({0.2f, 2, 0});
       },
       true},
      {"the caster turns",
       [](ShadowMap& t) {
         t.box_->SetEulerAngles({0, 30, 0});
       },
       true},
      {"the caster grows", [](ShadowMap& t) { t.box_->SetLocalScale(vec3(1.2f)); }, true},
      {"the light turns",
       [](ShadowMap& t) {
         t.light_->transform().SetEulerAngles({88, 0, 0});
       },
       true},
      {"a caster is added", [](ShadowMap& t) { t.AddCaster(); }, true},
      // Nothing casts: no map is drawn, none is read.
      {"the caster is hidden", [](ShadowMap& t) { t.box_->gameObject().SetActive(false); }, false,
       kWhite},
      // The map covers the ground in view with a little room: a small step of the camera
      // keeps it, a large one does not.
      {"the camera moves a little",
       [](ShadowMap& t) {
         t.camera_->SetPosition({0, 6.05f, -6});
       },
       false},
      {"the camera moves far",
       [](ShadowMap& t) {
         t.camera_->SetPosition({0, 9, -9});
       },
       true},
      {"the floor changes colour",
       [](ShadowMap& t) {
         t.floor_->material.color = {0.5f, 0.5f, 0.5f, 1};
       },
       false,
       {26, 26, 26, 255}},
  };
  for (bool pipelined : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (pipelined ? ", pipelined" : ""));
      auto r = MakeRenderer(pipelined);
      Frame(*r);
      EXPECT_TRUE(r->stats().shadowMapRedrawn) << "the first frame draws it";
      for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Near(Frame(*r), kShade)) << "frame " << i;
        EXPECT_FALSE(r->stats().shadowMapRedrawn) << "frame " << i;
        EXPECT_EQ(r->stats().shadowInstances, 1);
      }
      c.change(*this);
      Frame(*r);
      EXPECT_EQ(r->stats().shadowMapRedrawn, c.redrawn);
      EXPECT_TRUE(Near(Frame(*r), c.floor));
      EXPECT_FALSE(r->stats().shadowMapRedrawn) << "settled again";
      Rebuild();
    }
}

TEST_F(ShadowMap, TheShadowFollowsItsCaster) {
  // The box moves 1.5 m right: the floor under its old place lights up, under the new one
  // darkens; at once when each frame draws its own map, a frame late when pipelined.
  const vec3 before{0, 0, -0.3f}, after{1.5f, 0, -0.3f};
  for (bool pipelined : {false, true}) {
    SCOPED_TRACE(pipelined ? "pipelined" : "same frame");
    auto r = MakeRenderer(pipelined);
    Frame(*r);
    Frame(*r);
    ASSERT_TRUE(Near(Frame(*r, before), kShade));
    ASSERT_TRUE(Near(Frame(*r, after), kWhite));
    box_->SetPosition({1.5f, 2, 0});
    if (pipelined) {
      EXPECT_TRUE(Near(Frame(*r, before), kShade)) << "last frame's map";
      EXPECT_TRUE(Near(Frame(*r, before), kWhite)) << "this frame's map";
    } else {
      EXPECT_TRUE(Near(Frame(*r, before), kWhite));
    }
    EXPECT_TRUE(Near(Frame(*r, after), kShade));
    EXPECT_FALSE(r->stats().shadowMapRedrawn) << "settled at its new place";
    box_->SetPosition({0, 2, 0});
    Frame(*r);
    Frame(*r);
  }
}

TEST_F(ShadowMap, ASettledCasterStaysAsAnotherMoves) {
  // A second box to the left keeps still; once both have settled, the right one moves
  // every frame: the map starts from the settled copy and only the mover is drawn again.
  AddMesh(MeshKind::Box, {-1.5f, 2, 0}, vec3(1), {0, 0, 1, 1});
  const vec3 still{-1.5f, 0, -0.3f}, old{0, 0, -0.3f};
  for (bool pipelined : {false, true}) {
    SCOPED_TRACE(pipelined ? "pipelined" : "same frame");
    box_->SetPosition({0, 2, 0});
    auto r = MakeRenderer(pipelined);
    for (int i = 0; i < 15; ++i) Frame(*r);
    ASSERT_TRUE(Near(Frame(*r, still), kShade));
    ASSERT_TRUE(Near(Frame(*r, old), kShade));
    int drawn = 0;
    for (int i = 1; i <= 6; ++i) {
      float x = 0.25f * float(i);
      box_->SetPosition({x, 2, 0});
      Frame(*r);
      if (i > 1) drawn += r->stats().shadowCastersDrawn;
    }
    EXPECT_EQ(drawn, 5) << "only the moving box, after the settled map was redrawn once";
    Frame(*r);  // the pipelined map catches up
    EXPECT_TRUE(Near(Frame(*r, still), kShade)) << "the settled box's shadow";
    EXPECT_TRUE(Near(Frame(*r, old), kWhite)) << "where the moving box was";
    EXPECT_TRUE(Near(Frame(*r, {1.5f, 0, -0.3f}), kShade)) << "where it is now";
  }
}

TEST_F(ShadowMap, TheSettledMapIsRedrawnOnlyWhereItChanged) {
  // Three more boxes keep still around the first. When the first leaves the settled map
  // (it moves, or is hidden) only its texels there are drawn again, and a caster that settles
  // is added to it: the picture is the one a fresh renderer draws of the same scene.
  const vec3 others[] = {{-2.5f, 2, 0}, {2.5f, 2, 0}, {0, 2, 2.5f}};
  struct Case {
    const char* what;
    void (*change)(ShadowMap&);
  };
  const Case cases[] = {
      {"a settled caster moves and settles again",
       [](ShadowMap& t) {
         t.box_->SetPosition({0.5f, 2, 1.2f});
       }},
      {"a settled caster is hidden", [](ShadowMap& t) { t.box_->gameObject().SetActive(false); }},
      {"a caster is added and settles",
       [](ShadowMap& t) {
         t.AddBox({-1.2f, 2, 1.5f}, 0.8f);
       }},
  };
  auto picture = [&](render::Renderer& r) {
    Frame(r);
    return target_.Read().rgba;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (vec3 p : others) AddBox(p, 1);
    auto r = MakeRenderer(false);
    for (int i = 0; i < 15; ++i) Frame(*r);
    const int casters = r->stats().shadowInstances;
    c.change(*this);
    for (int i = 0; i < 15; ++i) {
      SCOPED_TRACE("frame " + std::to_string(i));
      const std::vector<uint8_t> got = picture(*r);
      const render::RenderStats drawn = r->stats();
      auto fresh = MakeRenderer(false);
      EXPECT_TRUE(got == picture(*fresh)) << "as a fresh renderer draws it";
      if (i == 0) {
        EXPECT_LT(drawn.shadowCastersDrawn, casters - 1) << "not the whole map";
      }
    }
    Rebuild();
  }
}

TEST_F(ShadowMap, ShadowsOffAndOnAgain) {
  auto r = MakeRenderer(true);
  ASSERT_TRUE(Near(Frame(*r), kShade));
  light_->shadows = false;
  EXPECT_TRUE(Near(Frame(*r), kWhite));
  EXPECT_FALSE(r->stats().shadowMapRedrawn);
  light_->shadows = true;
  EXPECT_TRUE(Near(Frame(*r), kShade)) << "the kept map still fits";
}

TEST_F(ShadowMap, NothingToCastDrawsNoMap) {
  box_->gameObject().SetActive(false);
  auto r = MakeRenderer(false);
  EXPECT_TRUE(Near(Frame(*r), kWhite));
  EXPECT_FALSE(r->stats().shadowMapRedrawn);
  EXPECT_EQ(r->stats().shadowInstances, 0);
}

class LevelOfDetail : public RenderTest {};

TEST_F(LevelOfDetail, RoundShapesShowAtEveryDistance) {
  // Near, middling and far on a 540 x 960 screen, each round shape takes its own level of
  // detail (one batch each) and shows its colour at its centre.
  AddCamera();
  AddFrontLight(vec3(0.2f));
  render::RenderTarget target(540, 960);
  std::string error;
  auto r = render::Renderer::Create({}, error);
  ASSERT_TRUE(r) << error;
  const float pixelsPerMetreAt1m = 480 / std::tan(glm::radians(30.0f));  // 60 degrees, 960 high
  const struct {
    MeshKind kind;
    render::MeshShape shape;
  } shapes[] = {{MeshKind::Sphere, render::MeshShape::Sphere},
                {MeshKind::Cylinder, render::MeshShape::Cylinder},
                {MeshKind::Capsule, render::MeshShape::Capsule},
                {MeshKind::Torus, render::MeshShape::Torus}};
  for (auto [kind, shape] : shapes) {
    SCOPED_TRACE(EnumNames(kind)[int(kind)]);
    std::vector<GameObject*> made;
    // At the distances where the bounding sphere is 100, 30 and 10 pixels in radius.
    float radius = render::BuildMesh(shape).radius;
    auto distance = [&](float pixels) { return radius * pixelsPerMetreAt1m / pixels; };
    const vec3 at[] = {{-0.5f, 0, distance(100)}, {0, 0, distance(30)}, {0.5f, 0, distance(10)}};
    for (vec3 p : at) {
      MeshRenderer& mr = AddMesh(kind, p, vec3(1), {1, 1, 0, 1});
      if (kind == MeshKind::Torus) mr.transform().SetEulerAngles({60, 0, 0});
      made.push_back(&mr.gameObject());
    }
    target.Bind();
    r->Render(world(), 540, 960);
    EXPECT_EQ(r->stats().meshInstances, 3);
    EXPECT_EQ(r->stats().sceneDrawCalls, 3) << "one batch per level of detail";
    PixelImage img = target.Read();
    for (vec3 p : at) {
      // The tyre's hole is at its centre: probe its near rim instead.
      vec3 probe = kind == MeshKind::Torus ? p + vec3(0, -0.3f * 0.5f, -0.3f * 0.87f) : p;
      vec3 s = Camera::Main(world())->WorldToScreenPoint(probe, {540, 960});
      glm::u8vec4 c = img.At(int(s.x), int(s.y));
      EXPECT_GT(int(c.r), 120) << "at " << p.z << " m";
      EXPECT_LT(int(c.b), 60) << "at " << p.z << " m";
    }
    for (GameObject* g : made) world().Destroy(*g);
    tw_.Frame();
  }
}

}  // namespace
}  // namespace mp::test
