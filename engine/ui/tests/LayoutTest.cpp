/*
 * Checks how anchors, pivot, size and anchored position turn into rectangles, local positions and
 * screen points. The table test covers the basic arithmetic; the tests after it change a laid-out
 * tree by resizing, moving or reparenting and check which values hold and which follow. These run
 * on the overlay canvas the fixture sets up, whose centre is at (540, 960) in design pixels. The
 * last two tests make their own camera and canvas to check the same mapping through a projection.
 */
#include <gtest/gtest.h>

#include "engine/scene/Camera.h"
#include "engine/ui/tests/UITestUtil.h"

namespace tt {
namespace {

using test::UITest;

// One row of inputs and results. The rectangle is measured from the child's own pivot, the local
// position from the parent's pivot, which is its centre.
struct LayoutCase {
  const char* what;
  Vector2 anchorMin, anchorMax, pivot, anchored, sizeDelta;
  Rect rect;          // expected own rectangle
  Vector2 local;      // expected local position in the 400 x 200 parent
};

// Joins the canvas fixture with the parameter source, so SetUp gives each row a fresh canvas
// object.
class LayoutTable : public UITest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTable, AnchorsAndPivotPlaceTheRectangle) {
  const LayoutCase& c = GetParam();
  GameObject* parent = Node("Parent", canvasObj, {0, 0}, {400, 200});
  GameObject* child = CreateUINode("Child");
  child->transform()->SetParent(parent->transform(), false);
  RectTransform* r = rt(child);
  r->setAnchors(c.anchorMin, c.anchorMax);
  r->setPivot(c.pivot);
  r->setSizeDelta(c.sizeDelta);
  r->setAnchoredPosition(c.anchored);
  EXPECT_EQ(r->rect(), c.rect) << c.what;
  EXPECT_FLOAT_EQ(r->localPosition().x, c.local.x) << c.what;
  EXPECT_FLOAT_EQ(r->localPosition().y, c.local.y) << c.what;
  // The anchored position must read back as it was set, whatever local position was derived from
  // it.
  EXPECT_EQ(r->anchoredPosition(), c.anchored) << c.what;
  // The overlay canvas maps canvas units to design pixels one to one.
  Vector3 corners[4];
  r->GetWorldCorners(corners);
  // Corner 0 is the bottom left and corner 2 the top right. For "bottom-left corner" the left edge
  // is 540 - 190 + 0 = 350, which is the parent's left edge at 340 plus the offset of 10.
  EXPECT_NEAR(corners[0].x, 540 + c.local.x + c.rect.x, 1e-3) << c.what;
  EXPECT_NEAR(corners[2].y, 960 + c.local.y + c.rect.y + c.rect.height, 1e-3) << c.what;
}

// Size is the anchor span times the parent's size plus sizeDelta; the local position is the point
// at the pivot's fraction of that span plus the anchored offset. In "partial stretch, left pivot"
// the width is (0.75 - 0.25) * 400 + 10 = 210 and the local x is 0.25 * 400 - 200 = -100. In
// "stretch with inset" the size is 400 - 20 by 200 - 40, and half of it lies on either side of the
// pivot.
INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTable,
    ::testing::Values(
        LayoutCase{"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {-50, -25, 100, 50}, {0, 0}},
        LayoutCase{"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, {0, 0, 100, 50}, {-190, -80}},
        LayoutCase{"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {50, 50}, {-50, -50, 50, 50}, {190, 80}},
        LayoutCase{"full stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-200, -100, 400, 200}, {0, 0}},
        LayoutCase{"stretch with inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {5, 0}, {-20, -40}, {-190, -80, 380, 160}, {5, 0}},
        LayoutCase{"top band", {0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {0, 30}, {-200, -30, 400, 30}, {0, 90}},
        LayoutCase{"pivot bottom-right", {0.5f, 0.5f}, {0.5f, 0.5f}, {1, 0}, {0, 0}, {100, 50}, {-100, 0, 100, 50}, {0, 0}},
        LayoutCase{"partial stretch, left pivot", {0.25f, 0}, {0.75f, 1}, {0, 0.5f}, {0, 0}, {10, 0}, {0, -100, 210, 200}, {-100, 0}}));

TEST_F(UITest, ResizingAParentRelaysOutStretchedChildrenAndKeepsAnchoredPositions) {
  GameObject* parent = Node("Parent", canvasObj, {0, 0}, {400, 200});
  GameObject* band = Node("Band", parent, {0, -10}, {0, 30});
  rt(band)->setAnchors({0, 1}, {1, 1});
  rt(band)->setPivot({0.5f, 1});
  // Set again after the anchors and pivot, so that -10 is measured from the parent's top edge and
  // not from the centre that Node placed it by.
  rt(band)->setAnchoredPosition({0, -10});
  GameObject* icon = Node("Icon", band, {20, 0}, {10, 10});
  rt(icon)->setAnchors({0, 0.5f}, {0, 0.5f});
  rt(icon)->setAnchoredPosition({20, 0});

  // Only the outer node is touched. The icon depends on it through the band, so the new layout has
  // to travel down two levels.
  rt(parent)->setSizeDelta({600, 400});
  EXPECT_FLOAT_EQ(rt(band)->size().x, 600);
  // The top edge is now 400 / 2 = 200 above the parent's centre, less the offset of 10.
  EXPECT_FLOAT_EQ(rt(band)->localPosition().y, 190);
  EXPECT_EQ(rt(band)->anchoredPosition(), (Vector2{0, -10}));
  EXPECT_FLOAT_EQ(rt(icon)->localPosition().x, -300 + 20);  // follows the band's new left edge
}

// Local and world setters must both feed back into the anchored position, or the next layout would
// undo the move. The bar starts at local (200 - 30, -100 + 30) = (170, -70).
TEST_F(UITest, MovingTheLocalPositionWritesBackTheAnchoredPosition) {
  GameObject* parent = Node("Parent", canvasObj, {0, 0}, {400, 200});
  GameObject* bar = Node("Bar", parent, {0, 0}, {50, 50});
  rt(bar)->setAnchors({1, 0}, {1, 0});
  rt(bar)->setAnchoredPosition({-30, 30});
  Vector3 lp = rt(bar)->localPosition();
  rt(bar)->setLocalPosition({lp.x - 100, lp.y, lp.z});  // what a local-x tween does
  EXPECT_EQ(rt(bar)->anchoredPosition(), (Vector2{-130, 30}));
  // The canvas chain is unscaled, so 5 world units are 5 anchored units and y goes from 30 to 35.
  rt(bar)->setPosition(rt(bar)->position() + Vector3{0, 5, 0});
  EXPECT_EQ(rt(bar)->anchoredPosition(), (Vector2{-130, 35}));
}

TEST_F(UITest, ReparentingWithoutWorldPositionKeepsTheAnchoredValues) {
  GameObject* a = Node("A", canvasObj, {-200, 0}, {200, 200});
  GameObject* b = Node("B", canvasObj, {200, 0}, {400, 400});
  GameObject* child = Node("Child", a, {10, 10}, {20, 20});
  rt(child)->setAnchors({0, 0}, {0, 0});
  rt(child)->setAnchoredPosition({10, 10});
  child->transform()->SetParent(b->transform(), false);
  EXPECT_EQ(rt(child)->anchoredPosition(), (Vector2{10, 10}));
  // Under A the local x was -100 + 10 = -90. B is 400 wide, so the same anchored value now counts
  // from -200.
  EXPECT_FLOAT_EQ(rt(child)->localPosition().x, -200 + 10);
}

TEST_F(UITest, SetNativeSizeUsesTheSpriteSize) {
  auto atlas = std::make_shared<SpriteAtlas>("Aims");
  Sprite s;
  s.name = "icon_heart";
  s.size = {96, 80};
  atlas->Add(s);
  // The atlas must be registered before the lookups below, which find it by the part of the name
  // before the slash.
  SpriteAtlases::Register(atlas);
  Image* img = Box("Img", canvasObj, {0, 0}, {10, 10});
  // A sprite missing from a known atlas makes the call return false and leaves the image without
  // one.
  EXPECT_FALSE(img->SetSpriteByName("Aims/missing"));
  EXPECT_EQ(img->sprite(), nullptr);
  ASSERT_TRUE(img->SetSpriteByName("Aims/icon_heart"));
  img->SetNativeSize();
  EXPECT_EQ(rt(img->gameObject())->size(), (Vector2{96, 80}));
  EXPECT_EQ(img->spriteName(), "icon_heart");
}

TEST_F(UITest, ScreenPointToLocalPointThroughAPerspectiveCamera) {
  // A world-space canvas in the board scene, seen by the main camera at z = -30.
  GameObject* camObj = GameObject::Create("Main Camera");
  auto* cam = camObj->AddComponent<Camera>();
  cam->fieldOfView = 42;
  camObj->transform()->setPosition({0, 0, -30});
  GameObject* board = CreateUINode("boardTop");
  auto* wc = board->AddComponent<Canvas>();
  wc->renderMode = RenderMode::WorldSpace;
  wc->worldCamera = cam;
  rt(board)->setSizeDelta({800, 200});
  // At this scale the 800 x 200 canvas is 8 x 2 world units, so the point (150, -40) lies at (1.5,
  // 1.6, 0) once the board is moved up by 2.
  rt(board)->setLocalScale({0.01f, 0.01f, 0.01f});
  rt(board)->setPosition({0, 2, 0});

  Vector3 target = rt(board)->TransformPoint({150, -40, 0});
  Vector2 screen = RectTransformUtility::WorldToScreenPoint(cam, target);
  Vector2 local;
  // An assertion, because local has no meaning to compare when the call fails.
  ASSERT_TRUE(RectTransformUtility::ScreenPointToLocalPointInRectangle(rt(board), screen, cam, local));
  EXPECT_NEAR(local.x, 150, 0.05);
  EXPECT_NEAR(local.y, -40, 0.05);
  EXPECT_TRUE(RectTransformUtility::RectangleContainsScreenPoint(rt(board), screen, cam));

  // Its text is drawn as a world-space item whose screen corners come from the camera.
  GameObject* left = Node("TextLeft", board, {-300, 0}, {100, 60});
  left->AddComponent<Text>()->setText("12");
  UISystem::Get().Rebuild();
  // Points into the draw list that Rebuild has just filled, so no further rebuild may come before
  // the checks below.
  const UIDrawItem* item = nullptr;
  for (auto& it : UISystem::Get().drawList())
    if (it.object == left) item = &it;
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->worldSpace);
  // The node is 100 x 60 around its centre, so (-50, -30) is its bottom-left corner, the one
  // expected at index 0.
  Vector2 expect = RectTransformUtility::WorldToScreenPoint(cam, rt(left)->TransformPoint({-50, -30, 0}));
  EXPECT_NEAR(item->screen[0].x, expect.x, 0.01);
  EXPECT_NEAR(item->screen[0].y, expect.y, 0.01);
}

TEST_F(UITest, ScreenSpaceCameraCanvasFillsTheCameraView) {
  GameObject* camObj = GameObject::Create("UI Camera");
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 5;
  // Off the origin, so the test passes only if the canvas is placed relative to its camera.
  camObj->transform()->setPosition({100, 0, 0});
  GameObject* c = CreateUINode("Canvas2");
  c->transform()->SetParent(camObj->transform(), false);
  auto* cv = c->AddComponent<Canvas>();
  cv->renderMode = RenderMode::ScreenSpaceCamera;
  cv->worldCamera = cam;
  // Needs the render mode and camera set first, since the canvas is fitted to that camera's view.
  cv->UpdatePlacement();
  GameObject* n = Node("N", c, {200, -300}, {10, 10});
  Vector2 screen = RectTransformUtility::WorldToScreenPoint(cam, rt(n)->position());
  // One canvas unit must again come out as one design pixel, which puts the node's centre at (740,
  // 660).
  EXPECT_NEAR(screen.x, 540 + 200, 0.05);
  EXPECT_NEAR(screen.y, 960 - 300, 0.05);
}

}  // namespace
}  // namespace tt
