/*
 * Checks how UI content is built and measured: line breaking and UTF-8 helpers, best-fit font
 * size, sprite atlas parsing, components made from JSON, and the memory cost of a warm HUD. The
 * plain TEST cases call static functions with no scene, while the UITest cases use the fixture's
 * canvas and input. Layout expectations rest on fixed advance widths, so they can be worked out by
 * hand. Malformed input must come back as a null result or an error string, never as an exception.
 */
#include <gtest/gtest.h>

#include "engine/scene/ComponentRegistry.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/tests/HudFixture.h"
#include "engine/ui/tests/UITestUtil.h"

namespace tt {
namespace {

using test::UITest;

TEST(TextLayoutTest, WrapsAtSpacesBetweenCjkAndAtNewlines) {
  std::vector<TextLine> lines;
  std::string s = "aaaa bbbb cc";  // 0.55 * 10 = 5.5 per letter, 3 per space
  // "aaaa bbbb" takes 8 * 5.5 + 3 = 47 of the 50 units; adding " cc" would need 14 more, so the
  // break falls at the second space, which belongs to neither line.
  TextMetrics::Layout(s, 10, 50, true, lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(s.substr(lines[0].begin, lines[0].length), "aaaa bbbb");
  EXPECT_EQ(s.substr(lines[1].begin, lines[1].length), "cc");

  std::string cjk = "关卡一二三四";  // 10 per character
  // Three characters take 30 units and a fourth would need 40, so the line ends after the third
  // although there is no space.
  TextMetrics::Layout(cjk, 10, 35, true, lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(cjk.substr(lines[0].begin, lines[0].length), "关卡一");
  EXPECT_FLOAT_EQ(lines[0].width, 30);

  std::string two = "a\nb";
  // Wrapping is off and the width is 0, which leaves the newline as the only reason for a second
  // line.
  TextMetrics::Layout(two, 10, 0, false, lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(two.substr(lines[1].begin, lines[1].length), "b");

  std::string longWord = "abcdefghij";  // no break point: cut where it overflows
  // Ten letters need 55 units. Five fit in 30 (27.5), which gives two lines.
  TextMetrics::Layout(longWord, 10, 30, true, lines);
  EXPECT_EQ(lines.size(), 2u);
  for (auto& l : lines) EXPECT_LE(l.width, 33);
}

TEST(TextLayoutTest, Utf8HelpersSurviveMalformedBytes) {
  std::string bad = "a\xE5\x85";  // a cut three-byte sequence
  // Each byte of the cut sequence counts as one character: the letter plus two bad bytes make 3.
  // Decoding must still move forward on bad input, or loops over the text would not end.
  EXPECT_EQ(Utf8Length(bad), 3u);
  size_t i = 1;
  EXPECT_EQ(Utf8Next(bad, i), 0xFFFDu);
  // The offset is in bytes: the first character takes three in UTF-8.
  EXPECT_EQ(Utf8ByteOffset("关卡", 1), 3u);
  EXPECT_EQ(Utf8Length("关卡 7"), 4u);
}

TEST_F(UITest, BestFitShrinksTheTextUntilItFits) {
  auto* t = Node("Tip", canvasObj, {0, 0}, {200, 40})->AddComponent<Text>();
  t->setText("这是一个很长的提示文本");  // 11 CJK characters
  t->resizeTextForBestFit = true;
  t->resizeTextMinSize = 8;
  t->resizeTextMaxSize = 40;
  // These characters are as wide as the font size. At 40 only five fit across the 200 units, while
  // at 18 all eleven take 198 and fit on one line.
  float size = t->appliedFontSize();
  EXPECT_LT(size, 40);
  EXPECT_GE(size, 8);
  float h = t->lines().size() * TextMetrics::LineHeight(size);
  EXPECT_LE(h, 40);
  for (auto& l : t->lines()) EXPECT_LE(l.width, 200.01f);
  // One size more would not have fitted.
  std::vector<TextLine> lines;
  // Repeats the layout by hand at the next size up. Without this check, a search that always
  // returned the minimum size would pass.
  TextMetrics::Layout(t->text(), size + 1, 200, true, lines);
  EXPECT_GT(lines.size() * TextMetrics::LineHeight(size + 1), 40);
}

TEST(SpriteAtlasTest, ParsesSpritesAndRejectsBadFields) {
  std::string err;
  auto atlas = SpriteAtlas::FromText(
      R"({"name":"Atlas_GameRun","sprites":[{"name":"Hammer","size":[128,128],"kind":"circle","color":"#FFAA00"},
          {"name":"MagicWand","file":"Textures/wand.png","color":[1,0.5,0,0.5]},
          {"name":"Drum","file":"Atlas/Atlas_GameRun.png","rect":[10,20,30,40]}]})",
      err);
  ASSERT_TRUE(atlas) << err;
  EXPECT_EQ(atlas->spriteCount(), 3);
  auto h = atlas->GetSprite("Hammer");
  ASSERT_TRUE(h);
  EXPECT_EQ(h->size, (Vector2{128, 128}));
  EXPECT_EQ(h->atlas, "Atlas_GameRun");
  // The hex byte AA is 170, so green is 170 / 255, about 0.667.
  EXPECT_FLOAT_EQ(h->color.g, 0xAA / 255.0f);
  EXPECT_EQ(atlas->GetSprite("MagicWand")->file, "Textures/wand.png");
  // A sprite given without a "rect" keeps the default one, which tells it apart from a sprite cut
  // out of a larger picture such as Drum.
  EXPECT_EQ(atlas->GetSprite("MagicWand")->rect, Rect{});
  EXPECT_EQ(atlas->GetSprite("Drum")->rect, (Rect{10, 20, 30, 40}));
  EXPECT_EQ(atlas->GetSprite("Hamme"), nullptr);  // exact names only

  for (const char* bad : {R"({"sprites":[]})", R"({"name":"A","sprites":[{"name":"x","size":[1]}]})",
                          R"({"name":"A","sprites":[{"name":"x","color":"#GG0000"}]})", R"({"name":"A","sprites":{}})",
                          R"({"name":"A","sprites":[{"name":"x","rect":[0,0,0,4]}]})",
                          R"({"name":"A","sprites":[{"name":"x","rect":[0,0,"4",4]}]})",
                          "not json",
                          // Wrong types are refused, not thrown out of the JSON library.
                          R"({"name":"A","sprites":[{"name":"x","border":["a",0,0,0]}]})",
                          R"({"name":"A","sprites":[{"name":"x","size":[-1,64]}]})",
                          R"({"name":"A","sprites":[{"name":"x","size":[64,1e300]}]})",
                          R"({"name":"A","sprites":[{"name":"x","rect":[0,0,1e300,4]}]})",
                          R"({"name":"A","sprites":[{"name":"x","file":7}]})",
                          R"({"name":"A","sprites":[{"name":"x","color":[1e300,0,0]}]})",
                          R"({"name":"A","sprites":[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]})"}) {
    // Cleared on each pass so that the message of an earlier row cannot satisfy the check below.
    err.clear();
    EXPECT_FALSE(SpriteAtlas::FromText(bad, err)) << bad;
    EXPECT_FALSE(err.empty()) << bad;
  }
}

TEST_F(UITest, TemplateComponentsAreBuiltFromJson) {
  auto atlas = std::make_shared<SpriteAtlas>("Aims");
  Sprite s;
  s.name = "item";
  s.size = {64, 32};
  atlas->Add(s);
  SpriteAtlases::Register(atlas);

  std::string err;
  GameObject* node = CreateUINode("Fill", nlohmann::json::parse(R"({"anchorMin":[0,1],"anchorMax":[1,1],
      "pivot":[0.5,1],"anchoredPosition":[0,-40],"sizeDelta":[-20,200],"scale":[2,2,1]})"), err);
  EXPECT_TRUE(err.empty()) << err;
  node->transform()->SetParent(canvasObj->transform(), false);
  // The anchors stretch across the canvas width, so x is 1080 - 20 = 1060. Vertically both anchors
  // are at 1, so the height is sizeDelta alone. The scale of 2 does not enter into size().
  EXPECT_EQ(rt(node)->size(), (Vector2{1060, 200}));
  EXPECT_EQ(rt(node)->anchoredPosition(), (Vector2{0, -40}));
  EXPECT_EQ(node->layer(), Layers::UI);

  // Builds one component through the same registry lookup the loader uses, adding it to the shared
  // node. A null result means the factory refused the JSON, with the reason left in err.
  auto make = [&](const char* json) {
    auto j = nlohmann::json::parse(json);
    const auto* f = ComponentRegistry::Find(j["type"].get<std::string>());
    EXPECT_NE(f, nullptr) << json;
    err.clear();
    return f ? (*f)(node, j, err) : nullptr;
  };
  auto* img = dynamic_cast<Image*>(make(
      R"({"type":"Image","sprite":"Aims/item","imageType":"Filled","fillMethod":"Radial360","fillAmount":0.25,"color":"#FF000080"})"));
  ASSERT_NE(img, nullptr) << err;
  EXPECT_EQ(img->spriteName(), "item");
  EXPECT_EQ(img->fillMethod, FillMethod::Radial360);
  EXPECT_FLOAT_EQ(img->fillAmount(), 0.25f);
  // Alpha 80 in hex is 128 / 255 = 0.502, not exactly one half, hence the tolerance.
  EXPECT_NEAR(img->color().a, 0.5f, 0.01f);

  auto* later = dynamic_cast<Image*>(make(R"({"type":"Image","sprite":"Atlas_LevelTree/Bottom"})"));
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->spriteName(), "Bottom");  // unknown atlas: a named placeholder

  auto* text = dynamic_cast<Text*>(make(R"({"type":"Text","text":"关卡 1","fontSize":36,"alignment":"MiddleCenter"})"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "关卡 1");
  EXPECT_EQ(text->alignment(), TextAnchor::MiddleCenter);

  EXPECT_NE(make(R"({"type":"ScrollRect","content":"Viewport/Content","movementType":"Clamped"})"), nullptr);
  EXPECT_NE(make(R"({"type":"Canvas","renderMode":"WorldSpace","sortingOrder":3})"), nullptr);

  // Bad values are refused with a reason, not half applied.
  EXPECT_EQ(make(R"({"type":"Image","fillAmount":"full"})"), nullptr);
  // The message has to name the offending field, so that a template author can find it.
  EXPECT_NE(err.find("fillAmount"), std::string::npos);
  EXPECT_EQ(make(R"({"type":"Text","alignment":"Middle"})"), nullptr);
  EXPECT_EQ(make(R"({"type":"CanvasGroup","alpha":[1]})"), nullptr);

  err.clear();
  GameObject* bad = CreateUINode("Bad", nlohmann::json::parse(R"({"pivot":[0,0],"sizeDelta":"big"})"), err);
  EXPECT_NE(err.find("sizeDelta"), std::string::npos);
  EXPECT_EQ(rt(bad)->pivot(), (Vector2{0, 0}));  // the good values still applied
}

TEST_F(UITest, HudPassAndPointerDispatchAllocateNothingOnceWarm) {
  hud::Hud h = hud::BuildHud();
  EXPECT_GE(h.nodes, 55);
  Vector2 board{540, 1000}, button{540 - 390, 150};
  // One round of typical play. The bands move by -1 and then +1, so any even number of rounds
  // leaves them where they began while still forcing layout work.
  auto cycle = [&](int i) {
    // Bands slide (layout changes), a board drag and a prop button tap.
    for (RectTransform* b : h.bands) b->setAnchoredPosition(b->anchoredPosition() + Vector2{i % 2 ? 1.0f : -1.0f, 0});
    input.Press(board);
    // Latching and processing after each input change makes it a step of its own; posted together,
    // the press, move and release would reach the event system at once.
    Input::Latch();
    EventSystem::Get().Process();
    input.MoveTo(board + Vector2{120, 0});
    Input::Latch();
    EventSystem::Get().Process();
    input.Release(board + Vector2{120, 0});
    Input::Latch();
    EventSystem::Get().Process();
    input.Press(button);
    Input::Latch();
    EventSystem::Get().Process();
    input.Release(button);
    Input::Latch();
    EventSystem::Get().Process();
    UISystem::Get().Rebuild();
  };
  // The first rounds let reused buffers grow to their working size. The counter is created after
  // them, so that growth is not counted.
  for (int i = 0; i < 4; ++i) cycle(i);
  test::AllocationCounter counter;
  for (int i = 0; i < 50; ++i) cycle(i);
  EXPECT_EQ(counter.count(), 0);
  // Guards against an empty pass: zero allocations would prove nothing if the HUD had not been
  // drawn.
  EXPECT_GT(UISystem::Get().drawList().size(), 40u);
}

}  // namespace
}  // namespace tt
