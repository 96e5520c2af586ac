#pragma once
// Small builders for UI tests: an overlay canvas at the design size and nodes on it.
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UINode.h"
#include "engine/ui/Widgets.h"
#include "testkit/TestKit.h"

namespace tt::test {

class UITest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    EventSystem::Install();
    LinkUIComponents();
    canvasObj = CreateUINode("Canvas");
    canvas = canvasObj->AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceOverlay;
    canvas->UpdatePlacement();
  }
  RectTransform* rt(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }
  // A node of `size` centred at canvas-local `pos` (canvas centre is (0, 0)).
  GameObject* Node(const char* name, GameObject* parent, Vector2 pos, Vector2 size) {
    GameObject* go = CreateUINode(name);
    go->transform()->SetParent(parent->transform(), false);
    rt(go)->setAnchoredPosition(pos);
    rt(go)->setSizeDelta(size);
    return go;
  }
  Image* Box(const char* name, GameObject* parent, Vector2 pos, Vector2 size) {
    return Node(name, parent, pos, size)->AddComponent<Image>();
  }
  // Screen point (design pixels) of canvas-local `p`.
  static Vector2 Screen(Vector2 p) { return {p.x + 540, p.y + 960}; }
  void Frame() { RunFrames(1); }
  GameObject* canvasObj = nullptr;
  Canvas* canvas = nullptr;
  ScriptedInput input;
};

}  // namespace tt::test
