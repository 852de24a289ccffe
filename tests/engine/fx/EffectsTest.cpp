/*
 * Checks effects through the state they record: particle plays, per-renderer material offsets,
 * vibrations and the cursor. Particles and materials belong to objects in a world, while vibration
 * and cursor state is reached through free functions that take no world, so a new TestWorld has to
 * start with that state cleared.
 */
#include <gtest/gtest.h>

#include "engine/fx/fx.h"
#include "support/TestWorld.h"

namespace {

using mp::MeshRenderer;
using mp::ParticleSystem;
using mp::vec2;
using mp::test::TestWorld;

TEST(FxParticles, PlayEmitsABurstAndPlaysForItsDuration) {
  mp::RegisterFxTypes();
  TestWorld tw;
  mp::Fx(tw.world());
  auto& p = tw.world().CreateObject("Sparks").AddComponent<ParticleSystem>();
  p.burstCount = 25;
  p.duration = 0.5f;
  p.Play();
  EXPECT_TRUE(p.isPlaying());
  // 29 frames of 1/60 s are 0.483 s, still inside the 0.5 s duration; the 30th reaches it.
  tw.Frames(29);
  EXPECT_TRUE(p.isPlaying());
  tw.Frame();
  EXPECT_FALSE(p.isPlaying());
  // Playing again while already playing is not ignored: three plays of 25 make 75.
  p.Play();
  p.Play();
  EXPECT_EQ(p.playCount, 3);
  EXPECT_EQ(p.emitted, 75);
  p.Stop();
  EXPECT_FALSE(p.isPlaying());
  EXPECT_TRUE(mp::World::CallOperation(p, "Play")) << "registered for scripts";
  p.gameObject().SetActive(false);
  EXPECT_FALSE(p.isPlaying()) << "hiding stops it";
  p.Play();
  EXPECT_EQ(p.refusedPlays, 1);
  // Three direct plays and one by name; the refused one is counted apart.
  EXPECT_EQ(p.playCount, 4);
}

TEST(FxMaterial, TextureOffsetsArePerPropertyAndPerRenderer) {
  mp::RegisterFxTypes();
  TestWorld tw;
  auto& belt = tw.world().CreateObject("Belt");
  auto& r = belt.AddComponent<MeshRenderer>();
  r.mesh = mp::MeshKind::Plane;
  r.material.texture = "belt";
  EXPECT_EQ(r.GetTextureOffset("_BaseMap"), vec2(0)) << "never set";
  r.SetTextureOffset("_BaseMap", {0.25f, 0});
  r.SetTextureOffset("_DetailMap", {0, 0.5f});
  r.SetTextureOffset("_BaseMap", {0.5f, 0});
  EXPECT_EQ(r.GetTextureOffset("_BaseMap"), vec2(0.5f, 0));
  EXPECT_EQ(r.GetTextureOffset("_DetailMap"), vec2(0, 0.5f));
  // Counts sets, not properties: _BaseMap was set twice and _DetailMap once.
  EXPECT_EQ(r.material.offsetChanges, 3);

  // A copy gets its own material with the same values; changing one leaves the other.
  auto& copy = tw.world().Instantiate(belt);
  auto* r2 = copy.GetComponent<MeshRenderer>();
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(r2->mesh, mp::MeshKind::Plane);
  EXPECT_EQ(r2->material.texture, "belt");
  EXPECT_EQ(r2->GetTextureOffset("_BaseMap"), vec2(0.5f, 0));
  r2->SetTextureOffset("_BaseMap", {0.75f, 0});
  r2->material.color = {1, 0, 0, 1};
  EXPECT_EQ(r.GetTextureOffset("_BaseMap"), vec2(0.5f, 0));
  EXPECT_EQ(r.material.color, mp::vec4(1));
}

TEST(FxDevice, VibrationsAreRecordedAndLogged) {
  TestWorld tw;
  EXPECT_EQ(mp::Vibration().count, 0);
  mp::Vibrate();
  mp::Vibrate(200);
  // A negative length is cut to 0, in the state and in the log.
  mp::Vibrate(-5);
  const mp::VibrationState& v = mp::Vibration();
  EXPECT_EQ(v.count, 3);
  EXPECT_EQ(v.defaultCount, 1);
  EXPECT_EQ(v.lastMilliseconds, 0);
  const std::vector<std::string> lines = {"vibrate", "vibrate 200 ms", "vibrate 0 ms"};
  EXPECT_EQ(tw.log().lines(), lines);
  mp::Vibrate();
  // -1 stands for a vibration asked for without a length.
  EXPECT_EQ(mp::Vibration().lastMilliseconds, -1);
}

TEST(FxDevice, EachWorldStartsWithoutVibrationsOrACursor) {
  {
    TestWorld tw;
    mp::Vibrate(50);
    mp::SetCursor("cursor_hand", {4, 2}, mp::CursorMode::ForceSoftware);
    EXPECT_EQ(mp::CursorState().texture, "cursor_hand");
    EXPECT_EQ(mp::CursorState().hotspot, vec2(4, 2));
    EXPECT_EQ(mp::CursorState().mode, mp::CursorMode::ForceSoftware);
    EXPECT_EQ(mp::CursorState().setCount, 1);
  }
  // The first world is gone by here, and what was recorded during it must not show in this one.
  TestWorld tw;
  EXPECT_EQ(mp::Vibration().count, 0);
  EXPECT_EQ(mp::CursorState().setCount, 0);
  EXPECT_EQ(mp::CursorState().texture, "");
}

}  // namespace
