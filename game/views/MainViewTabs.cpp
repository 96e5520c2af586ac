// The main screen's tabs: what choosing the shop, home or rank tab opens, hides and
// shows around the bottom bar.
#include "Frame/ui/UIManager.h"
#include "game/hub/CameraLogic.h"
#include "game/views/MainView.h"
#include "game/views/PanelStubs.h"
#include "game/views/ShopView.h"
#include "game/views/ViewKit.h"

namespace game {

namespace {
void SetInteractable(tt::Button* b, bool on) {
  if (b) b->setInteractable(on);
}
}  // namespace

void MainViewCtrl::ShopTab() {
  MainView* v = _View();
  if (!v) return;
  views::SetActive(v->rankPanel, false);
  views::SetActive(v->playBtn, false);
  UIManager<ShopViewCtrl>::OpenFrom({true, false});
  UIManager<BoxBarViewCtrl>::CloseFrom();
  views::SetActive(v->setBtn, false);
  views::SetActive(v->pigBtn, false);
  SetInteractable(v->goldAdd, false);
  v->tabs.shopClick = true;
  v->tabs.SwitchTo(MainTabs::Shop);
  views::ClickSound();
}

void MainViewCtrl::HomeTab() {
  MainView* v = _View();
  if (!v) return;
  UIManager<ShopViewCtrl>::CloseFrom({false, false});
  UIManager<BoxBarViewCtrl>::OpenFrom({false});
  views::SetActive(v->setBtn, true);
  views::SetActive(v->pigBtn, true);
  RefreshPiggyBankState();
  views::SetActive(v->rankPanel, false);
  views::SetActive(v->playBtn, true);
  SetInteractable(v->goldAdd, true);
  v->tabs.homeClick = true;
  v->tabs.SwitchTo(MainTabs::Home);
  views::ClickSound();
  CameraLogic::Instance().ResetBuildCamera();
}

void MainViewCtrl::RankTab() {
  MainView* v = _View();
  if (!v) return;
  UIManager<ShopViewCtrl>::CloseFrom({false, false});
  UIManager<BoxBarViewCtrl>::CloseFrom();
  views::SetActive(v->setBtn, false);
  views::SetActive(v->pigBtn, false);
  views::SetActive(v->playBtn, false);
  views::SetActive(v->rankPanel, true);
  SetInteractable(v->goldAdd, true);
  v->tabs.rankClick = true;
  v->tabs.SwitchTo(MainTabs::Rank);
  views::ClickSound();
}

}  // namespace game
