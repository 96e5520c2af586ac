#include "game/views/ReminderView.h"

#include "Frame/ui/UIManager.h"
#include "game/views/ViewKit.h"

namespace game {

void ReminderView::InitCommponent() { text = Find<tt::Text>("BG/Text"); }

void ReminderViewCtrl::OpenFrom(const tt::Objects& data) {
  // A second notice while one shows replaces its text and starts its second again.
  text_ = tt::BoxString(data, 0);
  leftMs_ = kShowMs;
  NeedUpdate = true;
  if (ReminderView* v = _View(); v && ModelReady()) views::SetText(v->text, text_);
  ViewCtrl::OpenFrom(data);
}

void ReminderViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  NeedUpdate = true;
  if (ReminderView* v = _View()) views::SetText(v->text, text_);
}

void ReminderViewCtrl::CtrlUpdate(float ms) {
  views::BringToFront(View.get());
  leftMs_ -= ms;
  if (leftMs_ <= 0) UIManager<ReminderViewCtrl>::DisposeFrom();
}

}  // namespace game
