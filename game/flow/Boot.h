#pragma once

namespace game {

// Builds the start scene and lets its root component boot the game.
void BootGame();

}  // namespace game
