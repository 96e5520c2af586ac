/*
 * Moves the bottom bar between its three tabs. Bind finds the parts and must run first;
 * ChooseHomeAtOnce then sets the starting state without animation, and SwitchTo animates later
 * changes through Raise and Lower. SwitchTo reads and clears the shop and rank flags but does not
 * set them, so its caller sets the flag of the tab it opens, or that tab stays raised at the next
 * switch.
 */
#include "game/views/MainTabs.h"

#include "Frame/ui/ViewBase.h"
#include "engine/tween/Ease.h"
#include "game/views/ViewKit.h"

namespace game {

using views::FadeTo;
using views::MoveTo;
using views::ScaleTo;

void MainTabs::Bind(const ViewBase& view) {
  const char* names[3][2] = {{"btn_Shop", "Icon_Shop"}, {"btn_Build", "Icon_Build"}, {"btn_Rank", "Icon_Rank"}};
  for (int i = 0; i < 3; ++i) {
    const std::string tab = std::string("P_MainBottom/") + names[i][0];
    Parts& p = tabs_[i];
    p.button = view.Find<tt::Button>(tab);
    p.choose = view.Find<tt::Image>(tab + "/Choose");
    p.icon = views::RT(view.FindNode(tab + "/" + names[i][1]));
    p.label = views::RT(view.FindNode(tab + "/Text"));
    // Read before any tween has moved the label, because Lower returns it to this height; the icon
    // goes to the fixed iconDown instead.
    p.labelHome = p.label ? p.label->anchoredPosition().y : 0;
  }
}

void MainTabs::ChooseHomeAtOnce() {
  for (int i = 0; i < 3; ++i) {
    Parts& p = tabs_[i];
    if (p.button) p.button->setInteractable(i != Home);
    views::SetActive(p.choose, i == Home);
    if (i == Home) views::SetAlpha(p.choose, 1);
  }
  chosen_ = Home;
  homeClick = true;
}

void MainTabs::SwitchTo(Tab tab) {
  chosen_ = tab;
  for (int i = 0; i < 3; ++i)
    if (tabs_[i].button) tabs_[i].button->setInteractable(i != tab);
  // The home tab keeps its place in the bar; its highlight tells it is chosen.
  Parts& home = tabs_[Home];
  views::SetActive(home.choose, tab == Home);
  if (tab == Home) views::SetAlpha(home.choose, 1);
  if (tab != Home) Raise(tabs_[tab]);
  for (Tab other : {Shop, Rank}) {
    // Going from shop to rank with shopClick set raises rank, lowers shop and clears shopClick.
    if (other == tab || !Flag(other)) continue;
    Lower(tabs_[other]);
    Flag(other) = false;
  }
}

void MainTabs::Raise(Parts& p) {
  if (p.choose) {
    // A fade-out from Lower may still be running, and its end would hide the highlight shown here.
    tt::Tween::Kill(p.choose);
    views::SetActive(p.choose, true);
    views::SetAlpha(p.choose, 0);
    FadeTo(p.choose, 1, animTime);
  }
  if (p.icon) {
    tt::Tween::Kill(p.icon);
    MoveTo(p.icon, {p.icon->anchoredPosition().x, dirUp}, animTime).SetEase(tt::Ease::OutBack);
    ScaleTo(p.icon, scaleBig, animTime);
  }
  if (p.label) {
    tt::Tween::Kill(p.label);
    MoveTo(p.label, {p.label->anchoredPosition().x, dirUp2}, animTime);
  }
}

void MainTabs::Lower(Parts& p) {
  if (p.choose) {
    tt::Tween::Kill(p.choose);
    // The Ref is tested when the fade ends, as the image may be destroyed by then.
    tt::Ref<tt::Image> choose(p.choose);
    FadeTo(p.choose, 0, animTime).OnComplete([choose] {
      if (choose) choose->gameObject()->SetActive(false);
    });
  }
  if (p.icon) {
    tt::Tween::Kill(p.icon);
    MoveTo(p.icon, {p.icon->anchoredPosition().x, iconDown}, animTime);
    ScaleTo(p.icon, 1, animTime);
  }
  if (p.label) {
    tt::Tween::Kill(p.label);
    MoveTo(p.label, {p.label->anchoredPosition().x, p.labelHome}, animTime);
  }
}

}  // namespace game
