#pragma once
// The names reports are filed under: the game (set by the main flow once it has
// started) and the game mode being played ("None" means no mode).
#include <string>

#include "Frame/app/StaticRef.h"

struct AppSetting {
  static inline StaticValue<std::string> MineGameName{std::string()};
  static inline StaticValue<std::string> mineGameModelName{std::string()};
};
