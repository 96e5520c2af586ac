/*
 * Builds the tree top-down: BuildHud makes the root canvas, then passes each further node through
 * Add, which creates it, hangs it under its parent, places it and counts it. Widgets are attached
 * to the node Add returns, so layout is settled before a component arrives. The returned Hud
 * carries the root, the node count and four rectangles for callers to work on. It holds plain
 * pointers and frees nothing itself.
 */
#pragma once
// A HUD-sized UI tree (about 60 nodes, shaped like the in-level HUD: top band with
// level text, targets, progress bar and stars; bottom prop bar; settings bar;
// dimmers and a full-screen board listener), shared by a test and the benchmark.
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UINode.h"
#include "engine/ui/Widgets.h"

namespace tt::hud {

struct Hud {
  GameObject* canvas = nullptr;
  // Filled at the end of BuildHud with rectangles from different depths: two are direct children
  // of the view, two sit inside the top band.
  std::vector<RectTransform*> bands;
  // Raised by Add, so the root canvas, which BuildHud creates directly, is not in it. The tree as
  // built gives 64.
  int nodes = 0;
};

// The cast is unchecked: pass only nodes whose transform is a RectTransform, such as those from
// CreateUINode.
inline RectTransform* RT(GameObject* go) { return static_cast<RectTransform*>(go->transform()); }

// Size and position are read against the anchors. Where the anchors span the parent, size is what
// is added to that span, so {0, 0} to {1, 1} with size {0, 0} fills the parent; where they meet in
// a point, size is the node's own size.
inline GameObject* Add(Hud& h, GameObject* parent, const std::string& name, Vector2 amin, Vector2 amax, Vector2 pos,
                       Vector2 size) {
  GameObject* go = CreateUINode(name);
  go->transform()->SetParent(parent->transform(), false);
  RT(go)->setAnchors(amin, amax);
  RT(go)->setSizeDelta(size);
  RT(go)->setAnchoredPosition(pos);
  ++h.nodes;
  return go;
}

inline Hud BuildHud() {
  Hud h;
  h.canvas = CreateUINode("Canvas");
  auto* c = h.canvas->AddComponent<Canvas>();
  c->renderMode = RenderMode::ScreenSpaceOverlay;
  // Comes after the render mode is set, so that the canvas is placed as an overlay before children
  // are laid out in it.
  c->UpdatePlacement();
  const Vector2 mid{0.5f, 0.5f};
  GameObject* view = Add(h, h.canvas, "GameRunView", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  view->AddComponent<Canvas>();
  view->AddComponent<GraphicRaycaster>();

  GameObject* ray = Add(h, view, "Raycast", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  // Zero alpha keeps the full-screen image invisible while the node still has a graphic to go with
  // its listener.
  ray->AddComponent<Image>()->setAlpha(0);
  ray->AddComponent<PointerListener>();

  // Stretched along the parent's top edge: 400 high and centred 200 below the edge, it covers the
  // top 400 units. Bottom does the same from the lower edge with 300 and 150.
  GameObject* top = Add(h, view, "Top", {0, 1}, {1, 1}, {0, -200}, {0, 400});
  GameObject* levelBg = Add(h, top, "LevelBG", mid, mid, {-200, 60}, {600, 200});
  levelBg->AddComponent<Image>();
  Add(h, levelBg, "Level", mid, mid, {0, 60}, {300, 60})->AddComponent<Text>()->setText("关卡 12");
  GameObject* bar = Add(h, levelBg, "ProgBar", mid, mid, {0, -20}, {500, 40});
  bar->AddComponent<Image>();
  GameObject* fill = Add(h, bar, "Fill", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  auto* fi = fill->AddComponent<Image>();
  fi->type = ImageType::Filled;
  fi->setFillAmount(0.4f);
  Add(h, fill, "highlightFill", {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<Image>()->setAlpha(0);
  GameObject* panel = Add(h, levelBg, "Panel", mid, mid, {0, -20}, {500, 40});
  GameObject* stars = Add(h, panel, "StarFillPanel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  // The x offsets come out as -150, 0 and 150, centred on the panel.
  for (int i = 0; i < 3; ++i) Add(h, stars, "StarFill" + std::to_string(i), mid, mid, {float(-150 + 150 * i), 0}, {40, 40})->AddComponent<Image>();
  GameObject* target = Add(h, top, "EliminateTarget", mid, mid, {300, 0}, {400, 200});
  // Each root fills the target and holds three nodes at x -120, 0 and 120, so this loop adds 4 *
  // (1 + 3) = 16 nodes. The numRoot children carry the texts 10, 11 and 12, the others images.
  for (const char* root : {"targetRoot", "bgRoot", "numRoot", "finishRoot"}) {
    GameObject* r = Add(h, target, root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    for (int i = 0; i < 3; ++i) {
      GameObject* n = Add(h, r, std::string(root) + std::to_string(i), mid, mid, {float(-120 + 120 * i), 0}, {90, 90});
      if (std::string(root) == "numRoot") n->AddComponent<Text>()->setText(std::to_string(10 + i));
      else n->AddComponent<Image>();
    }
  }

  GameObject* bottom = Add(h, view, "Bottom", {0, 0}, {1, 0}, {0, 150}, {0, 300});
  bottom->AddComponent<Image>();
  for (const char* root : {"propLcokRoot", "propBtnRoot", "propNumIconRoot", "propNumRoot", "propAddIconRoot"}) {
    GameObject* r = Add(h, bottom, root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    for (int i = 0; i < 4; ++i) {
      // Four columns at x -390, -130, 130 and 390. With a width of 180 they reach from -480 to 480
      // around the band's centre.
      GameObject* n = Add(h, r, std::string(root) + std::to_string(i), mid, mid, {float(-390 + 260 * i), 0}, {180, 180});
      if (std::string(root) == "propNumRoot") n->AddComponent<Text>()->setText("3");
      else {
        n->AddComponent<Image>();
        if (std::string(root) == "propBtnRoot") n->AddComponent<Button>();
      }
    }
  }

  GameObject* setBar = Add(h, view, "P_SetBar", {1, 1}, {1, 1}, {-80, -500}, {140, 500});
  for (const char* b : {"Btn_Setting", "Btn_Sound", "Btn_Quake", "Btn_Exit"}) {
    GameObject* n = Add(h, setBar, b, mid, mid, {0, 0}, {120, 120});
    n->AddComponent<Image>();
    n->AddComponent<Button>();
  }
  // The image is switched off but its node stays active in the tree and counts in nodes.
  Add(h, view, "P_Mask", {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<Image>()->setEnabled(false);
  Add(h, view, "P_Mask2", {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<Image>()->setEnabled(false);
  GameObject* skip = Add(h, view, "SkipBtn", mid, mid, {0, -600}, {200, 100});
  skip->AddComponent<Image>();
  skip->AddComponent<Button>();
  h.bands = {RT(bottom), RT(levelBg), RT(setBar), RT(target)};
  return h;
}

}  // namespace tt::hud
