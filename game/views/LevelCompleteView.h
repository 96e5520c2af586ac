#pragma once
// The level-complete banner: the stars won, for 3 s, then the leftover steps turn
// into bonus balls and the skip button shows when more than one is left.
#include <array>
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"
#include "game/context/LevelContext.h"

namespace game {

class LevelCompleteView : public ViewBase {
 public:
  std::string _path() const override { return "LevelCompleteView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::LevelCompleteView; }
  void InitCommponent() override;
  // Lights the first `count` star marks and shows the others unlit.
  void ShowStars(int32_t count);
  tt::Animator* animator = nullptr;
  std::array<tt::Image*, 3> stars{};
  int32_t starsShown = -1;
};
class LevelCompleteViewCtrl : public ViewCtrl {
 public:
  explicit LevelCompleteViewCtrl(const LevelContext& context) : context_(context) {}
  enum class AnimationState : int32_t { None = 0, Open = 1, Close = 2 };
  static constexpr float kShowMs = 3000;
  UIView _UIType() const override { return UIView::LevelCompleteView; }
  std::vector<uint16_t> msgIds() const override { return {}; }
  void OpenFrom(const tt::Objects& data) override;
  void OpenSuccess() override;
  void CtrlUpdate(float ms) override;
  void ProcessEvent(const MessageBody&) override {}
  AnimationState m_AnimationState = AnimationState::None;
  float timer = 0;

 private:
  const LevelContext& context_;
};

}  // namespace game
