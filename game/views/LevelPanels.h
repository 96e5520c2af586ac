#pragma once
// The panels that open while a level is played (the banners for one target and
// ten balls left, the quit panel and the prop shop from the HUD), built closed
// while the level loads: their first opening in play shows what is built, as
// every later one does, and allocates nothing.
namespace game {

namespace views {

// Builds each panel not built yet; the rest are left as they stand. Called by the
// Loading state; the instances arrive hidden on a following frame.
void ReadyLevelPanels();

}  // namespace views

}  // namespace game
