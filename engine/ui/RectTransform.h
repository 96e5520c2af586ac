#pragma once
// A transform laid out in its parent's rectangle: anchors (fractions of the parent
// rectangle), a pivot (fraction of its own), an anchored position (pivot relative
// to the anchor reference point) and a size delta (size beyond the anchor span).
//
// The anchored values are the truth; the local position's x and y follow from them
// and the parent's rectangle. Moving the local position from outside (a tween, the
// scene tree) writes back into the anchored position, so both views always agree.
// A change of parent keeps the anchored values (the UI always re-parents without
// keeping world positions); a change of size re-lays out the children.
#include "engine/core/Math.h"
#include "engine/scene/Scene.h"

#include <cstddef>
#include <vector>

namespace tt {

class Camera;
class Graphic;
class CanvasGroup;
class GraphicRaycaster;
class RectMask2D;
class Selectable;
class IUIDrawable;

// The UI components of one node, found once and reused by the UI pass until the
// node's component list changes.
struct UINodeComponents {
  size_t count = static_cast<size_t>(-1);
  const Component* last = nullptr;
  Graphic* graphic = nullptr;
  CanvasGroup* group = nullptr;
  GraphicRaycaster* raycaster = nullptr;
  RectMask2D* mask = nullptr;
  Selectable* selectable = nullptr;  // buttons: their press scales the drawing
  std::vector<IUIDrawable*> drawables;  // other drawables (particles, trails)
};

class RectTransform : public Transform {
 public:
  RectTransform() = default;

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 anchoredPosition() const;
  Vector2 sizeDelta() const { return sizeDelta_; }
  void setAnchorMin(Vector2 v);
  void setAnchorMax(Vector2 v);
  void setAnchors(Vector2 min, Vector2 max);
  void setPivot(Vector2 v);
  void setAnchoredPosition(Vector2 v);
  void setSizeDelta(Vector2 v);
  // Sets the size along one axis (0 = x, 1 = y), whatever the anchors.
  void SetSizeWithCurrentAnchors(int axis, float size);

  // Own rectangle in local space: x, y of the bottom-left corner relative to the
  // pivot, and the size.
  Rect rect() const;
  Vector2 size() const;
  // The four corners of the rectangle in world space: bottom-left, top-left,
  // top-right, bottom-right.
  void GetWorldCorners(Vector3 out[4]) const;
  void GetLocalCorners(Vector3 out[4]) const;

  // The parent's rectangle, or a zero rectangle for a root without a RectTransform.
  Rect parentRect() const;
  // rect() for a known parent rectangle (layout passes walk top-down with it).
  Rect RectIn(const Rect& parent) const;
  // Re-applies the anchored values to the local position (idempotent).
  void Apply();
  UINodeComponents& uiComponents() const { return uiComponents_; }

 protected:
  void OnLocalChanged() override;

 private:
  Vector2 AnchorReference(const Rect& parent) const;
  void ApplyChildren();
  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 anchored_{};
  Vector2 sizeDelta_{100, 100};
  Vector2 lastSize_{-1, -1};
  const Transform* lastParent_ = nullptr;
  bool applying_ = false;
  mutable UINodeComponents uiComponents_;
};

// Conversions between screen points (design pixels) and rectangles.
class RectTransformUtility {
 public:
  // Where the ray from `cam` through `screenPoint` meets the rectangle's plane, in the
  // rectangle's local space. `cam` null means an overlay canvas (screen = world).
  // False when the ray runs parallel to the plane.
  static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* cam,
                                                 Vector2& localPoint);
  static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint, const Camera* cam,
                                                 Vector3& worldPoint);
  static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint, const Camera* cam);
  static Vector2 WorldToScreenPoint(const Camera* cam, Vector3 world);
};

}  // namespace tt
