#include "game/flow/StandIns.h"

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace game {

namespace {
tt::ResettableStatic<int> g_interstitials{0};
}  // namespace

namespace StandIns {

bool ShowInterstitial(const std::string& placement) {
  g_interstitials.get() += 1;
  Log::Debug("interstitial shown: " + placement);
  return true;
}

int InterstitialsShown() { return g_interstitials.get(); }

}  // namespace StandIns

}  // namespace game
