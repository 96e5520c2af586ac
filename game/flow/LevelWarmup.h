#pragma once
// What the Loading state readies before a level is in play, so that the level's
// frames neither read files nor parse: every template a level can instantiate
// (balls of each value with their trails and numbers, the helper ball, obstacles,
// specials, props, effects, banners), parsed once for the process; the materials
// they name; every sound.
namespace game {

void WarmLevelAssets();

}  // namespace game
