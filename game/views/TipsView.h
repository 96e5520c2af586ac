#pragma once
// The piggy bank: every won level banks 100 gold (at most 1000); watching a
// rewarded video breaks it open and pays the banked gold.
#include <string>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"
#include "game/context/LevelContext.h"

namespace game {

class TipsView : public ViewBase {
 public:
  std::string _path() const override { return "TipsView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::TipsView; }
  void InitCommponent() override;
  tt::Transform* panel = nullptr;
  tt::Image* mask = nullptr;
  tt::Text* title = nullptr;
  tt::Text* badge = nullptr;
  tt::Text* message = nullptr;
  tt::Text* amount = nullptr;
  tt::Animator* pig = nullptr;
};

class TipsViewCtrl : public ViewCtrl {
 public:
  static constexpr int32_t kBuySound = 30035;
  static constexpr const char* kPlace = "Pig";
  static constexpr const char* kNoGoldText = "Insufficient gold coins";

  explicit TipsViewCtrl(const LevelContext& context) : context_(context) {}
  UIView _UIType() const override { return UIView::TipsView; }
  std::vector<uint16_t> msgIds() const override { return {TipsMes::BuyClick, TipsMes::CloseClick}; }
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody& msg) override;
  TipsView* _View() const { return ViewAs<TipsView>(); }
  // Title, badge, message, amount and the full pig from the bank as it is now.
  void RefreshTexts();

 private:
  const LevelContext& context_;
};

}  // namespace game
