#pragma once
// A scroll view: drag the content inside the viewport, with inertia and an elastic
// (or clamped) edge. Positions are the content's anchored position; the normalized
// position is 0 at the bottom/left end of the content and 1 at the top/right.
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace tt {

class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  enum class MovementType : uint8_t { Unrestricted, Elastic, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // this object's rectangle when unset
  // Paths below this object, resolved on first use (templates name them so).
  std::string contentPath, viewportPath;
  RectTransform* contentRect() const;
  bool horizontal = false;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1;
  Vector2 velocity;
  UIEvent<Vector2> onValueChanged;

  bool dragging() const { return dragging_; }
  Vector2 normalizedPosition();
  void setNormalizedPosition(Vector2 v);
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  void setVerticalNormalizedPosition(float v);
  void setHorizontalNormalizedPosition(float v);
  void StopMovement() { velocity = {}; }
  // Moves the content from code during a drag or a glide without a jump: the drag
  // continues from the new place and the velocity is kept.
  void SetContentPositionKeepingMotion(Vector2 anchored);

  void OnInitializePotentialDrag(PointerEventData& e) override { velocity = {}; }
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void Update() override;
  void OnDisable() override;

 protected:
  RectTransform* viewRect() const;
  void UpdateBounds();
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentAnchoredPosition(Vector2 p);
  // Content and view bounds in the viewport's local space.
  Vector2 viewMin_, viewMax_, contentMin_, contentMax_;
  Vector2 pointerStartLocal_, contentStartPosition_, prevPosition_;
  bool dragging_ = false;
  bool hasPrev_ = false;
};

}  // namespace tt
