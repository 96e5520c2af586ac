#pragma once
// Pointer events for the UI. Each frame, after Input is latched, every reported
// touch (the mouse is finger 0) is raycast against the UI, topmost first, and
// delivered to the first component up the hit object's parents that handles it:
//   press    -> IPointerDownHandler (the pressed object), selection
//   move     -> IBeginDragHandler once past the drag threshold, then IDragHandler
//   release  -> IPointerUpHandler on the pressed object; IPointerClickHandler when
//               released over the object that was pressed and no drag began;
//               IEndDragHandler when a drag ran
//   cancel   -> up and end of drag, never a click.
// Objects are held by checked handles between frames, so a view disposed in the
// middle of a press receives nothing more.
#include <functional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ProcessState.h"
#include "engine/input/Input.h"
#include "engine/scene/Object.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Canvas.h"

namespace tt {

struct PointerEventData {
  int pointerId = 0;
  Vector2 position;
  Vector2 delta;
  Vector2 pressPosition;
  Ref<GameObject> pointerEnter;     // the hit object this frame
  Ref<GameObject> pointerPress;     // receives up and click
  Ref<GameObject> rawPointerPress;  // the object actually hit at press
  Ref<GameObject> pointerDrag;      // receives the drag events
  bool dragging = false;
  bool eligibleForClick = false;
  bool used = false;
  const Camera* pressEventCamera = nullptr;
  const Camera* enterEventCamera = nullptr;
  void Use() { used = true; }
};

class IPointerDownHandler { public: virtual ~IPointerDownHandler() = default; virtual void OnPointerDown(PointerEventData& e) = 0; };
class IPointerUpHandler { public: virtual ~IPointerUpHandler() = default; virtual void OnPointerUp(PointerEventData& e) = 0; };
class IPointerClickHandler { public: virtual ~IPointerClickHandler() = default; virtual void OnPointerClick(PointerEventData& e) = 0; };
class IInitializePotentialDragHandler { public: virtual ~IInitializePotentialDragHandler() = default; virtual void OnInitializePotentialDrag(PointerEventData& e) = 0; };
class IBeginDragHandler { public: virtual ~IBeginDragHandler() = default; virtual void OnBeginDrag(PointerEventData& e) = 0; };
class IDragHandler { public: virtual ~IDragHandler() = default; virtual void OnDrag(PointerEventData& e) = 0; };
class IEndDragHandler { public: virtual ~IEndDragHandler() = default; virtual void OnEndDrag(PointerEventData& e) = 0; };
// Objects that take the selection when pressed (input fields).
class ISelectHandler { public: virtual ~ISelectHandler() = default; virtual void OnSelect() = 0; virtual void OnDeselect() = 0; };

// The first active, enabled component of type `H` on `go` or its parents, or null.
template <class H>
H* FindHandler(GameObject* go, GameObject** owner = nullptr) {
  for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    GameObject* o = t->gameObject();
    for (size_t i = 0, n = o->componentCount(); i < n; ++i) {
      Component* c = o->componentAt(i);
      if (!c->isActiveAndEnabled()) continue;
      if (auto* h = dynamic_cast<H*>(c)) {
        if (owner) *owner = o;
        return h;
      }
    }
  }
  return nullptr;
}

class EventSystem : public Singleton<EventSystem> {
 public:
  static EventSystem& Get();
  static constexpr float kDragThreshold = 10.0f;  // design pixels

  // One frame of dispatch: rebuilds the UI pass, then handles every touch.
  void Process();
  // Adds the Phase::Input hook (after Input's latch) once per process state.
  static void Install();

  // True when pointer `pointerId` (-1: any) is over a UI raycast target now, or its
  // press began on one; board and town input skip such presses.
  static bool IsPointerOverGameObject(int pointerId = -1);
  // True when the press of `pointerId` began over UI (false when none is held).
  static bool PressStartedOverUI(int pointerId = -1);

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  void SetSelectedGameObject(GameObject* go);
  bool enabled = true;
  int64_t processedFrames() const { return frames_; }

 private:
  struct Pointer {
    bool active = false;
    bool overUI = false;
    bool pressOverUI = false;
    PointerEventData data;
  };
  void HandleTouch(const Touch& t);
  void Press(Pointer& p, const UIHit* hit);
  void Release(Pointer& p, bool canceled);
  Pointer pointers_[Input::kMaxTouches + 1];
  Ref<GameObject> selected_;
  int64_t frames_ = 0;
  int installedGen_ = -1;
};

}  // namespace tt
