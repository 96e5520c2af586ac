// Draws shipped layouts with the real renderer (under a display only) and keeps
// the frames for a look: xvfb-run -a -s "-screen 0 1080x1920x24" test_game_obstacles
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/render/Texture.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Layers.h"
#include "game/obstacles/tests/ObstacleFixture.h"

namespace game::test {
namespace {

class PreviewTest : public ObstacleFixture {
 protected:
  // GTEST_SKIP returns from SetUp and keeps the test body from running, so a machine without a
  // display or OpenGL reports a skip, not a failure. The window has to open before rendering
  // starts, and the camera and light are made once both have succeeded.
  void SetUp() override {
    ObstacleFixture::SetUp();
    tt::WindowOptions o;
    o.hidden = true;
    o.targetFps = 0;
    if (!tt::Platform::Open(o)) GTEST_SKIP() << "no display (run under xvfb-run)";
    if (!tt::Render::Start()) GTEST_SKIP() << "no usable OpenGL";
    tt::GameObject* cam = tt::GameObject::Create("Main Camera");
    cam->transform()->setPosition({0, -0.5f, -30});
    auto* c = cam->AddComponent<tt::Camera>();
    c->fieldOfView = 42;
    c->cullingMask = tt::Layers::GetMask({"Default", "Entity", "Chain", "Effect_3D"});
    c->backgroundColor = tt::Color::FromHex(0x27466E);
    tt::GameObject* light = tt::GameObject::Create("Directional Light");
    light->transform()->setEulerAngles({50, -30, 0});
    light->AddComponent<tt::Light>();
  }
};

TEST_F(PreviewTest, LayoutsDrawAsRecognisableModels) {
  for (int levelId : {3, 8, 10, 11, 13, 30}) {
    SCOPED_TRACE(levelId);
    // One logic serves every level of the loop, so the last level's obstacles go before the next
    // layout loads.
    logic->ResetAllObstacles();
    logic->InitObstacle(levelId);
    // Allows up to 30 frames and stops early once both load flags hold; the assert then fails on a
    // layout still unfinished.
    for (int i = 0; i < 30 && !(logic->ObstacleLoading && logic->LoadComplete()); ++i) RunFrames(1);
    ASSERT_TRUE(logic->LoadComplete());
    logic->Active();
    ticking = true;
    Run(600);
    const auto path =
        (std::filesystem::temp_directory_path() / ("tt_obstacles_level_" + std::to_string(levelId) + ".png")).string();
    ASSERT_TRUE(tt::Render::SaveScreenshot(path));
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(tt::Render::ReadPixels(rgba, w, h));
    std::set<uint32_t> colours;
    // Samples every fifth pixel and keeps the top 5 bits of each channel, so near-equal shades
    // count once: 0x27466E packs to 4 << 10 | 8 << 5 | 13 = 4365. A frame of one flat colour gives
    // a single entry.
    for (size_t i = 0; i + 2 < rgba.size(); i += 4 * 5)
      colours.insert(uint32_t(rgba[i] >> 3) << 10 | uint32_t(rgba[i + 1] >> 3) << 5 | (rgba[i + 2] >> 3));
    EXPECT_GT(colours.size(), 40u) << "shaded models, not a cleared screen";
  }
}

}  // namespace
}  // namespace game::test
