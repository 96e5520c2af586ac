/*
 * Runs the panel from its entrance to a paid or declined exit. OpenSuccess puts the widgets back
 * to their starting look and animates the panel in; ProcessEvent then turns a button message into
 * one of two exits, each taking the view's one-shot before PlayClose. The view is closed only in
 * PlayClose's callback, after the shrink has finished.
 */
#include "game/views/AddBallView.h"

#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/views/ViewKit.h"
#include "services/server/LogDataTool.h"

namespace game {

using views::FadeTo;
using views::ScaleTo;

void AddBallView::InitCommponent() {
  panel = FindNode("P_Message");
  noGold = Find<tt::Text>("P_Message/Text");
  mask = Find<tt::Image>("mask");
  buyBtn = Find<tt::Button>("P_Message/Btn_Buy");
  BindButton("P_Message/Btn_Close", AddBallMes::CloseClick);
  BindButton("P_Message/Btn_Buy", AddBallMes::BuyClick);
}

void AddBallView::PlayClose(std::function<void()> done) {
  FadeTo(mask, 0, 0.3f);
  tt::Sequence seq = tt::Sequence::Create();
  seq.Append(ScaleTo(panel, 1.1f, 0.1f)).Append(ScaleTo(panel, 0, 0.3f));
  seq.SetTarget(panel);
  seq.OnComplete(std::move(done));
}

void AddBallView::ShowNoGold() { views::FlashNoGold(noGold, buyBtn); }

void AddBallViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  AddBallView* v = _View();
  if (!v) return;
  v->paid = false;
  views::SetScale(v->panel, 0);
  if (v->noGold) {
    v->noGold->setColor({0, 0, 0, 0});
    views::SetActive(v->noGold, false);
  }
  if (v->buyBtn) v->buyBtn->setInteractable(true);
  if (v->mask) {
    v->mask->setColor({0, 0, 0, 0});
    v->mask->setEnabled(true);
    FadeTo(v->mask, 0.8f, 0.3f);
  }
  ScaleTo(v->panel, 1, 0.3f).SetEase(tt::Ease::OutBack);
}

void AddBallViewCtrl::ProcessEvent(const MessageBody& msg) {
  AddBallView* v = _View();
  if (!v || !v->IsOpen()) return;
  // The panel leaves once, by paying or by closing; presses while it animates out
  // do nothing (a second payment would spend the gold twice).
  if (v->oneShotTaken()) return;
  if (msg.msgId == AddBallMes::BuyClick) {
    views::ClickSound();
    // Without enough gold the one-shot is not taken, so the panel stays open and can still be
    // closed in the normal way.
    if (!JUserDataMgr::Instance().UseGold(kPrice)) {
      v->ShowNoGold();
      return;
    }
    v->OneShot();
    v->paid = true;
    context_.PanelLevel().SetStep(kSteps);
    context_.Scene().RefeshStepText();
    context_.Flow().ToRunning();
    views::PlaySound(views::kPaySound);
    v->PlayClose([] { UIManager<AddBallViewCtrl>::CloseFrom(); });
    LogDataTool::LogEvent(CTSEnum::Req_PropWar, {0, 1});
    views::ReportItemBought("AddBall", context_.Level().LevelID());
  } else if (msg.msgId == AddBallMes::CloseClick) {
    views::ClickSound();
    v->OneShot();
    // Captures the context's address instead of this, so what runs after CloseFrom does not go
    // through the controller.
    v->PlayClose([c = &context_] {
      UIManager<AddBallViewCtrl>::CloseFrom();
      // The shrink lasts 0.1 + 0.3 = 0.4 seconds, and the game may be over by then; in that case
      // the flow is left alone.
      if (!c->Play().IsGameOver()) c->Flow().ToGameFail();
    });
  }
}

}  // namespace game
