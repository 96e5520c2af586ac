#pragma once
// View ids. Each names its view class (the enumerator name) and, by convention, its
// controller class (name + "Ctrl").
#include <cstdint>
#include <string_view>

enum class UIView : int32_t {
  None = 0,
  MainView = 1,
  LevelView = 2,
  GameRunView = 3,
  AccountView = 4,
  ReadyView = 5,
  MoveView = 6,
  GMView = 7,
  ShopView = 8,
  RewardView = 9,
  TipsView = 10,
  WinView = 11,
  FailView = 12,
  PropView = 13,
  GoalsView = 14,
  BuildView = 15,
  BuyItemView = 16,
  BuyPropView = 17,
  HeartView = 18,
  AddBallView = 19,
  BuyGoldView = 20,
  SetView = 21,
  QuitView = 22,
  GoalsLandView = 23,
  LevelCompleteView = 24,
  LastTenBallView = 25,
  OneGoalView = 26,
  VideoView = 27,
  GuideView = 28,
  FingerGuideView = 29,
  BoxBarView = 30,
  ReminderView = 31,
  QuitAppView = 32,
  // The developer tools' log viewer and frame-rate overlay.
  LogView = 33,
  FPSView = 34,
};

// The enumerator name ("GameRunView"); "" for a value outside the enum.
std::string_view UIViewName(UIView id);
