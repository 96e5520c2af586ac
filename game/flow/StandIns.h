#pragma once
// What the level flow calls of systems that come later, answering as the finished
// systems will in the common case: the ad SDK (an interstitial is always ready and
// shows at once) and the star chest's settlement.
#include <string>

namespace game {

namespace StandIns {
// Counts the interstitials "shown" this process (tests).
bool ShowInterstitial(const std::string& placement);
int InterstitialsShown();
// After a win: the chest bar opens in settlement mode and its settlement ends by
// reopening the main screen with [true].
void SettleStarChest();
}  // namespace StandIns

}  // namespace game
