/*
 * Pairs a view that only looks up its banner with a controller that listens to no messages, so
 * opening is the one event it reacts to.
 */
#pragma once
// The banner that says ten balls are left, slid in and out once.
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/ui/RectTransform.h"
#include "game/views/ViewKit.h"

namespace game {

class LastTenBallView : public ViewBase {
 public:
  std::string _path() const override { return "LastTenBallView"; }
  tt::Transform* _root() const override { return CommonRoot::FirstUIRoot.get(); }
  UIView _UIType() const override { return UIView::LastTenBallView; }
  // Stays null when the node is missing or is not a RectTransform.
  void InitCommponent() override { banner = dynamic_cast<tt::RectTransform*>(FindNode("LastTenBallView")); }
  tt::RectTransform* banner = nullptr;
};
class LastTenBallViewCtrl : public ViewCtrl {
 public:
  UIView _UIType() const override { return UIView::LastTenBallView; }
  std::vector<uint16_t> msgIds() const override { return {}; }
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody&) override {}
};

}  // namespace game
