// The main screen's tabs: what choosing the shop, home or rank tab opens, hides and
// shows around the bottom bar.
#include "Frame/ui/UIManager.h"
#include "game/hub/CameraLogic.h"
#include "game/views/LevelView.h"
#include "game/views/MainView.h"
#include "game/views/TownViews.h"
#include "game/views/ShopView.h"
#include "game/views/ViewKit.h"

namespace game {

namespace {
void SetInteractable(tt::Button* b, bool on) {
  if (b) b->setInteractable(on);
}

// The level map belongs to the town: the shop and rank pages take it away, and its
// button with it.
void ShowMapButton(MainView& v, bool on) {
  views::SetActive(v.FindNode("Btn_Map"), on);
  if (on) return;
  if (auto* map = UIManager<LevelViewCtrl>::ViewCtrl(); map && map->ModelReady())
    MessageSend::Send(LevelViewMes::CloseClick);
}
}  // namespace

void MainViewCtrl::ShopTab() {
  MainView* v = _View();
  if (!v) return;
  ShowMapButton(*v, false);  // first: the map's leaving shows the play button again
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
  // Already up (its stars may still be flying): left as it is.
  BoxBarViewCtrl* bar = UIManager<BoxBarViewCtrl>::ViewCtrl();
  if (!bar || !bar->View || !bar->View->IsOpen()) UIManager<BoxBarViewCtrl>::OpenFrom({false});
  views::SetActive(v->setBtn, true);
  views::SetActive(v->pigBtn, true);
  ShowMapButton(*v, true);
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
  ShowMapButton(*v, false);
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
