#pragma once
// The gold panel: nothing opens it and nothing is sold on it; its button only
// closes it.
#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"

namespace game {

class BuyGoldView : public ViewBase {
 public:
  std::string _path() const override { return "BuyGoldView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::BuyGoldView; }
  void InitCommponent() override;
};

class BuyGoldViewCtrl : public ViewCtrl {
 public:
  UIView _UIType() const override { return UIView::BuyGoldView; }
  std::vector<uint16_t> msgIds() const override { return {BuyGoldMes::BuyClick}; }
  void ProcessEvent(const MessageBody& msg) override;
};

}  // namespace game
