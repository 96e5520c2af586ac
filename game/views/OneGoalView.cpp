/*
 * Starts the banner once the panel has opened; the callback handed to PlayBanner closes the panel
 * again.
 */
#include "game/views/OneGoalView.h"

#include "Frame/ui/UIManager.h"
#include "game/views/ViewKit.h"

namespace game {

void OneGoalViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  if (auto* v = ViewAs<OneGoalView>()) views::PlayBanner(v->banner, [] { UIManager<OneGoalViewCtrl>::CloseFrom(); });
}

}  // namespace game
