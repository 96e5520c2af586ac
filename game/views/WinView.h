/*
 * Declares the win panel as a view and a controller that work as a pair. The view holds pointers
 * to its scene parts, all null until they are filled in, and is created under the shared
 * TripleUIRoot. The controller reaches them through _View(), a typed access to its current view,
 * so it can touch them only once that view exists. It runs by frame in CtrlUpdate and by message
 * in ProcessEvent, where GoBuildView is the one message it subscribes to.
 */
#pragma once
// The win panel: the stars one by one, the score, the piggy bank; continue goes
// back to the town.
#include <array>
#include <memory>
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"
#include "game/context/LevelContext.h"
#include "game/views/TargetSlots.h"
#include "game/views/ViewKit.h"

namespace game {

class WinView : public ViewBase {
 public:
  std::string _path() const override { return "WinView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::WinView; }
  void InitCommponent() override;
  tt::Transform* Bg = nullptr;
  tt::Text* Title = nullptr;
  tt::Image* dimmer = nullptr;
  std::array<tt::Transform*, 3> stars{};
  tt::Text* pigFull = nullptr;
  tt::Text* pigNum = nullptr;
  tt::Animator* pig = nullptr;
  tt::Text* score = nullptr;
  views::RollingNumber scoreRoll;  // counts up to the level's score while open
  TargetSlots slots;
};
class WinViewCtrl : public ViewCtrl {
 public:
  // Stores a reference, not a copy, so the context must outlive this controller.
  explicit WinViewCtrl(const LevelContext& context) : context_(context) {}
  static constexpr float Times = 300;
  UIView _UIType() const override { return UIView::WinView; }
  std::vector<uint16_t> msgIds() const override { return {WinMes::GoBuildView}; }
  void OpenSuccess() override;
  void CtrlUpdate(float ms) override;
  void ProcessEvent(const MessageBody& msg) override;
  WinView* _View() const { return ViewAs<WinView>(); }
  int32_t m_starCount = 0;
  int32_t m_BoxState = 0;
  bool IsPlayOver = false;
  float timer = 0;

 private:
  void ShowStar(int k);
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
  const LevelContext& context_;
};

}  // namespace game
