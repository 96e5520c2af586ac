#pragma once
// Canvases and the UI pass.
//
// A root Canvas lays out its RectTransform tree in canvas units. A screen-space
// canvas covers the design screen (1080 x 1920): with a camera it sits in front of
// that camera at `planeDistance`, scaled to fill its view, so world <-> screen
// conversions through the camera agree with what is drawn; without one it is an
// overlay whose world space is the screen. A world-space canvas is a rectangle in
// the 3-D scene seen by `worldCamera` (the board's step counter).
//
// Nested canvases (a view's root) are ordinary nodes of their parent canvas: they
// draw in sibling order. Nodes on a layer outside the canvas's `layerMask`
// (HideUI by default) are neither drawn nor hit; their children are judged by
// their own layer.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ProcessState.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace tt {

class Camera;
class RectTransform;

enum class RenderMode : uint8_t { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
 public:
  Canvas();
  ~Canvas() override;

  RenderMode renderMode = RenderMode::ScreenSpaceCamera;
  Ref<Camera> worldCamera;  // the UI camera (screen space) or the scene camera (world space)
  float planeDistance = 100;
  int sortingOrder = 0;
  uint32_t layerMask = Layers::Everything & ~(1u << Layers::HideUI);

  bool isRootCanvas() const;
  RectTransform* rectTransform() const;
  // The camera used for conversions (null for an overlay).
  const Camera* eventCamera() const;
  // Sizes a screen-space root to the design screen and places it before its camera.
  void UpdatePlacement();

  static const std::vector<Canvas*>& All();
};

// Alpha, interactivity and hit blocking for a subtree.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// Hit testing for the graphics below it; a disabled raycaster makes its subtree deaf.
class GraphicRaycaster : public Component {
 public:
  bool ignoreReversedGraphics = true;
};

// Clips the graphics below it to its rectangle (scroll view contents); clipped-away
// parts are not hit either.
class RectMask2D : public Component {};

struct UIHit {
  Graphic* graphic = nullptr;
  GameObject* object = nullptr;
  int drawIndex = -1;
  const Canvas* canvas = nullptr;
  const Camera* camera = nullptr;
};

// The per-frame UI pass: layout placement, the draw list and hit testing. The
// event system runs it in Phase::Input before dispatching pointer events, and
// again in Phase::Late so the renderer sees this frame's changes.
class UISystem : public Singleton<UISystem> {
 public:
  static UISystem& Get();
  // Rebuilds the draw list and the hit list from every active root canvas.
  void Rebuild();
  const std::vector<UIDrawItem>& drawList() const { return items_; }
  // Topmost raycast target under `screen`, respecting raycasters, canvas groups,
  // clipping and layers. Uses the last Rebuild.
  bool Raycast(Vector2 screen, UIHit& hit) const;
  // Every target under `screen`, topmost first.
  void RaycastAll(Vector2 screen, std::vector<UIHit>& out) const;
  int64_t rebuilds() const { return rebuilds_; }
  // Adds the Phase::Late rebuild once per process state.
  void Install();

 private:
  struct HitEntry {
    int drawIndex;
    Ref<Graphic> graphic;
    const Canvas* canvas;
    Vector2 quad[4];  // where the graphic takes hits (a pressed button draws smaller)
    Rect bounds;
  };
  void Walk(Transform* t, const Matrix4& parentWorld, const Rect& parentRect, float alpha, bool hittable, bool clipped,
            Rect clip, UIDrawContext& ctx, const Canvas* root);
  static void ScaleAboutCentre(UIDrawItem& item, float s);
  bool HitsEntry(const HitEntry& e, Vector2 screen) const;
  const UINodeComponents& Components(GameObject* go, RectTransform* rt);
  UINodeComponents scratch_;  // for plain-transform nodes, looked up every time
  std::vector<UIDrawItem> items_;
  std::vector<HitEntry> hits_;
  size_t hidden_ = 0;  // graphics walked on a layer their canvas does not draw
  std::vector<Canvas*> roots_;
  int64_t rebuilds_ = 0;
  int installedGen_ = -1;
};

}  // namespace tt
