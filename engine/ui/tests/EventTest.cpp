/*
 * Drives the UI the way a player would and checks what is hit, drawn and called. Tests place nodes
 * on the fixture's canvas, queue input, then step frames so that the event system can dispatch it;
 * results are read from the widgets, from recorded callbacks or from the draw list. Positions
 * passed through Screen() are relative to the canvas centre, while bare coordinates are screen
 * positions. The order of steps matters: queued input has no effect until a frame runs, and the
 * draw list is current only after a rebuild.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/ScrollRect.h"
#include "engine/ui/tests/UITestUtil.h"

namespace tt {
namespace {

using test::UITest;

// Rebuilds first, so changes made since the last frame count, and leaves a fresh draw list for the
// caller to read. Null means nothing was hit.
GameObject* HitAt(Vector2 screen) {
  UISystem::Get().Rebuild();
  UIHit hit;
  return UISystem::Get().Raycast(screen, hit) ? hit.object : nullptr;
}

TEST_F(UITest, TopmostInDrawOrderIsHitFirst) {
  Image* back = Box("Back", canvasObj, {0, 0}, {400, 400});
  Image* front = Box("Front", canvasObj, {100, 0}, {200, 200});
  Image* child = Box("Child", back->gameObject(), {-100, 0}, {100, 100});
  // Back covers x -200..200 and Front 0..200, so both lie under this point and sibling order
  // decides.
  EXPECT_EQ(HitAt(Screen({100, 0})), front->gameObject());   // later sibling over earlier
  EXPECT_EQ(HitAt(Screen({-100, 0})), child->gameObject());  // child over parent
  // Front reaches only y 100 and Child only y 50, which leaves Back.
  EXPECT_EQ(HitAt(Screen({0, 150})), back->gameObject());
  EXPECT_EQ(HitAt(Screen({500, 900})), nullptr);
  // Moving Front to the first place puts it beneath Back and Back's child, without any change of
  // position.
  front->transform()->SetAsFirstSibling();
  EXPECT_EQ(HitAt(Screen({100, 0})), back->gameObject());  // now drawn below Back
  // The draw list follows the same order.
  const auto& list = UISystem::Get().drawList();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].object, front->gameObject());
  EXPECT_EQ(list[1].object, back->gameObject());
  EXPECT_EQ(list[2].object, child->gameObject());
}

// Each row: what hides the top panel from the pointer, and whether it still draws.
struct Deafness {
  const char* what;
  // A plain function pointer is enough because the lambdas in the table capture nothing; what they
  // need comes in as arguments.
  void (*apply)(GameObject* panel, Image* top);
  bool drawn;
};

class DeafPanel : public UITest, public ::testing::WithParamInterface<Deafness> {};

TEST_P(DeafPanel, PointerFallsThroughToWhatIsBelow) {
  Image* board = Box("Board", canvasObj, {0, 0}, {1080, 1920});
  GameObject* panel = Node("Panel", canvasObj, {0, 0}, {600, 600});
  panel->AddComponent<GraphicRaycaster>();
  Image* top = Box("Top", panel, {0, 0}, {600, 600});
  // Proves the panel was in the way to begin with; otherwise a hit on the board afterwards would
  // say nothing about the change applied.
  ASSERT_EQ(HitAt(Screen({0, 0})), top->gameObject());
  GetParam().apply(panel, top);
  EXPECT_EQ(HitAt(Screen({0, 0})), board->gameObject()) << GetParam().what;
  bool drawn = false;
  // HitAt has just rebuilt the list, so this sees the panel after the change.
  for (auto& it : UISystem::Get().drawList()) drawn |= it.object == top->gameObject();
  EXPECT_EQ(drawn, GetParam().drawn) << GetParam().what;
}

// The rows fall into two kinds: those that only stop the pointer and keep the image in the draw
// list, and those that remove it from both. The off-screen panel belongs to the first kind, since
// its image stays listed even though it lies far outside the canvas.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeafPanel,
    ::testing::Values(
        Deafness{"raycaster disabled", [](GameObject* p, Image*) { p->GetComponent<GraphicRaycaster>()->setEnabled(false); }, true},
        Deafness{"raycastTarget off", [](GameObject*, Image* img) { img->raycastTarget = false; }, true},
        Deafness{"canvas group blocks nothing", [](GameObject* p, Image*) { p->AddComponent<CanvasGroup>()->blocksRaycasts = false; }, true},
        Deafness{"on the HideUI layer", [](GameObject*, Image* img) { img->gameObject()->setLayer(Layers::HideUI); }, false},
        Deafness{"object inactive", [](GameObject* p, Image*) { p->SetActive(false); }, false},
        Deafness{"image disabled", [](GameObject*, Image* img) { img->setEnabled(false); }, false},
        Deafness{"moved off-screen", [](GameObject* p, Image*) { static_cast<RectTransform*>(p->transform())->setAnchoredPosition({-5000, -5000}); }, true}));

TEST_F(UITest, RectMaskClipsDrawingAndHitting) {
  GameObject* view = Node("Viewport", canvasObj, {0, 0}, {200, 200});
  view->AddComponent<RectMask2D>();
  Image* item = Box("Item", view, {0, 150}, {100, 200});  // spans y 50..250 in canvas units
  // The viewport covers y -100..100. Height 80 is inside both it and the item, while 150 is inside
  // the item alone.
  EXPECT_EQ(HitAt(Screen({0, 80})), item->gameObject());
  EXPECT_EQ(HitAt(Screen({0, 150})), nullptr);  // outside the viewport
  const UIDrawItem& it = UISystem::Get().drawList().back();
  EXPECT_TRUE(it.clipped);
  // The clip is in screen units: the canvas centre (540, 960) less half the viewport size gives
  // (440, 860).
  EXPECT_EQ(it.clip, (Rect{440, 860, 200, 200}));
}

TEST_F(UITest, CanvasGroupAlphaMultipliesAndButtonsTint) {
  GameObject* panel = Node("Panel", canvasObj, {0, 0}, {300, 300});
  panel->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Image* img = Box("Btn", panel, {0, 0}, {100, 100});
  img->setColor({1, 0, 0, 0.8f});
  auto* btn = img->gameObject()->AddComponent<Button>();
  UISystem::Get().Rebuild();
  // The image's own 0.8 times the group's 0.5 gives 0.4; the normal tint is white and changes
  // nothing.
  EXPECT_FLOAT_EQ(UISystem::Get().drawList().back().color.a, 0.4f);
  btn->setInteractable(false);
  UISystem::Get().Rebuild();
  // The image's red is 1, so the drawn red equals the tint's.
  EXPECT_FLOAT_EQ(UISystem::Get().drawList().back().color.r, btn->disabledColor.r);
  EXPECT_EQ(img->color(), (Color{1, 0, 0, 0.8f}));  // the tint never overwrites the colour
}

class ButtonTest : public UITest {
 protected:
  // The base SetUp has to come first, because the button is placed on the canvas it prepares.
  void SetUp() override {
    UITest::SetUp();
    img = Box("Btn", canvasObj, {0, 0}, {200, 100});
    btn = img->gameObject()->AddComponent<Button>();
    btn->onClick.AddListener([this] { ++clicks; });
  }
  Image* img = nullptr;
  Button* btn = nullptr;
  int clicks = 0;
};

TEST_F(ButtonTest, ATapClicksOnceAndHoldingShowsThePressedTint) {
  // The tap is held for several frames, so the first frame shows the pressed state and the five
  // after it cover the release and the click.
  input.Tap(Screen({0, 0}), 3);
  Frame();
  EXPECT_TRUE(btn->isPressed());
  EXPECT_EQ(img->tint(), btn->pressedColor);
  RunFrames(5);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(btn->isPressed());
  EXPECT_EQ(img->tint(), btn->normalColor);
}

// A held button draws smaller, its label with it, but keeps its full hit area (a
// press near its corner still clicks), and springs back to full size after release.
TEST_F(ButtonTest, HoldingShrinksTheDrawingNotTheHitAreaAndReleaseSpringsBack) {
  Image* label = Box("Label", img->gameObject(), {0, 0}, {100, 50});
  // Reads the width from the draw list because a press scales the drawing and leaves the
  // RectTransform alone. Returns -1 for a graphic that was not drawn, which no check here accepts.
  auto width = [](const Graphic* g) {
    for (const UIDrawItem& it : UISystem::Get().drawList())
      if (it.graphic == g) return it.screenBounds.width;
    return -1.0f;
  };
  // The full button reaches x 100 from its centre, the shrunk one only 92. A press at 96 therefore
  // clicks only if the hit area ignores the scale.
  input.Press(Screen({96, 46}));
  RunFrames(6);
  // The frames run so far must outlast the 0.07 s press curve, so that the scale has settled at
  // 0.92: 184 for the button and 92 for its label.
  EXPECT_NEAR(width(img), 200 * btn->pressScale, 0.5f);
  EXPECT_NEAR(width(label), 100 * btn->pressScale, 0.5f);
  input.Release(Screen({96, 46}));
  RunFrames(2);
  EXPECT_EQ(clicks, 1);
  float widest = 0;
  for (int i = 0; i < 30; ++i) {
    Frame();
    // The spring peaks about 0.13 s after release at a scale near 1.019, or roughly 203.7 units,
    // so the widest frame is kept rather than the last one.
    widest = std::max(widest, width(img));
  }
  EXPECT_GT(widest, 200.0f);  // the overshoot
  // An exact match is possible because PressVisualScale returns 1 itself once 0.45 s have passed,
  // instead of a decaying remainder.
  EXPECT_FLOAT_EQ(width(img), 200);
}

TEST_F(ButtonTest, PressAndReleaseInOneFrameStillClicks) {
  // Both changes are queued before any frame runs, as with a very fast tap or a slow frame;
  // neither may swallow the other.
  input.Press(Screen({0, 0}));
  input.Release(Screen({0, 0}));
  RunFrames(3);
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, ReleasingOutsideOrNonInteractableDoesNotClick) {
  // The release point is 400 units out on both axes, while the button reaches only 100 by 50 from
  // its centre.
  input.Drag(Screen({0, 0}), Screen({400, 400}), 3);
  RunFrames(6);
  EXPECT_EQ(clicks, 0);
  btn->setInteractable(false);
  input.Tap(Screen({0, 0}));
  RunFrames(3);
  EXPECT_EQ(clicks, 0);
  // Switched back on so that the canvas group is the only thing left that can block the next tap.
  // The group sits on the button's own object, where the search for groups begins.
  btn->setInteractable(true);
  btn->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  input.Tap(Screen({0, 0}));
  RunFrames(3);
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, AListenerThatDestroysTheButtonEndsThePressCleanly) {
  btn->onClick.RemoveAllListeners();
  btn->onClick.AddListener([this] {
    ++clicks;
    // Destroys the button while its own click is still being delivered. The counter lives in the
    // fixture, so it stays valid, but btn dangles from here on and must not be read again.
    GameObject::DestroyImmediate(btn->gameObject());
  });
  auto* listener = Node("Other", canvasObj, {0, 300}, {10, 10})->AddComponent<PointerListener>();
  (void)listener;
  input.Tap(Screen({0, 0}));
  RunFrames(3);
  EXPECT_EQ(clicks, 1);
  input.Tap(Screen({0, 0}));
  RunFrames(3);  // nothing there any more: no crash, no click
  EXPECT_EQ(clicks, 1);
}

TEST_F(UITest, PointerListenerGetsDownDragUpInOrderAndUIOwnsThePress) {
  Image* area = Box("Raycast", canvasObj, {0, 0}, {1080, 1920});
  // Alpha affects drawing only; the image keeps taking the pointer because raycastTarget is
  // untouched.
  area->setAlpha(0);  // invisible yet hit: a transparent board cover
  auto* l = area->gameObject()->AddComponent<PointerListener>();
  // Collects one letter per callback, so the order of events can be checked as text.
  std::string seen;
  float dragX = 0;
  l->onDown = [&](PointerEventData&) { seen += "d"; };
  l->onBeginDrag = [&](PointerEventData&) { seen += "b"; };
  l->onDrag = [&](PointerEventData& e) {
    seen += "m";
    dragX += e.delta.x;
  };
  l->onUp = [&](PointerEventData&) { seen += "u"; };
  l->onEndDrag = [&](PointerEventData&) { seen += "e"; };
  l->onClick = [&](PointerEventData&) { seen += "c"; };
  input.Drag({300, 500}, {500, 500}, 4);
  Frame();
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
  RunFrames(6);
  // Begin drag has to come right after down, ahead of the first drag; at the far end, up comes
  // before end drag.
  EXPECT_EQ(seen.substr(0, 2), "db");
  EXPECT_EQ(seen.back(), 'e');
  EXPECT_NE(seen.find('u'), std::string::npos);
  EXPECT_EQ(seen.find('c'), std::string::npos);  // a drag is not a click
  // The deltas must add up to the whole path from x 300 to 500, with nothing lost to the drag
  // threshold.
  EXPECT_FLOAT_EQ(dragX, 200);  // the frame that passes the threshold delivers its motion too
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
}

TEST_F(UITest, PressOnEmptyScreenIsNotOverUI) {
  Box("Small", canvasObj, {0, 0}, {10, 10});
  input.Press({100, 100});
  Frame();
  // The press is at a corner of the screen, far from the ten-unit box at the centre.
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
  EXPECT_FALSE(EventSystem::PressStartedOverUI());
  input.MoveTo(Screen({0, 0}));  // sliding onto UI later does not take the press
  Frame();
  EXPECT_FALSE(EventSystem::PressStartedOverUI(0));
}

TEST_F(UITest, ButtonInsideAScrollViewLosesItsClickToADrag) {
  GameObject* scroll = Node("Scroll View", canvasObj, {0, 0}, {400, 400});
  // Invisible but hit by the pointer. Once the button has scrolled out of view, this is what the
  // last drag lands on.
  scroll->AddComponent<Image>()->setAlpha(0);
  GameObject* viewport = Node("Viewport", scroll, {0, 0}, {400, 400});
  rt(viewport)->setAnchors({0, 0}, {1, 1});
  rt(viewport)->setSizeDelta({0, 0});
  viewport->AddComponent<RectMask2D>();
  GameObject* content = Node("Content", viewport, {0, 0}, {400, 1200});
  rt(content)->setAnchors({0, 1}, {1, 1});
  rt(content)->setPivot({0.5f, 1});
  rt(content)->setSizeDelta({0, 1200});
  rt(content)->setAnchoredPosition({0, 0});
  auto* sr = scroll->AddComponent<ScrollRect>();
  sr->contentPath = "Viewport/Content";
  sr->viewportPath = "Viewport";
  // Keeps the content where the drag leaves it, so that its position can be compared exactly.
  sr->inertia = false;
  Image* b = Box("Btn", content, {0, -100}, {300, 100});
  rt(b->gameObject())->setAnchors({0.5f, 1}, {0.5f, 1});
  rt(b->gameObject())->setAnchoredPosition({0, -100});
  int clicks = 0;
  b->gameObject()->AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });

  // Button centre: content top (canvas y 200) - 100.
  input.Tap(Screen({0, 100}));
  RunFrames(3);
  EXPECT_EQ(clicks, 1);

  // Starts on the button itself: the drag has to go to the scroll view and the click count must
  // stay at 1.
  input.Drag(Screen({0, 100}), Screen({0, 400}), 6);
  RunFrames(9);
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(rt(content)->anchoredPosition().y, 300, 0.01);
  // The content is 1200 high in a viewport of 400, which leaves 800 to scroll. After 300 of them
  // the position is 1 - 0.375 = 0.625, where 1 is the top.
  EXPECT_NEAR(sr->verticalNormalizedPosition(), 1 - 300.0f / 800.0f, 1e-4);

  sr->setVerticalNormalizedPosition(0);  // bottom end
  EXPECT_NEAR(rt(content)->anchoredPosition().y, 800, 0.01);
  // The default mode lets content be pulled past its end, so it is switched before testing the
  // hard stop. Unclamped, this drag would carry the content from 800 to 1100.
  sr->movementType = ScrollRect::MovementType::Clamped;
  input.Drag(Screen({0, 0}), Screen({0, 300}), 3);
  RunFrames(6);
  EXPECT_NEAR(rt(content)->anchoredPosition().y, 800, 0.01);  // cannot pass the end
}

TEST_F(UITest, ElasticScrollSpringsBackAfterOverscroll) {
  GameObject* scroll = Node("Scroll", canvasObj, {0, 0}, {400, 400});
  scroll->AddComponent<Image>();
  GameObject* content = Node("Content", scroll, {0, 0}, {400, 1200});
  rt(content)->setAnchors({0, 1}, {1, 1});
  rt(content)->setPivot({0.5f, 1});
  rt(content)->setSizeDelta({0, 1200});
  rt(content)->setAnchoredPosition({0, 0});
  auto* sr = scroll->AddComponent<ScrollRect>();
  // Sets the reference directly, where the scroll view test above gives paths instead.
  sr->content = static_cast<RectTransform*>(content->transform());
  input.Drag(Screen({0, 0}), Screen({0, -300}), 3);  // pull down past the top
  RunFrames(4);
  float pulled = rt(content)->anchoredPosition().y;
  EXPECT_LT(pulled, 0);
  // The finger travels 300; the resistance must take away more than 10 of that.
  EXPECT_GT(pulled, -290);  // rubber band: less than the finger travel
  // Leaves time for the spring. The content has to come back to the top by itself, with no further
  // input.
  RunFrames(60);
  EXPECT_NEAR(rt(content)->anchoredPosition().y, 0, 0.5);
}

TEST_F(UITest, InputFieldTakesUtf8TextWhileFocused) {
  Image* bg = Box("inputRealName", canvasObj, {0, 0}, {400, 80});
  GameObject* textObj = Node("Text", bg->gameObject(), {0, 0}, {380, 60});
  auto* text = textObj->AddComponent<Text>();
  auto* field = bg->gameObject()->AddComponent<InputField>();
  field->textComponentPath = "Text";
  field->characterLimit = 4;
  std::vector<std::string> changes;
  field->onValueChanged.AddListener([&](const std::string& s) { changes.push_back(s); });

  // An unfocused field leaves its Update before reading typed text, so this input must not show up
  // later either.
  Input::PostText("ignored");  // not focused yet
  Frame();
  EXPECT_EQ(field->text(), "");

  input.Tap(Screen({0, 0}));
  RunFrames(2);
  ASSERT_TRUE(field->isFocused());
  // The control byte is skipped and reading goes on after it, whereas reaching the limit stops the
  // insertion, so the fifth character is lost.
  Input::PostText("张三\x01李四王");  // control byte dropped, cut at 4 characters
  Frame();
  EXPECT_EQ(field->text(), "张三李四");
  EXPECT_EQ(text->text(), "张三李四");
  Input::KeyDown(KeyCode::Backspace);
  Frame();
  Input::KeyUp(KeyCode::Backspace);
  // One key press removes a whole character, three bytes here, and moves the caret from 4 to 3.
  EXPECT_EQ(field->text(), "张三李");
  EXPECT_EQ(field->caretPosition(), 3);

  std::string ended;
  field->onEndEdit.AddListener([&](const std::string& s) { ended = s; });
  // The field covers about x 340..740 and y 920..1000 on screen, so this press lands outside it
  // and takes the selection away.
  input.Tap({50, 50});  // press elsewhere ends the edit
  RunFrames(2);
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, "张三李");
  EXPECT_FALSE(changes.empty());
}

TEST_F(UITest, IntegerInputFieldRejectsOtherCharacters) {
  Image* bg = Box("InputLevel", canvasObj, {0, 0}, {400, 80});
  auto* field = bg->gameObject()->AddComponent<InputField>();
  field->contentType = InputField::ContentType::IntegerNumber;
  // Takes focus from code, without a tap. The field has no text component either, so the filter is
  // tested with nothing to display the result.
  field->ActivateInputField();
  Input::PostText("-1a2;DROP 3");
  Frame();
  // The minus is accepted because the text is empty and the caret is at 0. Letters, the semicolon
  // and the space are dropped one by one, and the digits around them close up.
  EXPECT_EQ(field->text(), "-123");
}

}  // namespace
}  // namespace tt
