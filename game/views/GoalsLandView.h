#pragma once
// The goals banner that opens every level: the title and the targets grow in,
// hold, and shrink away; then the HUD slides in and the balls are dealt.
#include <memory>
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/ui/Graphic.h"
#include "game/context/LevelContext.h"
#include "game/views/TargetSlots.h"

namespace game {

class GoalsLandView : public ViewBase {
 public:
  std::string _path() const override { return "GoalsLandView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::GoalsLandView; }
  void InitCommponent() override;
  tt::RectTransform* Land = nullptr;
  tt::Image* LandImg = nullptr;
  tt::Text* Title = nullptr;
  tt::Transform* Panel = nullptr;
  tt::Image* blur = nullptr;
  TargetSlots slots;
};
class GoalsLandViewCtrl : public ViewCtrl {
 public:
  explicit GoalsLandViewCtrl(const LevelContext& context) : context_(context) {}
  UIView _UIType() const override { return UIView::GoalsLandView; }
  std::vector<uint16_t> msgIds() const override { return {}; }
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody&) override {}
  GoalsLandView* _View() const { return ViewAs<GoalsLandView>(); }

 private:
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
  const LevelContext& context_;
};

}  // namespace game
