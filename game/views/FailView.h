/*
 * Declares the fail panel's view, which keeps pointers to the nodes it found, and its controller,
 * which answers the two button messages and reads the level through a context it does not own.
 */
#pragma once
// The fail panel: the targets as they stood; retry or back to the town.
#include <memory>
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/ui/Graphic.h"
#include "game/context/LevelContext.h"
#include "game/views/TargetSlots.h"

namespace game {

class FailView : public ViewBase {
 public:
  std::string _path() const override { return "FailView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::FailView; }
  void InitCommponent() override;
  tt::Transform* panel = nullptr;
  tt::Image* mask = nullptr;
  tt::Text* Title = nullptr;
  TargetSlots slots;
};
class FailViewCtrl : public ViewCtrl {
 public:
  explicit FailViewCtrl(const LevelContext& context) : context_(context) {}
  UIView _UIType() const override { return UIView::FailView; }
  // The same two ids that ProcessEvent turns into an index; a new button needs an entry in both.
  std::vector<uint16_t> msgIds() const override { return {FailMes::CloseClick, FailMes::RetryClick}; }
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody& msg) override;
  FailView* _View() const { return ViewAs<FailView>(); }

 private:
  // Icon callbacks hold this weakly, so it expires when the controller is destroyed or OpenSuccess
  // replaces it.
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
  // A reference, so the context must outlive the controller.
  const LevelContext& context_;
};

}  // namespace game
