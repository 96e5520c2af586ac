#pragma once
// The town's panels: the build panel (confirm the building being placed), the star
// chest bar (the level's stars fly into it, it fills to 20) and the reward panel
// (opening a full chest: 20 stars for one gold and one item reward).
#include <array>
#include <memory>
#include <vector>

#include "Frame/app/CommonRoot.h"
#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "game/context/LevelContext.h"
#include "game/views/ChestRewards.h"

namespace game {

// ================================ build panel ================================

class BuildView : public ViewBase {
 public:
  std::string _path() const override { return "BuildView"; }
  tt::Transform* _root() const override { return CommonRoot::FirstUIRoot.get(); }
  UIView _UIType() const override { return UIView::BuildView; }
  void InitCommponent() override;

  tt::Button* build = nullptr;
  tt::Image* helpView = nullptr;
  tt::Image* arrow = nullptr;
  tt::RectTransform* land = nullptr;
  tt::Vector2 landPos{};
};

class BuildViewCtrl : public ViewCtrl {
 public:
  static constexpr float kBandSeconds = 0.5f;
  static constexpr tt::Vector2 kBandOut{0, -150};
  static constexpr int32_t kOpenSound = 30078;
  explicit BuildViewCtrl(const LevelContext& context) : context_(context) {}
  UIView _UIType() const override { return UIView::BuildView; }
  std::vector<uint16_t> msgIds() const override { return {BuildMes::Build}; }
  void OpenSuccess() override;
  void CtrlUpdate(float ms) override;
  void ProcessEvent(const MessageBody& msg) override;
  BuildView* _View() const { return ViewAs<BuildView>(); }

 private:
  const LevelContext& context_;
};

// ================================ star chest bar ================================

class BoxBarView : public ViewBase {
 public:
  static constexpr int kStars = 3;
  std::string _path() const override { return "BoxBarView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::BoxBarView; }
  void InitCommponent() override;

  // Shows n of 20 stars; `settlement`: the chest buttons stay off while stars arrive.
  void ShowProgress(int32_t n, bool settlement);
  void Reset();
  // Star i's flight from below the panel into the chest; `arrived` runs when it lands.
  void AnimateStar(int i, std::function<void()> arrived);

  tt::Animator* animator = nullptr;
  tt::RectTransform* box = nullptr;
  tt::Button* boxButton = nullptr;
  tt::Button* barButton = nullptr;
  tt::Image* guideMask = nullptr;
  tt::Image* getStar = nullptr;  // the flash when a star lands
  tt::Transform* trail = nullptr;
  tt::Image* fill = nullptr;
  tt::Text* progress = nullptr;
  tt::Transform* fullInfo = nullptr;
  tt::Transform* targetPos = nullptr;
  tt::RectTransform* starRoot = nullptr;
  std::array<tt::RectTransform*, kStars> stars{};
  std::array<tt::RectTransform*, kStars> sweeps{};
  tt::Image* arrow = nullptr;
  tt::Vector2 boxPos{};
  tt::Vector2 starInitPos{0, -1500};
};

class BoxBarViewCtrl : public ViewCtrl {
 public:
  enum class StarState { None = 0, First = 1, Second = 2, Third = 3, Fouth = 4, Over = 5 };
  static constexpr float timeMax = 250;
  static constexpr float kEndWait = 3250;
  static constexpr float kOverWait = 750;
  static constexpr float kAwayX = 500;
  static constexpr int32_t kOpenSound = 30039;
  static constexpr int32_t kGuideBoxFull = 90009;  // PropInfo.GuideId_BoxFull
  explicit BoxBarViewCtrl(const LevelContext& context) : context_(context) {}
  UIView _UIType() const override { return UIView::BoxBarView; }
  std::vector<uint16_t> msgIds() const override { return {BoxBarMes::BoxClick}; }
  void OpenFrom(const tt::Objects& data) override;
  void OpenSuccess() override;
  void CtrlUpdate(float ms) override;
  void ProcessEvent(const MessageBody& msg) override;
  BoxBarView* _View() const { return ViewAs<BoxBarView>(); }

  // The main screen slides the chest out (true) or home (false) around its goals panel.
  void BoxMove(bool away);
  // The main screen's gift flight ended: the star sequence is over.
  void SetOver();
  void BoxMaskVisible(bool on);
  void RefreshBoxProgressive();

  bool Settlement = false;
  bool starPlay = false;
  StarState m_starState = StarState::None;
  int32_t m_starCount = 0;
  float time_ = 0, overTimer = 0;

 private:
  void CheckBoxState();
  const LevelContext& context_;
};

// ================================ reward panel ================================

class RewardView : public ViewBase {
 public:
  static constexpr int kItems = 2;
  std::string _path() const override { return "RewardView"; }
  tt::Transform* _root() const override { return CommonRoot::TripleUIRoot.get(); }
  UIView _UIType() const override { return UIView::RewardView; }
  void InitCommponent() override;
  void Reset();
  // Item k flies from the chest to its place; `landed` runs when it arrives.
  void Reveal(int k, std::function<void()> landed);

  tt::Button* open = nullptr;
  tt::Button* get = nullptr;
  tt::Animator* chestAnim = nullptr;
  tt::RectTransform* chest = nullptr;
  std::array<tt::Transform*, 2> chestFx{};
  std::array<tt::RectTransform*, kItems> items{};
  std::array<tt::Transform*, kItems> itemFx{};
  std::array<tt::Text*, kItems> names{};
  std::array<tt::Image*, kItems> icons{};
  std::array<tt::Text*, kItems> counts{};
  std::array<tt::Vector2, kItems> homes{};
};

class RewardViewCtrl : public ViewCtrl {
 public:
  static constexpr float timeMax1 = 170, timeMax2 = 1270, timeMax3 = 2500;
  static constexpr int32_t kChestSound = 30039, kLandSound = 30041, kReadySound = 30040;
  explicit RewardViewCtrl(const LevelContext& context) : context_(context) {}
  UIView _UIType() const override { return UIView::RewardView; }
  std::vector<uint16_t> msgIds() const override {
    return {RewardMes::openClick, RewardMes::getClick, RewardMes::RestartClick};
  }
  void OpenSuccess() override;
  void CtrlUpdate(float ms) override;
  void ProcessEvent(const MessageBody& msg) override;
  RewardView* _View() const { return ViewAs<RewardView>(); }

  // The chest row this opening uses (RowFor with the reward counter).
  int32_t randomNum = 0;
  float timer = 0;
  bool isClick = false;
  int32_t m_BoxState = 0;
  // What this opening gave, in the table's order.
  std::vector<chest::Award> given;

 private:
  void Open();
  void Get();
  void GiveRow();
  const LevelContext& context_;
  bool hasRow_ = false, opened_ = false, got_ = false;
};

}  // namespace game
