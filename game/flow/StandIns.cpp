#include "game/flow/StandIns.h"

#include "Frame/ui/UIManager.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "game/views/MainView.h"
#include "game/views/PanelStubs.h"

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

void SettleStarChest() {
  UIManager<BoxBarViewCtrl>::OpenFrom({true});
  UIManager<BoxBarViewCtrl>::CloseFrom();
  UIManager<MainViewCtrl>::OpenFrom({true});
}

}  // namespace StandIns

}  // namespace game
