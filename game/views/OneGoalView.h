/*
 * Pairs a view that only looks up its banner with a controller that ignores messages, so the
 * panel's behaviour hangs on OpenSuccess.
 */
#pragma once
// The banner that says one target is left, slid in and out once.
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/ui/RectTransform.h"
#include "game/views/ViewKit.h"

namespace game {

class OneGoalView : public ViewBase {
 public:
  std::string _path() const override { return "OneGoalView"; }
  tt::Transform* _root() const override { return CommonRoot::FirstUIRoot.get(); }
  UIView _UIType() const override { return UIView::OneGoalView; }
  // The node carries the same name as the view's path; if it is missing or has no RectTransform
  // type, the cast leaves banner null.
  void InitCommponent() override { banner = dynamic_cast<tt::RectTransform*>(FindNode("OneGoalView")); }
  tt::RectTransform* banner = nullptr;
};
class OneGoalViewCtrl : public ViewCtrl {
 public:
  UIView _UIType() const override { return UIView::OneGoalView; }
  std::vector<uint16_t> msgIds() const override { return {}; }
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody&) override {}
};

}  // namespace game
