#pragma once
// The tutorial panels: the hand that shows the first drag and drop in level 1, and
// the guide panel that introduces the rocket, the star and the bottle the first
// time a level features them, and for the energy meter first lets the player
// unlock it and then explains it.
#include <array>
#include <string>
#include <string_view>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"
#include "game/context/LevelContext.h"

namespace game {

class GuideView : public ViewBase {
 public:
  static constexpr int kDemonstrations = 4;
  std::string _path() const override { return "GuideView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::GuideView; }
  void InitCommponent() override;

  tt::RectTransform* message = nullptr;  // the card
  tt::Text* title = nullptr;
  tt::Text* itemInfo = nullptr;
  tt::Button* continueBtn = nullptr;
  std::array<tt::Transform*, kDemonstrations> demonstrations{};
  int demonstration = 0;  // the one the card shows
  tt::Image* mask = nullptr;
  tt::Transform* unlockEnergy = nullptr;
  tt::Button* unlockBtn = nullptr;
};

class GuideViewCtrl : public ViewCtrl {
 public:
  static constexpr float kExplainAfter = 2000;  // ms from the unlock press to the explanation
  explicit GuideViewCtrl(const LevelContext& context) : context_(context) {}
  UIView _UIType() const override { return UIView::GuideView; }
  std::vector<uint16_t> msgIds() const override { return {GuideMes::ContinueClick, GuideMes::UnlockClick}; }
  void OpenSuccess() override;
  void CtrlUpdate(float ms) override;
  void ProcessEvent(const MessageBody& msg) override;
  GuideView* _View() const { return ViewAs<GuideView>(); }

  bool isClick = false;
  float time = 0;

 private:
  void ShowUnlock();
  void Message(std::string_view title, std::string_view text, int demonstration);
  void Unlock();
  void Continue();
  const LevelContext& context_;
};

class FingerGuideView : public ViewBase {
 public:
  std::string _path() const override { return "FingerGuideView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::FingerGuideView; }
  void InitCommponent() override;
  tt::Animator* hand = nullptr;
};

class FingerGuideViewCtrl : public ViewCtrl {
 public:
  UIView _UIType() const override { return UIView::FingerGuideView; }
  std::vector<uint16_t> msgIds() const override { return {}; }
  void ProcessEvent(const MessageBody&) override {}
  void OpenSuccess() override;
};

}  // namespace game
