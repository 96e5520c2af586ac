#pragma once
// The real-name panel of the main screen ("RealNameObj"): a name, an identity
// number and a submit button over a veil that keeps touches from the screen and
// the town behind it. While an attempt waits for its answer the button greys out
// and reads "验证中…". The floating tips of the check are the main screen's toasts
// (TipToasts), raised above the panel while it shows.
#include <string>

#include "engine/scene/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

class ViewBase;

namespace game {

class RealNameView {
 public:
  static constexpr const char* kChecking = "验证中…";
  static constexpr int kNameLimit = 20;
  static constexpr int kNumberLimit = 18;

  // Finds the nodes below `view`'s root and wires the button, which posts
  // MainMes::RealName with the two texts.
  void Bind(ViewBase& view);
  void SetShown(bool on);
  bool Shown() const;
  // Greys the button and the fields while an attempt is in progress.
  void SetChecking(bool on);
  bool Checking() const { return checking_; }
  // After acceptance: the typed texts go, the panel hides.
  void ClearAndHide();
  // Where the main screen's tips rise from: above the panel while it shows.
  void PlaceTips();

 private:
  tt::Ref<tt::GameObject> root_;
  tt::Ref<tt::InputField> name_, number_;
  tt::Ref<tt::Button> submit_;
  tt::Ref<tt::Image> submitImage_;
  tt::Ref<tt::Text> submitLabel_;
  tt::Ref<tt::RectTransform> tips_;
  tt::Vector2 tipsHome_{};
  std::string submitText_, submitSprite_;
  bool checking_ = false;
};

}  // namespace game
