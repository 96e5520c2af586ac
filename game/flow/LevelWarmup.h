#pragma once
// What the Loading state readies before a level is in play, so that the level's
// frames neither read files nor parse: every template a level can instantiate
// (balls of each value with their trails and numbers, the helper ball, obstacles,
// specials, props, effects, banners), parsed once for the process; the materials
// they name; every sound.
namespace game {

void WarmLevelAssets();

// Tops up the entity pools a level draws on while it is played (balls with their
// numbers and trails, special balls, the obstacles that appear mid-level), so
// that no entity is constructed in a played frame; and readies the instances
// their models take (balls of every value, numbers, trails, specials, effects,
// banners, the obstacles that appear mid-level), so that none is built then.
void WarmLevelPools();

}  // namespace game
