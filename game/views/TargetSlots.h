#pragma once
// The target slots of the goal panels: where the icons, counts, ticks and frames
// stand in the template, and their layout for a level's targets.
#include <array>

#include "engine/ui/RectTransform.h"
#include "game/context/LevelContext.h"
#include "game/views/ViewKit.h"

namespace game {

// Three target slots: icon (with its home position), count, tick, frame.
struct TargetSlots {
  std::array<tt::RectTransform*, views::kTargetSlots> icon{}, count{}, tick{}, frame{};
  std::array<tt::Vector2, views::kTargetSlots> iconHome{}, countHome{}, tickHome{}, frameHome{};
  tt::Vector2 d{};
  void Remember();
  // Lays out for the level's targets and shows their icons and counts; a target
  // met (count 0) shows its tick instead of its count when `ticks` says so.
  void Fill(const IPanelLevel& level, const char* panel, bool ticks, bool alwaysTick = false);
};

}  // namespace game
