/*
 * Turns a view id into its enumerator name by using the id's value as an index into a fixed table.
 */
#include "Frame/ui/UIView.h"

#include <array>

namespace {
// Entries must follow the enumerator values, 0 to 34. A missing last entry would still compile and
// leave an empty name.
constexpr std::array<std::string_view, 35> kNames = {
    "None",          "MainView",        "LevelView",         "GameRunView",     "AccountView",   "ReadyView",
    "MoveView",      "GMView",          "ShopView",          "RewardView",      "TipsView",      "WinView",
    "FailView",      "PropView",        "GoalsView",         "BuildView",       "BuyItemView",   "BuyPropView",
    "HeartView",     "AddBallView",     "BuyGoldView",       "SetView",         "QuitView",      "GoalsLandView",
    "LevelCompleteView", "LastTenBallView", "OneGoalView",   "VideoView",       "GuideView",     "FingerGuideView",
    "BoxBarView",    "ReminderView",    "QuitAppView",     "LogView",       "FPSView"};
}  // namespace

std::string_view UIViewName(UIView id) {
  auto i = static_cast<int32_t>(id);
  return i >= 0 && i < static_cast<int32_t>(kNames.size()) ? kNames[i] : std::string_view{};
}
