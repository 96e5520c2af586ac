/*
 * Chooses a tutorial by comparing the current level id with the feature levels, then plays it with
 * tweens. The energy level first shows its unlock page: Unlock starts a countdown that CtrlUpdate
 * runs, and at its end the energy card appears. The other features go straight to their card
 * through Message. Continue shrinks the card and disposes the panel once the shrink has ended. The
 * tween callbacks hold at most a button or image reference and look the controller up again,
 * because the panel may have gone by then. The finger guide only triggers its hand animation.
 */
#include "game/views/GuideView.h"

#include "Frame/ui/UIManager.h"
#include "game/rules/LevelDataMgr.h"
#include "game/views/ViewKit.h"

namespace game {

using views::FadeTo;
using views::ScaleTo;

namespace {
// The energy meter's explanation, shown a while after its unlock press.
constexpr std::string_view kEnergyTitle = "能量球";
constexpr std::string_view kEnergyText = "合并球填满它，并得到额外的帮助!";
}  // namespace

// ================================ guide panel ================================

void GuideView::InitCommponent() {
  views::LoadViewAtlases();
  message = views::RT(FindNode("P_Message"));
  title = Find<tt::Text>("P_Message/Title");
  itemInfo = Find<tt::Text>("P_Message/ItemInfo");
  continueBtn = Find<tt::Button>("P_Message/Btn_Buy");
  // The index is the number passed to Message: 0 for energy, 1 rocket, 2 star, 3 bottle.
  for (int i = 0; i < kDemonstrations; ++i)
    demonstrations[static_cast<size_t>(i)] = FindNode("P_Message/DemonRoot/" + views::Idx("Demonstrate_", i));
  mask = Find<tt::Image>("mask");
  unlockEnergy = FindNode("P_UnlockEnergy");
  unlockBtn = Find<tt::Button>("P_UnlockEnergy/Bottom/Button");
  // Each button acts once per opening of the panel.
  BindButton("P_Message/Btn_Buy", GuideMes::ContinueClick, true);
  BindButton("P_UnlockEnergy/Bottom/Button", GuideMes::UnlockClick);
}

void GuideViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  NeedUpdate = true;
  // A countdown left from an earlier opening would otherwise bring up the energy card on whatever
  // level opened the panel.
  isClick = false;
  time = 0;
  GuideView* v = _View();
  if (!v) return;
  views::SetActive(v->message, false);
  views::SetActive(v->unlockEnergy, false);
  if (v->unlockBtn) v->unlockBtn->setInteractable(false);
  const LevelDataMgr& data = LevelDataMgr::Instance();
  const int32_t id = context_.Level().LevelID();
  // The first match wins, so a level shared by two features would show only the earlier one. A
  // level that matches none leaves both pages hidden.
  if (id == data.EnergyLevel) {
    // Written now while the card is hidden: showing it later in play copies nothing.
    views::SetText(v->title, kEnergyTitle);
    views::SetText(v->itemInfo, kEnergyText);
    ShowUnlock();
  } else if (id == data.MissileLevel)
    Message("火箭", "火箭会飞起来并找到一个障碍去摧毁!", 1);
  else if (id == data.StarLevel)
    Message("星星", "星星可以升级周围的所有球!", 2);
  else if (id == data.BottleLevel)
    Message("瓶子", "打破瓶子升级所有和瓶子里相同数字的球!", 3);
}

void GuideViewCtrl::ShowUnlock() {
  GuideView* v = _View();
  views::SetActive(v->unlockEnergy, true);  // its animation plays while shown
  views::SetEnabled(v->mask, true);
  // Starts from fully clear black, so an alpha left by an earlier opening does not cut the fade
  // short.
  if (v->mask) v->mask->setColor({0, 0, 0, 0});
  tt::Ref<tt::Button> unlock(v->unlockBtn);
  tt::Tween fade = FadeTo(v->mask, 0.9f, 0.5f);
  auto ready = [unlock] {
    if (unlock) unlock->setInteractable(true);
  };
  // An empty tween never completes, so without a fade the button is enabled at once; otherwise the
  // player could not get past the page.
  if (fade)
    fade.OnComplete(ready);
  else
    ready();
}

void GuideViewCtrl::Message(std::string_view title, std::string_view text, int demonstration) {
  GuideView* v = _View();
  if (!v) return;
  views::SetActive(v->message, true);
  // Held until the pop ends, 0.3 + 0.2 s later, so Continue cannot start shrinking a card that is
  // still growing.
  if (v->continueBtn) v->continueBtn->setInteractable(false);
  views::SetEnabled(v->mask, true);
  views::SetText(v->title, title);
  views::SetText(v->itemInfo, text);
  FadeTo(v->mask, 0.9f, 0.2f);
  views::SetScale(v->message, 1);
  v->demonstration = demonstration;
  tt::Ref<tt::Button> go(v->continueBtn);
  tt::Sequence seq = tt::Sequence::Create();
  seq.Append(ScaleTo(v->message, 1.2f, 0.3f)).Append(ScaleTo(v->message, 1, 0.2f));
  seq.SetTarget(v->message);
  // The button alone is held (it fits the callback inline); the demonstration is
  // the one of the view that button belongs to.
  seq.OnComplete([go] {
    if (!go) return;
    GuideViewCtrl* self = UIManager<GuideViewCtrl>::ViewCtrl();
    // A panel built again since then has another button, so a late callback does not touch its
    // demonstrations.
    if (GuideView* view = self ? self->_View() : nullptr; view && view->continueBtn == go.get())
      views::SetActive(view->demonstrations[static_cast<size_t>(view->demonstration)], true);
    go->setInteractable(true);
  });
}

void GuideViewCtrl::Unlock() {
  GuideView* v = _View();
  // A second press, or one during the mask fade, is dropped here, so the energy lock is opened
  // once.
  if (!v || isClick || !v->unlockBtn || !v->unlockBtn->interactable()) return;
  isClick = true;
  time = 0;
  v->unlockBtn->setInteractable(false);
  context_.EnergyLock().EnergyLockEnable();
  views::ClickSound();
}

void GuideViewCtrl::CtrlUpdate(float ms) {
  if (!isClick) return;
  time += ms;
  // With steps of 16 ms the total reaches 2000 on the 125th update, and that update shows the
  // card.
  if (time < kExplainAfter) return;
  time = 0;
  isClick = false;
  Message(kEnergyTitle, kEnergyText, 0);
}

void GuideViewCtrl::Continue() {
  GuideView* v = _View();
  if (!v) return;
  views::ClickSound();
  if (v->continueBtn) v->continueBtn->setInteractable(false);
  tt::Ref<tt::Image> mask(v->mask);
  // Lasts as long as the two scale steps below, 0.2 + 0.3 s, so mask and card vanish together.
  if (tt::Tween fade = FadeTo(v->mask, 0, 0.5f)) fade.OnComplete([mask] { views::SetEnabled(mask.get(), false); });
  tt::Sequence seq = tt::Sequence::Create();
  seq.Append(ScaleTo(v->message, 1.2f, 0.2f)).Append(ScaleTo(v->message, 0, 0.3f));
  seq.SetTarget(v->message);
  seq.OnComplete([] {
    GuideViewCtrl* self = UIManager<GuideViewCtrl>::ViewCtrl();
    if (GuideView* view = self ? self->_View() : nullptr) {
      for (tt::Transform* d : view->demonstrations) views::SetActive(d, false);
      views::SetActive(view->unlockEnergy, false);
    }
    UIManager<GuideViewCtrl>::DisposeFrom();
  });
}

void GuideViewCtrl::ProcessEvent(const MessageBody& msg) {
  GuideView* v = _View();
  if (!v || !v->IsOpen()) return;
  switch (msg.msgId) {
    case GuideMes::UnlockClick: Unlock(); break;
    case GuideMes::ContinueClick: Continue(); break;
    default: break;
  }
}

// ================================ finger guide ================================

void FingerGuideView::InitCommponent() {
  views::LoadViewAtlases();
  hand = Find<tt::Animator>("Demopreview_hand");
}

void FingerGuideViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  if (auto* v = ViewAs<FingerGuideView>(); v && v->hand) v->hand->SetTrigger("play");
}

}  // namespace game
