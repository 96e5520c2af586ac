#pragma once
// What the level flow calls of systems that come later, answering as the finished
// systems will in the common case: the ad SDK (an interstitial is always ready and
// shows at once).
#include <string>

namespace game {

namespace StandIns {
// Counts the interstitials "shown" this process (tests).
bool ShowInterstitial(const std::string& placement);
int InterstitialsShown();
}  // namespace StandIns

}  // namespace game
