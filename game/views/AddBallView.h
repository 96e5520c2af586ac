#pragma once
// The offer of five more balls for 150 gold, once per level; closing it fails the
// level.
#include <functional>
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "game/context/LevelContext.h"

namespace game {

class AddBallView : public ViewBase {
 public:
  std::string _path() const override { return "AddBallView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::AddBallView; }
  void InitCommponent() override;
  void PlayClose(std::function<void()> done);
  void ShowNoGold();
  tt::Transform* panel = nullptr;
  tt::Text* noGold = nullptr;
  tt::Image* mask = nullptr;
  tt::Button* buyBtn = nullptr;
  bool paid = false;  // the offer was bought: the buy button is done for this open
};
class AddBallViewCtrl : public ViewCtrl {
 public:
  explicit AddBallViewCtrl(const LevelContext& context) : context_(context) {}
  static constexpr int32_t kPrice = 150;
  static constexpr int32_t kSteps = 5;
  UIView _UIType() const override { return UIView::AddBallView; }
  std::vector<uint16_t> msgIds() const override { return {AddBallMes::CloseClick, AddBallMes::BuyClick}; }
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody& msg) override;
  AddBallView* _View() const { return ViewAs<AddBallView>(); }

 private:
  const LevelContext& context_;
};

}  // namespace game
