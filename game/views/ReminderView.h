#pragma once
// A short notice in the middle of the screen ("广告加载中", "Insufficient gold
// coins"): opened with [text], gone by itself after a second.
#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/ui/Graphic.h"

namespace game {

class ReminderView : public ViewBase {
 public:
  std::string _path() const override { return "ReminderView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::ReminderView; }
  void InitCommponent() override;
  tt::Text* text = nullptr;
};

class ReminderViewCtrl : public ViewCtrl {
 public:
  static constexpr float kShowMs = 1000;
  UIView _UIType() const override { return UIView::ReminderView; }
  std::vector<uint16_t> msgIds() const override { return {}; }
  void OpenFrom(const tt::Objects& data) override;
  void OpenSuccess() override;
  void CtrlUpdate(float ms) override;
  void ProcessEvent(const MessageBody&) override {}
  ReminderView* _View() const { return ViewAs<ReminderView>(); }
  const std::string& shownText() const { return text_; }

 private:
  std::string text_;
  float leftMs_ = 0;
};

}  // namespace game
