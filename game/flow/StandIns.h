#pragma once
// What the level flow calls of systems that come later, answering as the finished
// systems will in the common case: the star chest's settlement.

namespace game {

namespace StandIns {
// After a win: the chest bar opens in settlement mode and its settlement ends by
// reopening the main screen with [true].
void SettleStarChest();
}  // namespace StandIns

}  // namespace game
