/*
 * Checks that a point taken from a UI rectangle into the world and back lands where it started.
 * The fixture builds a small scene for each test, with a perspective camera for the world and an
 * orthographic one for the canvas, and publishes both through the CommonRoot statics. The test
 * follows one icon through both overloads of each conversion and compares the result with the
 * camera's own projection.
 */
#include <gtest/gtest.h>

#include "Frame/app/CommonRoot.h"
#include "Frame/uitools/RectTransformTool.h"
#include "engine/scene/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UINode.h"
#include "testkit/TestKit.h"

namespace {

using tt::Vector2;
using tt::Vector3;

class RectTransformToolTest : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    auto* mainObj = tt::GameObject::Create("Main Camera");
    main = mainObj->AddComponent<tt::Camera>();
    main->fieldOfView = 42;
    mainObj->transform()->setPosition({0, 0, -30});
    auto* uiObj = tt::GameObject::Create("UI Camera");
    auto* ui = uiObj->AddComponent<tt::Camera>();
    ui->orthographic = true;
    ui->orthographicSize = 5;
    uiObj->transform()->setPosition({0, 100, 0});
    canvas = tt::CreateUINode("Canvas");
    canvas->transform()->SetParent(uiObj->transform(), false);
    auto* c = canvas->AddComponent<tt::Canvas>();
    c->worldCamera = ui;
    c->UpdatePlacement();
    // These are globals, so each test overwrites them with its own scene before it calls
    // RectTransformTool.
    CommonRoot::MainCamera = main;
    CommonRoot::UICamera = ui;
    CommonRoot::CanvasRectTran = canvas->transform();
  }
  tt::Camera* main = nullptr;
  tt::GameObject* canvas = nullptr;
};

TEST_F(RectTransformToolTest, UiToWorldAndBackAgree) {
  tt::GameObject* icon = tt::CreateUINode("Image0");
  icon->transform()->SetParent(canvas->transform(), false);
  // The screen centre is (540, 960), so an offset of (200, -300) puts the icon at the screen point
  // (740, 660) used below.
  static_cast<tt::RectTransform*>(icon->transform())->setAnchoredPosition({200, -300});

  // The icon is seen at screen (740, 660); the board point there at depth 30.
  Vector3 world = RectTransformTool::UIToWorldPos(icon->transform(), 30);
  Vector3 expect = main->ScreenToWorldPoint({740, 660, 30});
  EXPECT_NEAR(world.x, expect.x, 1e-3);
  EXPECT_NEAR(world.y, expect.y, 1e-3);
  EXPECT_NEAR(world.z, 0, 1e-3);  // 30 in front of the camera at z = -30: the board plane

  Vector3 ui = RectTransformTool::WorldPosToUI(world, canvas->transform());
  EXPECT_NEAR(ui.x, 200, 0.05);
  EXPECT_NEAR(ui.y, -300, 0.05);
  EXPECT_EQ(ui.z, 0);

  // This overload takes a screen point: the centre of the screen must come out as the canvas
  // origin.
  Vector3 fromScreen = RectTransformTool::WorldPosToUI(Vector2{540, 960}, canvas->transform());
  EXPECT_NEAR(fromScreen.x, 0, 0.05);
  EXPECT_NEAR(fromScreen.y, 0, 0.05);
  Vector3 viaPos = RectTransformTool::UIToWorldPos(Vector2{icon->transform()->position().x, icon->transform()->position().y}, 30);
  EXPECT_NEAR(viaPos.x, world.x, 1e-3);
  EXPECT_EQ(RectTransformTool::WorldPosToUI(world, main->transform()), Vector3{});  // not a UI rectangle
}

}  // namespace
