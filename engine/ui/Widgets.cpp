/*
 * Turns pointer events and typed text into widget state, tints and listener calls. Selectable
 * keeps the pressed flag and its timestamps; ApplyTint colours the target graphic from them, and
 * PressVisualScale derives the drawing scale from them on demand, so no per-frame animation state
 * is stored. Button adds a click that is gated at the moment of the click. InputField filters text
 * through Insert and Accepts, pushes the result to its graphics through Refresh and then calls
 * listeners. Its caret counts characters while text_ holds UTF-8 bytes, so edits convert with
 * Utf8ByteOffset first.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"

namespace tt {

// ---- Selectable ----

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = gameObject()->GetComponent<Graphic>();
  ApplyTint();
}

void Selectable::setInteractable(bool on) {
  interactable_ = on;
  if (!on) pressed_ = false;
  ApplyTint();
}

// Walks from this object up to the root. A group that forbids interaction is tested before its
// ignoreParentGroups, so that flag shields from groups higher up but not from the group itself. A
// disabled group is skipped entirely, flag included.
bool Selectable::IsInteractable() const {
  if (!interactable_) return false;
  for (Transform* t = transform(); t; t = t->parent()) {
    auto* g = t->gameObject()->GetComponent<CanvasGroup>();
    if (!g || !g->enabled()) continue;
    if (!g->interactable) return false;
    if (g->ignoreParentGroups) break;
  }
  return true;
}

void Selectable::ApplyTint() {
  if (!targetGraphic && gameObject()) targetGraphic = gameObject()->GetComponent<Graphic>();  // added after us
  Graphic* g = targetGraphic.get();
  if (!g) return;
  g->setTint(!IsInteractable() ? disabledColor : pressed_ ? pressedColor : normalColor);
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  pressedAt_ = Time::unscaledTime();
  releasedAt_ = -1;
  ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData&) {
  if (pressed_) {
    const float now = Time::unscaledTime();
    // Must run while pressed_ is still true: it samples the press curve, so a quick tap springs
    // back from the depth it really reached instead of jumping to pressScale first.
    depth_ = PressVisualScale(now);
    releasedAt_ = now;
  }
  pressed_ = false;
  ApplyTint();
}

// Drops a press without a spring, so a widget that is enabled again starts at full size.
void Selectable::OnDisable() {
  pressed_ = false;
  releasedAt_ = -1;
  ApplyTint();
}

float Selectable::PressVisualScale(float now) const {
  constexpr float kDownSeconds = 0.07f, kSpringSeconds = 0.45f;
  if (pressed_) {
    const float k = Mathf::Clamp01((now - pressedAt_) / kDownSeconds);
    // With pressScale 0.92, halfway through (0.035 s) k is 0.5 and the scale is 1 - 0.08 * 0.75 =
    // 0.94.
    return 1 - (1 - pressScale) * k * (2 - k);  // ease out
  }
  const float t = now - releasedAt_;
  if (releasedAt_ < 0 || t >= kSpringSeconds || t < 0) return 1;
  // A damped spring from the released depth: one small overshoot, then rest.
  return 1 - (1 - depth_) * std::exp(-t / 0.09f) * std::cos(t * 24.0f);
}

// ---- Button ----

void Button::OnPointerClick(PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  ++clicks_;
  // Stays last: a listener may destroy this button, so no member may be touched after it.
  onClick.Invoke();
}

// ---- InputField ----

bool InputField::Accepts(uint32_t cp, size_t at) const {
  if (cp < 0x20 || cp == 0x7F) return multiLine && cp == '\n';  // no control characters
  switch (contentType) {
    case ContentType::Standard:
    case ContentType::Name:
      return true;
    case ContentType::IntegerNumber:
      // A minus is accepted only with the caret at the start and no minus already there.
      return (cp >= '0' && cp <= '9') || (cp == '-' && at == 0 && (text_.empty() || text_[0] != '-'));
    case ContentType::DecimalNumber:
      return (cp >= '0' && cp <= '9') || (cp == '-' && at == 0) || (cp == '.' && text_.find('.') == std::string::npos);
    case ContentType::Alphanumeric:
      return (cp >= '0' && cp <= '9') || (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z');
  }
  return false;
}

void InputField::Insert(std::string_view utf8) {
  bool changed = false;
  for (size_t i = 0; i < utf8.size();) {
    size_t start = i;
    uint32_t cp = Utf8Next(utf8, i);
    // U+FFFD also marks a decoding failure, so the source bytes are compared to keep a character
    // that was really typed as U+FFFD.
    if (cp == 0xFFFD && utf8.substr(start, i - start) != "\xEF\xBF\xBD") continue;  // malformed bytes
    if (characterLimit > 0 && static_cast<int>(Utf8Length(text_)) >= characterLimit) break;
    if (!Accepts(cp, static_cast<size_t>(caret_))) continue;
    size_t at = Utf8ByteOffset(text_, caret_);
    text_.insert(at, utf8.substr(start, i - start));
    ++caret_;
    changed = true;
  }
  if (changed) {
    Refresh();
    onValueChanged.Invoke(text_);
  }
}

void InputField::setText(const std::string& utf8) {
  std::string old = text_;
  text_.clear();
  caret_ = 0;
  Insert(utf8);
  caret_ = static_cast<int>(Utf8Length(text_));
  Refresh();
  // Insert has already reported a non-empty result, even one equal to the old text. This covers
  // the remaining case, where the field went from filled to empty.
  if (old != text_ && text_.empty()) onValueChanged.Invoke(text_);
}

void InputField::setCaretPosition(int p) { caret_ = std::clamp(p, 0, static_cast<int>(Utf8Length(text_))); }

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  focused_ = true;
  caret_ = static_cast<int>(Utf8Length(text_));
  if (EventSystem::Get().currentSelectedGameObject() != gameObject()) EventSystem::Get().SetSelectedGameObject(gameObject());
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the listeners run, so a listener that ends the edit again returns early instead
  // of firing onEndEdit twice.
  focused_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }
void InputField::OnDeselect() { DeactivateInputField(); }

void InputField::Refresh() {
  if (!textComponent && !textComponentPath.empty())
    if (Transform* t = transform()->Find(textComponentPath)) textComponent = t->gameObject()->GetComponent<Text>();
  if (!placeholder && !placeholderPath.empty())
    if (Transform* t = transform()->Find(placeholderPath)) placeholder = t->gameObject()->GetComponent<Graphic>();
  if (Text* t = textComponent.get()) t->setText(text_);
  if (Graphic* p = placeholder.get()) p->setEnabled(text_.empty());
}

void InputField::Update() {
  if (!focused_) return;
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  const std::string& typed = Input::inputString();
  if (!typed.empty()) Insert(typed);
  int len = static_cast<int>(Utf8Length(text_));
  bool changed = false;
  if (Input::GetKeyDown(KeyCode::Backspace) && caret_ > 0) {
    size_t a = Utf8ByteOffset(text_, caret_ - 1), b = Utf8ByteOffset(text_, caret_);
    text_.erase(a, b - a);
    --caret_;
    changed = true;
  }
  if (Input::GetKeyDown(KeyCode::Delete) && caret_ < len) {
    size_t a = Utf8ByteOffset(text_, caret_), b = Utf8ByteOffset(text_, caret_ + 1);
    text_.erase(a, b - a);
    changed = true;
  }
  if (Input::GetKeyDown(KeyCode::Left)) caret_ = std::max(0, caret_ - 1);
  if (Input::GetKeyDown(KeyCode::Right)) caret_ = std::min(static_cast<int>(Utf8Length(text_)), caret_ + 1);
  if (Input::GetKeyDown(KeyCode::Home)) caret_ = 0;
  if (Input::GetKeyDown(KeyCode::End)) caret_ = static_cast<int>(Utf8Length(text_));
  if (changed) {
    Refresh();
    onValueChanged.Invoke(text_);
  }
  if (Input::GetKeyDown(KeyCode::Return) && !multiLine) EventSystem::Get().SetSelectedGameObject(nullptr);
}

}  // namespace tt
