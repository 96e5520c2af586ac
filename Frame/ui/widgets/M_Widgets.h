#pragma once
// The framework's own UI widgets, on top of the engine's UI.
#include <functional>
#include <string>

#include "engine/scene/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Widgets.h"

using ButtonClickBack = std::function<void(int)>;

// The pointer raycaster of a view canvas; the view enables it only while open.
class M_GraphicRaycaster : public tt::GraphicRaycaster {};

// Pointer listener with down, up and drag callbacks (and click, begin/end drag).
class M_EventTriggerListener : public tt::PointerListener {
 public:
  // The listener on `go`, added when absent. Null for a null object.
  static M_EventTriggerListener* Get(tt::GameObject* go);
};

// A scroll view that can refuse dragging and accept positions set from code.
class M_ScrollRect : public tt::ScrollRect {
 public:
  // While set, drags move nothing and any glide stops.
  bool BanDrag() const { return banDrag_; }
  void SetBanDrag(bool ban);
  // Takes over a content position set from code (recycled map segments) so that a
  // running drag or glide continues from it instead of jumping back.
  void SetPostionUpdate(tt::Vector2 anchoredPosition) { SetContentPositionKeepingMotion(anchoredPosition); }

  void OnBeginDrag(tt::PointerEventData& e) override;
  void OnDrag(tt::PointerEventData& e) override;
  void OnEndDrag(tt::PointerEventData& e) override;

 private:
  bool banDrag_ = false;
};

// A button with an integer payload: every click calls the callbacks with it.
class M_Button {
 public:
  M_Button() = default;
  M_Button(tt::Button* _btn, int _data) : btn_(_btn), data_(_data) {}
  void AddClick(ButtonClickBack _callBack);
  tt::Button* button() const { return btn_.get(); }
  int data() const { return data_; }

 private:
  tt::Ref<tt::Button> btn_;
  int data_ = 0;
};

// Registers the framework widgets ("M_GraphicRaycaster", "M_EventTriggerListener",
// "M_ScrollRect") and the engine's UI components with the component registry.
void LinkFrameUIComponents();
// Registers the ".spriteatlas" asset loader: parses the atlas and makes its sprites
// resolvable by name. Idempotent per process state.
void RegisterAtlasLoader();
