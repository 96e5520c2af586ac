// Particles and trails of engine/anim drawn by the GL renderer. Skips without a display.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/anim/ParticleSystem.h"
#include "engine/anim/TrailRenderer.h"
#include "engine/platform/Platform.h"
#include "engine/render/Components.h"
#include "engine/render/Render.h"
#include "engine/scene/Camera.h"
#include "testkit/TestKit.h"

namespace tt {
namespace {

// Draws a particle burst and a trail into a hidden window and reads the frames back, to check that
// effects show where they are, vanish on a layer the camera leaves out and cost no allocations
// once warm. SetUp opens the window, starts the renderer and places the camera. A case then
// renders, fills img, w and h through ReadPixels and samples them with Brightness, which sees only
// the picture last read.
class EffectsDrawTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WindowOptions o;
    o.hidden = true;
    o.targetFps = 0;
    // A skip in SetUp also keeps the test body from running, so the body can rely on a window and
    // on cam being set.
    if (!Platform::Open(o)) GTEST_SKIP() << "no display";
    if (!Render::Start()) GTEST_SKIP() << "no usable OpenGL";
    GameObject* c = GameObject::Create("Main Camera");
    c->transform()->setLocalPosition({0, 0.5f, -30});
    cam = c->AddComponent<Camera>();
    cam->fieldOfView = 42;
    cam->backgroundColor = Color::black();
    cam->cullingMask = Layers::GetMask({"Default", "Entity"});
  }
  float Brightness(Vector3 world) {
    Vector3 s = cam->WorldToScreenPoint(world);
    Letterbox b = Platform::letterbox();
    // Screen points count y from the bottom and image rows from the top: with no bars, scale 1 and
    // a height of 960, y = 100 is row 859.
    int x = b.x + int(s.x * b.scale), y = b.drawableHeight - 1 - (b.y + int(s.y * b.scale));
    const uint8_t* p = img.data() + (size_t(y) * w + x) * 4;
    // Three channels of 255 make 765, so white is 1 and the burst's #ffcc00 is (255 + 204) / 765 =
    // 0.6.
    return (p[0] + p[1] + p[2]) / 765.0f;
  }
  Camera* cam = nullptr;
  std::vector<uint8_t> img;
  int w = 0, h = 0;
};

TEST_F(EffectsDrawTest, ParticlesAndTrailsShowWhereTheyAre) {
  GameObject* fx = GameObject::Create("eff_merge");
  fx->transform()->setLocalPosition({-3, 3, 0});
  auto* ps = fx->AddComponent<ParticleSystem>();
  std::string err;
  ASSERT_TRUE(ps->Configure(nlohmann::json::parse(R"({"duration":1,"looping":false,"startLifetime":5,
      "startSpeed":0,"startSize":1.5,"startColor":"#ffcc00","maxParticles":8,"rateOverTime":0,
      "bursts":[{"time":0,"count":8}],"shape":{"type":"Sphere","radius":0.1}})"), err)) << err;
  ps->Play();
  // Enough time for the burst at 0 to fire, and far less than the 5 s lifetime; with speed 0 the
  // particles stay within 0.1 of the emitter.
  ps->Simulate(0.1f);
  ASSERT_GT(ps->particleCount(), 0);

  GameObject* ball = GameObject::Create("ball");
  auto* trail = ball->AddComponent<TrailRenderer>();
  ASSERT_TRUE(trail->Configure(nlohmann::json::parse(R"({"time":2,"startWidth":0.8,"endWidth":0.8,
      "colorGradient":[[0,[0.2,0.6,1,1]],[1,[0.2,0.6,1,1]]],"minVertexDistance":0.1})"), err)) << err;
  // The ball drops from y = 5 to y = -3 in steps of 0.4, each above the minimum vertex distance of
  // 0.1. The 21 samples span 0.42 s, so nothing reaches the trail's 2 s age limit.
  for (int i = 0; i <= 20; ++i) {
    ball->transform()->setPosition({1.0f, 5.0f - i * 0.4f, 0});
    trail->Sample(0.02f);
  }
  ASSERT_GT(trail->pointCount(), 5);

  Render::RenderNow();
  ASSERT_TRUE(Render::ReadPixels(img, w, h));
  Render::SaveScreenshot((std::filesystem::temp_directory_path() / "tt_effects_test.png").string());
  EXPECT_GT(Brightness({-3, 3, 0}), 0.4f);
  EXPECT_GT(Brightness({1, 2, 0}), 0.2f);   // along the trail
  EXPECT_LT(Brightness({3, -4, 0}), 0.05f);  // nothing there

  // On a layer the camera does not draw, the effect is not drawn.
  fx->setLayer(Layers::HideUI);
  Render::RenderNow();
  ASSERT_TRUE(Render::ReadPixels(img, w, h));
  EXPECT_LT(Brightness({-3, 3, 0}), 0.05f);

  // Warm effect frames allocate nothing; nor does an effect shown again after a
  // long while out of sight (a pooled effect coming back keeps its buffers).
  fx->setLayer(Layers::Default);
  // This frame takes the layer change, outside the count that follows.
  Render::RenderNow();
  test::AllocationCounter allocs;
  Render::RenderNow();
  EXPECT_EQ(allocs.count(), 0);
  fx->setLayer(Layers::HideUI);
  for (int i = 0; i < 600; ++i) Render::RenderNow();
  fx->setLayer(Layers::Default);
  test::AllocationCounter again;
  Render::RenderNow();
  EXPECT_EQ(again.count(), 0);
}

}  // namespace
}  // namespace tt
