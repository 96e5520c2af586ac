#pragma once
// The in-level HUD: turns presses, drags and releases on the board into aiming and
// dropping the current ball; shows the level, the targets, the score bar with its
// three star marks, the prop bar, the settings bar and the skip button. Its four
// bands slide out while a prop is in use and back afterwards.
#include <array>
#include <cstdint>
#include <vector>

#include "Frame/ui/ViewBase.h"
#include "Frame/ui/ViewCtrl.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "game/context/LevelContext.h"
#include "game/views/ViewKit.h"

namespace game {

class GameRunView : public ViewBase {
 public:
  enum class StartCount : int32_t { None = 0, One = 1, Second = 2, Three = 3 };
  static constexpr int _count = 3;
  static constexpr int kPropSlots = 4;
  static constexpr float stepTime = 0.5f;
  static constexpr float kBandSeconds = 0.5f;

  ~GameRunView() override;
  std::string _path() const override { return "GameRunView"; }
  tt::Transform* _root() const override;
  UIView _UIType() const override { return UIView::GameRunView; }
  void InitCommponent() override;

  // A release on the board is forwarded only while set.
  bool CanDrop = true;
  float lastPointerX = 0;  // screen x of the last pointer event on the board

  // Target slots.
  std::array<tt::Image*, _count> m_targetIcon{};
  std::array<tt::Image*, _count> m_targetBg{};
  std::array<tt::Text*, _count> m_targetNum{};
  std::array<tt::Image*, _count> m_targetFinish{};
  std::array<tt::Animator*, _count> atm{};
  std::array<tt::Transform*, _count> m_targetVfx{};
  std::array<tt::Vector3, _count> StartTargetWorldPos{};
  tt::Text* m_LevelText = nullptr;
  tt::Text* m_ScoreText = nullptr;
  views::RollingNumber m_Score;

  // Score bar.
  tt::Image* fillImg = nullptr;
  tt::Image* hightlightfillImg = nullptr;
  std::vector<tt::Image*> starFill;
  float progValue = 0, fillValue = 0;
  float playTime = 1;
  bool isPlay = false;
  int index = 0;
  StartCount m_StartCount = StartCount::None;
  tt::Tween fillTween_;
  tt::Tween comeTween_;  // the bands' slide-in, whose end calls back into this view

  // Prop bar (lock 4 is the energy sphere's).
  std::array<tt::Image*, kPropSlots + 1> propLockIcon{};
  std::array<tt::Button*, kPropSlots> propBtn{};
  std::array<tt::Image*, kPropSlots> propNumIcon{};
  std::array<tt::Text*, kPropSlots> propNum{};
  std::array<tt::Image*, kPropSlots> propAddIcon{};

  // Settings bar.
  tt::RectTransform* setBar = nullptr;
  tt::Vector3 setBarPos{};
  tt::Button* setBtn = nullptr;
  tt::Button* soundBtn = nullptr;
  tt::Button* quakeBtn = nullptr;
  tt::Button* exitBtn = nullptr;
  std::array<tt::Image*, 3> setBgs{};  // sound, vibration, exit backgrounds
  tt::Transform* soundEnableBg = nullptr;
  tt::Transform* soundEnableIcon = nullptr;
  tt::Transform* quakeEnableBg = nullptr;
  tt::Transform* quakeEnableIcon = nullptr;
  bool setclicked = true, soundclicked = true, quakeclicked = true;
  tt::Image* mask = nullptr;
  tt::Image* mask2 = nullptr;

  // Bands and their load positions.
  tt::RectTransform* baseland = nullptr;
  tt::RectTransform* progland = nullptr;
  tt::RectTransform* setbarland = nullptr;
  tt::RectTransform* targetland = nullptr;
  tt::Vector2 baselandPos{}, progressivePos{}, setbarPos{}, targetPos{};

  tt::Transform* m_EnergySphere = nullptr;
  tt::Button* skipBtn = nullptr;

  // ---- operations ----
  void SetBarInit();
  void SetBarOpen();
  void SetBarClose();
  void MaskClick();
  void SetSoundOverlay(bool on);
  void SetQuakeOverlay(bool on);
  void InitProgValue();
  void ProgressBar(float value);
  // One step of the fill: lights the stars it passes.
  void FillStep();
  void ProgressiveBarClear();
  void RefeshEliminateTarget(int index, int count);
  void UpdateCelebration(float ms);
  void AllLandInit();
  // Slides the bands in; on arrival the live HUD controller of this view is told.
  void AllLandCome();
  void AllLandLeave();
  void BaseLandAnimLeave();
  void ProgressiveLeave();
  void SetBarLeave();
  void TargetLandLeave();
  void BaseLand(std::function<void()> done);
  void MaskSecOpen();
  void MaskSecClose();
  void RecordTargetPositions();
  // A merge's points float up from `screen` (design pixels) and fade; `big` for
  // big merges and combos: larger and warmer.
  void ShowPoints(tt::Vector2 screen, int32_t points, bool big);

 private:
  struct PointsText {
    tt::RectTransform* node = nullptr;
    tt::Text* text = nullptr;
    tt::Text* shadow = nullptr;
  };
  static constexpr int kPointsTexts = 8;
  // The labels are made with the view, so showing one allocates nothing.
  void MakePointsTexts();
  PointsText& NextPoints();
  std::array<PointsText, kPointsTexts> m_Points{};
  int m_NextPoints = 0;

  void PunchSetButton();
  void SetBarButtonsHittable(bool on);
};

class GameRunViewCtrl : public ViewCtrl {
 public:
  enum class Guide : int32_t { None = 0, Start = 1, Down = 2, Up = 3, HaveFun = 4 };
  static constexpr float m_MoveScale = 0.02f;
  static constexpr float guideTime = 3000;

  // The aim, the drop, the energy sphere and the level it shows come through `context`.
  explicit GameRunViewCtrl(const LevelContext& context) : context_(context) {}

  UIView _UIType() const override { return UIView::GameRunView; }
  std::vector<uint16_t> msgIds() const override;
  void OpenFrom(const tt::Objects& data) override;
  void OpenSuccess() override;
  void CtrlUpdate(float milliseconds) override;
  void ProcessEvent(const MessageBody& msg) override;
  GameRunView* _View() const { return ViewAs<GameRunView>(); }

  bool MouseDown = false;
  float m_StartPosX = 0;
  bool isFirstClick = false;
  bool DoComeBack = false;
  bool FirstOpen = false;
  bool ComeBackOK = false;
  bool LimitOperation = false;
  bool AllReady() const { return ModelReady() && ComeBackOK; }
  Guide m_Guide = Guide::None;
  float timer = 0;

  // ---- called by the level's logic and the flow ----
  void SetCanDrop(bool on);
  void ProgressBar(float scale);
  void RefeshEliminateTarget(int index, int count);
  tt::Vector3 EliminateTargetPos(int index) const;
  void RefeshProp(int32_t id);
  void AllLandLeave();
  void AllLandCome();
  void BaseLandAnim();
  void BaseLandAnimLeave();
  void ProgressiveLeave();
  void SetBarLeave();
  void TargetLandLeave();
  void RefreshBtnState();
  void RefreshBtnVisible();
  void MaskClose();
  void MaskSecOpen();
  void MaskSecClose();
  void ProgressiveBarClear();
  void SkipBtnEnable(bool on);
  void EnergyLockEnable();
  void CheckCurrentLevel();
  // The points of a merge at `world`, floating up over the board.
  void ShowPoints(tt::Vector3 world, int32_t points, int32_t combo);
  tt::Transform* GetEnergy() const;
  void ShowHaveFun() { m_Guide = Guide::HaveFun; }

 private:
  void FillTargets();
  void PropLock();
  void RefreshPropNum(int slot);
  void PropClick(int slot);
  void OnMouseDown();
  void OnDrag();
  void OnMouseUp();
  void SetBtnDown();
  void SoundClick();
  void QuakeClick();
  void ExitClick();
  void BackKey();
  void SkipClick();
  void UpdateGuide(float ms);
  const LevelContext& context_;
  std::shared_ptr<int> fillToken_ = std::make_shared<int>(0);
};

namespace views {
// Prop slot table: item id, PropType value, shortage line.
struct PropSlot {
  int32_t itemId;
  int32_t propType;
  uint16_t msg;
  const char* shortage;
};
const std::array<PropSlot, 4>& PropSlots();
}  // namespace views

}  // namespace game
