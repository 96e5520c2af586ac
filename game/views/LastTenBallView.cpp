/*
 * Starts the banner on each opening and hands PlayBanner a callback that closes the panel again.
 */
#include "game/views/LastTenBallView.h"

#include "Frame/ui/UIManager.h"
#include "game/views/ViewKit.h"

namespace game {

void LastTenBallViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  if (auto* v = ViewAs<LastTenBallView>()) views::PlayBanner(v->banner, [] { UIManager<LastTenBallViewCtrl>::CloseFrom(); });
}

}  // namespace game
