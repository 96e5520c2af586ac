#pragma once
// Short tip toasts on the main screen: each rises from the toasts' origin for a
// second and hides; toasts posted together rise together. The newest tip is
// always the template toast ("TipsParent/TipsBg"); a tip still rising when the
// next one comes goes on rising in a copy, and copies are recycled. Any part of
// the game shows one with views::ShowTip (message 24 to the main screen).
#include <string>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace game {

class TipToasts {
 public:
  static constexpr float kRise = 300;  // design pixels
  static constexpr float kRiseSeconds = 1;

  // `parent` holds the toasts ("TipsParent"); `tmpl` is the toast ("TipsBg").
  void Bind(tt::RectTransform* parent, tt::RectTransform* tmpl);
  void Show(const std::string& text);
  // Toasts on screen now.
  int showing() const;

 private:
  struct Toast {
    tt::Ref<tt::RectTransform> rt;
    tt::Ref<tt::Text> text;
  };
  Toast TakeCopy();
  // Moves `t` from where it is to the top of the rise, in the time left of it.
  void Rise(const Toast& t, bool recycle);

  tt::Ref<tt::RectTransform> parent_;
  Toast newest_;
  std::vector<Toast> m_tipsItemPool;  // copies, hidden
  std::vector<Toast> copies_;
};

namespace views {
// Posts `text` as a tip toast of the main screen (nothing shows while it is closed).
void ShowTip(const std::string& text);
}  // namespace views

}  // namespace game
