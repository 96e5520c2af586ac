/*
 * Has four panel managers build their panels ahead of play; another panel that must open without a
 * build needs its own line here.
 */
#include "game/views/LevelPanels.h"

#include "Frame/ui/UIManager.h"
#include "game/views/BuyViews.h"
#include "game/views/LastTenBallView.h"
#include "game/views/OneGoalView.h"
#include "game/views/QuitView.h"

namespace game {

namespace views {

void ReadyLevelPanels() {
  UIManager<OneGoalViewCtrl>::Ready();
  UIManager<LastTenBallViewCtrl>::Ready();
  UIManager<QuitViewCtrl>::Ready();
  UIManager<BuyPropViewCtrl>::Ready();
}

}  // namespace views

}  // namespace game
