#pragma once
// Interactive widgets: Button, a pointer listener with callbacks, and InputField.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace tt {

// A list of callbacks that survives being changed from inside a callback, and
// its owner being destroyed by one (a click that closes its own panel).
template <class... Args>
class UIEvent {
 public:
  using Fn = std::function<void(Args...)>;
  UIEvent() = default;
  UIEvent(const UIEvent&) = delete;
  UIEvent& operator=(const UIEvent&) = delete;
  ~UIEvent() { *alive_ = false; }
  void AddListener(Fn f) { fns_.push_back(std::make_shared<Fn>(std::move(f))); }
  void RemoveAllListeners() { fns_.clear(); ++epoch_; }
  int listenerCount() const { return static_cast<int>(fns_.size()); }
  void Invoke(Args... args) {
    std::shared_ptr<bool> alive = alive_;
    unsigned e = epoch_;
    for (size_t i = 0; i < fns_.size(); ++i) {
      // The list may change under us; holding the listener copies no callable.
      std::shared_ptr<Fn> f = fns_[i];
      (*f)(args...);
      if (!*alive || e != epoch_) return;
    }
  }

 private:
  std::vector<std::shared_ptr<Fn>> fns_;
  unsigned epoch_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Something the pointer can operate. Interactable is separate from enabled: a
// non-interactable button is still drawn and still blocks the pointer, but does
// nothing and shows its disabled tint.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  // Interactable here and allowed by every canvas group above.
  bool IsInteractable() const;
  Ref<Graphic> targetGraphic;  // tinted; the object's own graphic when unset
  Color normalColor = Color::white();
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  bool isPressed() const { return pressed_; }
  // Feel of a press: the node (and what it holds) shrinks to `pressScale` while
  // held and springs back with a small overshoot on release. 1 turns it off.
  float pressScale = 0.92f;
  // The scale a press gives the node's drawing at unscaled time `now`; its hit
  // area keeps the full size, so a press near the edge still clicks.
  float PressVisualScale(float now) const;

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void Awake() override;
  void OnEnable() override { ApplyTint(); }
  void OnDisable() override;

 protected:
  void ApplyTint();
  bool interactable_ = true;
  bool pressed_ = false;
  float pressedAt_ = 0;
  float releasedAt_ = -1;  // < 0: no release spring running
  float depth_ = 1;        // the scale reached when released
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  UIEvent<> onClick;
  void OnPointerClick(PointerEventData& e) override;
  int64_t clicks() const { return clicks_; }

 private:
  int64_t clicks_ = 0;
};

// Pointer callbacks for code: down, up, click, begin drag, drag, end drag.
class PointerListener : public Component,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler,
                        public IInitializePotentialDragHandler,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IEndDragHandler {
 public:
  using Callback = std::function<void(PointerEventData&)>;
  Callback onDown, onUp, onClick, onBeginDrag, onDrag, onEndDrag;
  void OnPointerDown(PointerEventData& e) override { if (onDown) onDown(e); }
  void OnPointerUp(PointerEventData& e) override { if (onUp) onUp(e); }
  void OnPointerClick(PointerEventData& e) override { if (onClick) onClick(e); }
  void OnInitializePotentialDrag(PointerEventData&) override {}
  void OnBeginDrag(PointerEventData& e) override { if (onBeginDrag) onBeginDrag(e); }
  void OnDrag(PointerEventData& e) override { if (onDrag) onDrag(e); }
  void OnEndDrag(PointerEventData& e) override { if (onEndDrag) onEndDrag(e); }
};

class Text;

// A one-line (or multi-line) text entry. Typed text arrives through Input's text
// events while the field has the selection; a press elsewhere ends the edit.
class InputField : public Selectable, public IPointerClickHandler, public ISelectHandler {
 public:
  enum class ContentType : uint8_t { Standard, IntegerNumber, DecimalNumber, Alphanumeric, Name };

  const std::string& text() const { return text_; }
  // Sets the text (filtered and cut to the limit like typed text) without focus.
  void setText(const std::string& utf8);
  int characterLimit = 0;  // in characters; 0 = none
  ContentType contentType = ContentType::Standard;
  bool multiLine = false;
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;
  // Paths below this object, resolved on first use (templates name them so).
  std::string textComponentPath, placeholderPath;
  UIEvent<const std::string&> onValueChanged;
  UIEvent<const std::string&> onEndEdit;

  bool isFocused() const { return focused_; }
  int caretPosition() const { return caret_; }  // in characters
  void setCaretPosition(int p);
  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(PointerEventData& e) override;
  void OnSelect() override {}
  void OnDeselect() override;
  void Update() override;
  void Start() override { Refresh(); }

 private:
  bool Accepts(uint32_t cp, size_t at) const;
  void Insert(std::string_view utf8);
  void Refresh();
  std::string text_;
  int caret_ = 0;
  bool focused_ = false;
};

}  // namespace tt
