#pragma once
// The panels that frame a level: the pre-level goals panel, the goals banner that
// opens every level, the short banners during play, the level-complete banner, the
// offer of five more balls, and the win and fail panels.
#include <array>
#include <memory>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/anim/Animator.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/context/LevelContext.h"
#include "game/views/ViewKit.h"

// Three target slots: icon (with its home position), count, tick, frame.
struct TargetSlots {
  std::array<tt::RectTransform*, views::kTargetSlots> icon{}, count{}, tick{}, frame{};
  std::array<tt::Vector2, views::kTargetSlots> iconHome{}, countHome{}, tickHome{}, frameHome{};
  tt::Vector2 d{};
  void Remember();
  // Lays out for the level's targets and shows their icons and counts; a target
  // met (count 0) shows its tick instead of its count when `ticks` says so.
  void Fill(const game::IPanelLevel& level, const char* panel, bool ticks, bool alwaysTick = false);
};

// ---- banners ----
class LastTenBallView : public ViewBase {
 public:
  std::string _path() const override { return "LastTenBallView"; }
  tt::Transform* _root() const override { return CommonRoot::FirstUIRoot.get(); }
  UIView _UIType() const override { return UIView::LastTenBallView; }
  void InitCommponent() override { banner = dynamic_cast<tt::RectTransform*>(FindNode("LastTenBallView")); }
  tt::RectTransform* banner = nullptr;
};
class OneGoalView : public ViewBase {
 public:
  std::string _path() const override { return "OneGoalView"; }
  tt::Transform* _root() const override { return CommonRoot::FirstUIRoot.get(); }
  UIView _UIType() const override { return UIView::OneGoalView; }
  void InitCommponent() override { banner = dynamic_cast<tt::RectTransform*>(FindNode("OneGoalView")); }
  tt::RectTransform* banner = nullptr;
};
// Slides the banner in from the left, holds it, and out to the right; `done` closes.
void PlayBanner(tt::RectTransform* banner, std::function<void()> done);

class LastTenBallViewCtrl : public ViewCtrl {
 public:
  UIView _UIType() const override { return UIView::LastTenBallView; }
  std::vector<uint16_t> msgIds() const override { return {}; }
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody&) override {}
};
class OneGoalViewCtrl : public ViewCtrl {
 public:
  UIView _UIType() const override { return UIView::OneGoalView; }
  std::vector<uint16_t> msgIds() const override { return {}; }
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody&) override {}
};

// ---- level complete ----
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
  explicit LevelCompleteViewCtrl(const game::LevelContext& context) : context_(context) {}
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
  const game::LevelContext& context_;
};

// ---- goals banner ----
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
  explicit GoalsLandViewCtrl(const game::LevelContext& context) : context_(context) {}
  UIView _UIType() const override { return UIView::GoalsLandView; }
  std::vector<uint16_t> msgIds() const override { return {}; }
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody&) override {}
  GoalsLandView* _View() const { return ViewAs<GoalsLandView>(); }

 private:
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
  const game::LevelContext& context_;
};

// ---- pre-level goals panel ----
class GoalsView : public ViewBase {
 public:
  std::string _path() const override { return "GoalsView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::GoalsView; }
  void InitCommponent() override;
  struct Item {
    tt::Transform* enable = nullptr;  // "bg_enable"
    tt::Transform* ok = nullptr;      // "img_ok"
    tt::Transform* numRoot = nullptr;
    tt::Text* num = nullptr;
    tt::Transform* add = nullptr;
  };
  std::array<Item, 4> items;
  tt::Text* Title = nullptr;
  tt::Image* bg = nullptr;
  tt::Transform* Panel = nullptr;
  TargetSlots slots;
};
class GoalsViewCtrl : public ViewCtrl {
 public:
  explicit GoalsViewCtrl(const game::LevelContext& context) : context_(context) {}
  UIView _UIType() const override { return UIView::GoalsView; }
  std::vector<uint16_t> msgIds() const override;
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody& msg) override;
  GoalsView* _View() const { return ViewAs<GoalsView>(); }
  // After a purchase in the item shop.
  void RefrehItemNum(int32_t id);
  // true = the item is not taken (rocket, dynamite, bottle, star).
  bool Click1 = true, Click2 = true, Click3 = true, Click4 = true;
  bool& Taken(int slot);  // the flag of a slot (true = not taken)

 private:
  void ItemClick(int slot);
  void Close(bool toHearts);
  void Play();
  void ShowStock(int slot);
  bool closing_ = false;
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
  const game::LevelContext& context_;
};

// ---- five more balls ----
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
  explicit AddBallViewCtrl(const game::LevelContext& context) : context_(context) {}
  static constexpr int32_t kPrice = 150;
  static constexpr int32_t kSteps = 5;
  UIView _UIType() const override { return UIView::AddBallView; }
  std::vector<uint16_t> msgIds() const override { return {AddBallMes::CloseClick, AddBallMes::BuyClick}; }
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody& msg) override;
  AddBallView* _View() const { return ViewAs<AddBallView>(); }

 private:
  const game::LevelContext& context_;
};

// ---- win ----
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
  explicit WinViewCtrl(const game::LevelContext& context) : context_(context) {}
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
  const game::LevelContext& context_;
};

// ---- fail ----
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
  explicit FailViewCtrl(const game::LevelContext& context) : context_(context) {}
  UIView _UIType() const override { return UIView::FailView; }
  std::vector<uint16_t> msgIds() const override { return {FailMes::CloseClick, FailMes::RetryClick}; }
  void OpenSuccess() override;
  void ProcessEvent(const MessageBody& msg) override;
  FailView* _View() const { return ViewAs<FailView>(); }

 private:
  std::shared_ptr<int> token_ = std::make_shared<int>(0);
  const game::LevelContext& context_;
};
