#pragma once
// The panels' side of the level context: what the level's rules, balls, obstacles
// and hearts ask of the HUD and the panels, answered by the live controllers. A
// call while the controller does not exist does nothing (a HUD not opened yet has
// no slots, no drop switch and no bands); the slot positions then answer a point
// above the board.
#include "game/context/LevelContext.h"

namespace game {

namespace views {

// Stateless; the same links serve every level of the process.
PanelLinks Panels();

}  // namespace views

}  // namespace game
