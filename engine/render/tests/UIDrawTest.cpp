// The UI canvas drawn by the GL renderer: images, procedural sprites, fills, texts
// and clipping, checked in pixels. Skips without a display.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/Platform.h"
#include "engine/render/DemoScene.h"
#include "engine/render/MaterialImage.h"
#include "engine/render/Render.h"
#include "engine/render/UIPass.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UINode.h"
#include "testkit/TestKit.h"

namespace tt {
namespace {

// Procedural sprites: each kind covers a plausible share of its box, in its colours.
TEST(ProceduralSprites, KindsCoverPlausibleAreas) {
  struct Case {
    const char* kind;
    float lo, hi;  // covered fraction of the box
  } cases[] = {{"circle", 0.76f, 0.81f}, {"diamond", 0.48f, 0.52f}, {"ring", 0.3f, 0.4f},
               {"star", 0.2f, 0.45f},    {"heart", 0.4f, 0.7f},     {"triangle", 0.48f, 0.52f},
               {"roundrect", 0.93f, 0.99f}, {"coin", 0.76f, 0.81f}, {"chest", 0.6f, 0.8f}};
  std::vector<uint8_t> strip;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Sprite s;
    s.kind = c.kind;
    s.size = {64, 64};
    s.color = Color{1, 0.5f, 0, 1};
    s.color2 = Color{0, 0, 1, 1};
    auto t = UIPass::RasteriseSprite(s);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->width(), 64);
    double cover = 0;
    for (size_t i = 3; i < t->pixels().size(); i += 4) cover += t->pixels()[i] / 255.0;
    cover /= 64.0 * 64.0;
    EXPECT_GE(cover, c.lo);
    EXPECT_LE(cover, c.hi);
    const uint8_t* centre = t->pixels().data() + (32 * 64 + 32) * 4;
    if (std::string(c.kind) != "ring") {
      EXPECT_GT(centre[3], 200);
    }
  }
  // A plain rectangle is one pixel of its colour, stretched.
  Sprite rect;
  rect.color = Color{0, 1, 0, 0.5f};
  auto t = UIPass::RasteriseSprite(rect);
  ASSERT_EQ(t->width(), 1);
  EXPECT_EQ(t->pixels()[1], 255);
  EXPECT_EQ(t->pixels()[3], 128);
}

class UIDrawTest : public test::ScratchAssetsTest {
 protected:
  void SetUp() override {
    ScratchAssetsTest::SetUp();
    WindowOptions o;
    o.hidden = true;
    o.targetFps = 0;
    if (!Platform::Open(o)) GTEST_SKIP() << "no display";
    if (!Render::Start()) GTEST_SKIP() << "no usable OpenGL";
    EventSystem::Install();
    LinkUIComponents();
    canvasObj = CreateUINode("Canvas");
    canvasObj->setLayer(Layers::UI);
    auto* canvas = canvasObj->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceOverlay;
    canvas->UpdatePlacement();
  }
  GameObject* Node(const char* name, GameObject* parent, Vector2 pos, Vector2 size) {
    GameObject* go = CreateUINode(name);
    go->setLayer(Layers::UI);
    go->transform()->SetParent(parent->transform(), false);
    auto* rt = static_cast<RectTransform*>(go->transform());
    rt->setAnchoredPosition(pos);
    rt->setSizeDelta(size);
    return go;
  }
  // Pixel at canvas-local point (canvas centre is (0, 0)).
  Color At(Vector2 p) {
    Letterbox b = Platform::letterbox();
    int x = b.x + int((p.x + 540) * b.scale), y = b.drawableHeight - 1 - (b.y + int((p.y + 960) * b.scale));
    const uint8_t* px = img.data() + (size_t(y) * w + x) * 4;
    return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1};
  }
  void Draw() {
    RunFrames(1);
    ASSERT_TRUE(Render::ReadPixels(img, w, h));
  }
  GameObject* canvasObj = nullptr;
  std::vector<uint8_t> img;
  int w = 0, h = 0;
};

TEST_F(UIDrawTest, ImagesFillsTextsAndClipsOverTheScene) {
  DemoScene::Build(30);
  // A plain panel, half transparent.
  auto* panel = Node("Panel", canvasObj, {0, 600}, {900, 300})->AddComponent<Image>();
  panel->setColor({0, 0, 0, 0.5f});
  // A procedural heart.
  auto heartSprite = std::make_shared<Sprite>();
  heartSprite->name = "icon_heart";
  heartSprite->kind = "heart";
  heartSprite->size = {96, 96};
  heartSprite->color = Color::FromHex(0xFF4060);
  auto* heart = Node("Heart", canvasObj, {-350, 600}, {160, 160})->AddComponent<Image>();
  heart->setSprite(heartSprite);
  // A horizontal fill at 25 %.
  auto* bar = Node("Bar", canvasObj, {0, 300}, {800, 60})->AddComponent<Image>();
  bar->setColor({0.1f, 0.9f, 0.2f, 1});
  bar->type = ImageType::Filled;
  bar->fillMethod = FillMethod::Horizontal;
  bar->setFillAmount(0.25f);
  // A radial fill at 50 %.
  auto* dial = Node("Dial", canvasObj, {300, -300}, {200, 200})->AddComponent<Image>();
  dial->setColor({1, 1, 0, 1});
  dial->type = ImageType::Filled;
  dial->fillMethod = FillMethod::Radial360;
  dial->setFillAmount(0.5f);
  // Text, Latin and CJK.
  auto* text = Node("Score", canvasObj, {60, 600}, {600, 140})->AddComponent<Text>();
  text->setText("得分 2048");
  text->setFontSize(90);
  text->setAlignment(TextAnchor::MiddleCenter);
  text->setColor(Color::white());
  // A mask clipping a wide child to its rectangle.
  GameObject* mask = Node("Mask", canvasObj, {-300, -300}, {200, 200});
  mask->AddComponent<RectMask2D>();
  auto* wide = Node("Wide", mask, {0, 0}, {600, 100})->AddComponent<Image>();
  wide->setColor({0, 0.4f, 1, 1});
  Draw();

  auto path = (std::filesystem::temp_directory_path() / "tt_ui_test.png").string();
  ASSERT_TRUE(Render::SaveScreenshot(path));
  EXPECT_GT(Render::stats().uiItems, 5);

  Color heartPx = At({-350, 600});
  EXPECT_GT(heartPx.r, 0.8f);
  EXPECT_LT(heartPx.g, 0.4f);
  Color corner = At({-350 + 75, 600 + 75});  // outside the heart shape, on the panel
  EXPECT_LT(corner.r, 0.5f);
  // Fill: green on the left quarter only.
  EXPECT_GT(At({-350, 300}).g, 0.8f);
  EXPECT_GT(At({-100, 300}).r, 0.5f);  // the board behind, not the bar's green
  // Radial fill from the bottom: half the dial is yellow.
  Color d1 = At({300 - 60, -300}), d2 = At({300 + 60, -300});
  EXPECT_NE(d1.r + d1.g > 1.8f, d2.r + d2.g > 1.8f);
  // Clipping: inside the mask blue, beyond it not.
  EXPECT_GT(At({-300, -300}).b, 0.9f);
  EXPECT_LT(At({-300, -300}).r, 0.1f);
  EXPECT_GT(At({-300 + 180, -300}).r, 0.5f);  // the board behind, not the bar's blue
  // The text left white pixels inside its rectangle.
  int white = 0;
  for (int x = -200; x < 320; x += 2)
    for (int y = 560; y < 640; y += 4) {
      Color c = At({float(x), float(y)});
      white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
    }
  EXPECT_GT(white, 30);

  // A text scales with its node: half the size, about a quarter of the glyph pixels.
  auto whiteIn = [&](Vector2 c, Vector2 half) {
    int n = 0;
    for (float x = c.x - half.x; x < c.x + half.x; x += 2)
      for (float y = c.y - half.y; y < c.y + half.y; y += 2) {
        Color px = At({x, y});
        n += px.r > 0.9f && px.g > 0.9f && px.b > 0.9f;
      }
    return n;
  };
  GameObject* big = Node("Big", canvasObj, {-250, -700}, {400, 120});
  GameObject* small = Node("Small", canvasObj, {250, -700}, {400, 120});
  small->transform()->setLocalScale({0.5f, 0.5f, 1});
  for (GameObject* g : {big, small}) {
    auto* t = g->AddComponent<Text>();
    t->setText("WWWW");
    t->setFontSize(90);
    t->setAlignment(TextAnchor::MiddleCenter);
    t->setColor(Color::white());
  }
  Draw();
  int full = whiteIn({-250, -700}, {210, 70}), half = whiteIn({250, -700}, {210, 70});
  EXPECT_GT(full, 100);
  EXPECT_GT(half, full / 8);
  EXPECT_LT(half, full / 2);

  // Once warm, a frame draws without allocating.
  for (int i = 0; i < 3; ++i) RunFrames(1);
  test::AllocationCounter allocs;
  Render::RenderNow();
  EXPECT_EQ(allocs.count(), 0);
}

// Two sprites cut from one packed page: each shows only its own rectangle (also
// when nine-sliced), and both draw in one batch of the page's texture.
TEST_F(UIDrawTest, SpritesOfAPackedPageShowTheirOwnRectangle) {
  // A 64 x 32 page: red on the left half, blue on the right, a white 4-pixel frame
  // around the blue half (its nine-slice border).
  std::vector<uint8_t> page(64 * 32 * 4);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = &page[(size_t(y) * 64 + x) * 4];
      bool right = x >= 32, frame = right && (x < 36 || x >= 60 || y < 4 || y >= 28);
      p[0] = frame || !right ? 255 : 0;
      p[1] = frame ? 255 : 0;
      p[2] = right ? 255 : 0;
      p[3] = 255;
    }
  std::filesystem::create_directories(root_ / "Atlas");
  ASSERT_TRUE(WritePng((root_ / "Atlas/page.png").string(), page.data(), 64, 32));
  auto atlas = std::make_shared<SpriteAtlas>("Page");
  Sprite red, blue;
  red.name = "red";
  red.file = blue.file = "Atlas/page.png";
  red.size = blue.size = {32, 32};
  red.rect = {0, 0, 32, 32};
  blue.name = "blue";
  blue.rect = {32, 0, 32, 32};
  blue.border = {4, 4, 4, 4};
  atlas->Add(red);
  atlas->Add(blue);
  SpriteAtlases::Register(atlas);

  auto* a = Node("Red", canvasObj, {-250, 0}, {300, 300})->AddComponent<Image>();
  ASSERT_TRUE(a->SetSpriteByName("Page/red"));
  auto* b = Node("Blue", canvasObj, {250, 0}, {400, 200})->AddComponent<Image>();
  ASSERT_TRUE(b->SetSpriteByName("Page/blue"));
  b->type = ImageType::Sliced;
  Draw();
  EXPECT_EQ(Render::stats().drawCalls, 1);
  Color ra = At({-250, 0}), ba = At({250, 0}), edge = At({250 - 198, 0});
  EXPECT_GT(ra.r, 0.9f);
  EXPECT_LT(ra.b, 0.1f);
  EXPECT_GT(ba.b, 0.9f);
  EXPECT_LT(ba.r, 0.1f);
  // The frame keeps its 4 pixels at the stretched edge instead of growing with it.
  EXPECT_GT(edge.g, 0.9f);
  EXPECT_LT(At({250 - 180, 0}).g, 0.1f);
}

}  // namespace
}  // namespace tt

namespace tt {
namespace {

// A material image with the Energy shader: liquid of the material's colour up to
// "_EnergyValue", glass above it, drawn in its place among the other UI items (a
// later sibling covers it).
TEST_F(UIDrawTest, EnergyMaterialImageFillsToItsValueInUiOrder) {
  auto material = std::make_shared<Material>(ShaderKind::Energy, Color{0.2f, 0.8f, 1, 1});
  auto* sphere = Node("Sphere", canvasObj, {0, 0}, {400, 400})->AddComponent<MaterialImage>();
  sphere->setSharedMaterial(material);
  sphere->material()->SetFloat("_EnergyValue", 0.5f);
  auto* cover = Node("Cover", canvasObj, {150, 0}, {100, 100})->AddComponent<Image>();
  cover->setColor({1, 0, 0, 1});
  Draw();
  const Color liquid = At({-60, -120}), glass = At({-60, 120}), covered = At({150, 0});
  EXPECT_GT(liquid.b, 0.5f);
  EXPECT_GT(liquid.g, 0.4f);
  EXPECT_LT(glass.g + glass.b, liquid.g + liquid.b) << "above the fill: glass";
  EXPECT_GT(covered.r, 0.9f);
  EXPECT_LT(covered.b, 0.1f) << "the later sibling is drawn over the sphere";
  EXPECT_FLOAT_EQ(material->GetFloat("_EnergyValue"), 0) << "the image's own copy took the value";

  sphere->material()->SetFloat("_EnergyValue", 0);
  Draw();
  const Color empty = At({-60, -120});
  EXPECT_LT(empty.g + empty.b, liquid.g + liquid.b) << "empty: glass all the way down";
}

}  // namespace
}  // namespace tt
