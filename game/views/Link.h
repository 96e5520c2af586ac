#pragma once
#include "game/context/LevelContext.h"

namespace game {
// Registers every view class of the game with the name-keyed view factory; the app
// calls it once at start (static libraries drop unreferenced registrations).
void LinkViews();
// Every controller that reaches the game's modules is made with `context`, which
// must outlive the controllers (the hub's, filled when the hub is built).
void BindPanels(const LevelContext& context);
}  // namespace game
