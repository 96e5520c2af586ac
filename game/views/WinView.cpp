/*
 * Runs the win panel: it pays the player, fades in a dimmer, grows the panel, and then reveals the
 * earned stars one by one. OpenSuccess saves the rewards before any animation starts, and the end
 * of its sequence sets the flag that lets CtrlUpdate step through the stars. The continue click
 * shrinks the panel, then closes the level's views and moves on to the town.
 */
#include "game/views/WinView.h"

#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/views/GameRunView.h"
#include "game/views/ViewKit.h"

namespace game {

using views::FadeTo;
using views::ScaleTo;

void WinView::InitCommponent() {
  views::LoadViewAtlases();
  Bg = FindNode("Bg");
  Title = Find<tt::Text>("Bg/Title");
  dimmer = Find<tt::Image>("");
  for (int i = 0; i < 3; ++i) stars[i] = FindNode(views::Idx("Bg/StarPanel/Image_star_gray", i));
  pigFull = Find<tt::Text>("Bg/Image/Full");
  pigNum = Find<tt::Text>("Bg/Image/Num");
  pig = Find<tt::Animator>("Bg/pigImg");
  score = Find<tt::Text>("Bg/ScoreBg/Score");
  BindButton("Bg/ContinueBtn", WinMes::GoBuildView, true);
  for (int i = 0; i < views::kTargetSlots; ++i) {
    slots.icon[i] = views::RT(FindNode(views::Idx("Bg/item_Land/Settle_Item", i)));
    slots.tick[i] = views::RT(FindNode(views::Idx("Bg/item_Land/Image", i)));
  }
  slots.d = {120, 0};
  slots.Remember();
}

void WinViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  NeedUpdate = true;
  WinView* v = _View();
  if (!v) return;
  views::SetScale(v->Bg, 0);
  if (v->dimmer) {
    v->dimmer->setColor({0, 0, 0, 0});
    v->dimmer->setEnabled(false);
  }
  for (tt::Transform* s : v->stars) views::SetActive(s, false);
  JUserDataMgr& user = JUserDataMgr::Instance();
  user.AddPowerCount(1);
  views::SetText(v->Title, views::LevelTitle(context_.Level().LevelID()));
  // A fresh token for each opening: replacing the old one expires it, so callbacks left from an
  // earlier opening do nothing.
  token_ = std::make_shared<int>(0);
  std::weak_ptr<void> alive = token_;
  views::WithItemIcons(alive, [this] {
    if (WinView* view = _View()) view->slots.Fill(context_.PanelLevel(), "WinView", true, true);
  });
  user.AddPiggyBankNum(100);
  user.WriteData();  // the heart and the coins are the player's now, whatever happens next
  // Read back after the 100 coins are added, so the number and the full state include this win.
  int32_t pig = user.GetPiggyBankNum();
  bool full = pig >= JUserDataMgr::kPiggyBankCap;
  views::SetText(v->pigFull, full ? "充满!" : "收集~");
  views::SetText(v->pigNum, std::to_string(pig));
  if (v->pig) v->pig->SetBool("PigFull", full);
  m_starCount = context_.PanelLevel().GetStar();
  v->scoreRoll.Reset(0, v->score);
  v->scoreRoll.SetTarget(context_.PanelLevel().Score());
  m_BoxState = 0;
  // Holds the stars back until the opening sequence ends, 1.5 s from now; with no star earned the
  // flag stays off.
  IsPlayOver = false;
  timer = 0;

  if (v->dimmer) v->dimmer->setEnabled(true);
  tt::Sequence seq = tt::Sequence::Create();
  seq.Append(FadeTo(v->dimmer, 0.9f, 1.0f));
  seq.Append(ScaleTo(v->Bg, 1, 0.5f).SetEase(tt::Ease::OutBack));
  seq.SetTarget(v->_ui.get());
  std::weak_ptr<void> still = token_;
  seq.OnComplete([this, still] {
    if (still.expired() || m_starCount < 1) return;
    m_BoxState = 1;
    IsPlayOver = true;
    timer = 0;
  });
}

void WinViewCtrl::ShowStar(int k) {
  views::PlaySound(30069);
  if (WinView* v = _View(); v && k >= 0 && k < 3) views::SetActive(v->stars[k], true);
}

void WinViewCtrl::CtrlUpdate(float ms) {
  // Placed before the IsPlayOver test, so the score counts up while the panel is still opening.
  if (WinView* v = _View()) v->scoreRoll.Update(ms, v->score);
  if (!IsPlayOver) return;
  timer += ms;
  if (m_BoxState == 1 || m_BoxState == 2) {
    if (timer < Times) return;
    // Keeps the time beyond the interval, so a late tick doesn't delay the next star.
    timer -= Times;
    int k = m_BoxState - 1;
    ShowStar(k);
    // State n reveals star n - 1. With two stars earned, state 1 shows star 0 and 2 >= 2 leads to
    // state 2; that shows star 1, and 2 >= 3 fails, which ends the run.
    m_BoxState = m_starCount >= k + 2 ? k + 2 : 0;
    if (m_BoxState == 0) IsPlayOver = false;
  } else if (m_BoxState == 3) {
    if (timer < Times) return;
    timer = 0;
    ShowStar(2);
    m_BoxState = 0;
    IsPlayOver = false;
  }
}

void WinViewCtrl::ProcessEvent(const MessageBody& msg) {
  WinView* v = _View();
  if (msg.msgId != WinMes::GoBuildView || !v) return;
  views::PlaySound(views::kPlaySound);
  FadeTo(v->dimmer, 1, 10);
  tt::Tween t = ScaleTo(v->Bg, 0, 0.5f);
  // Captures the context instead of `this`, because the controller's own view is closed before the
  // last call.
  auto leave = [c = &context_] {
    UIManager<GameRunViewCtrl>::CloseFrom();
    c->Board().ResetAllEntity();
    UIManager<WinViewCtrl>::CloseFrom();
    c->Flow().ToBuild(3, false);
  };
  // Without a Bg node there is no tween to wait for, so the player leaves at once instead of being
  // stuck here.
  if (t) t.OnComplete(leave);
  else leave();
}

}  // namespace game
