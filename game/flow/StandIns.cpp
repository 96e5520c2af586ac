/*
 * Opens the chest bar and closes it within the same call, then opens the main screen over it.
 */
#include "game/flow/StandIns.h"

#include "Frame/ui/UIManager.h"
#include "game/views/MainView.h"
#include "game/views/PanelStubs.h"

namespace game {

namespace StandIns {

void SettleStarChest() {
  UIManager<BoxBarViewCtrl>::OpenFrom({true});
  UIManager<BoxBarViewCtrl>::CloseFrom();
  UIManager<MainViewCtrl>::OpenFrom({true});
}

}  // namespace StandIns

}  // namespace game
