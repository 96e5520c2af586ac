#pragma once
namespace game {
// Registers every view class of the game with the name-keyed view factory; the app
// calls it once at start (static libraries drop unreferenced registrations).
void LinkViews();
}  // namespace game
