/*
 * Pauses the player, not the level: the buttons post messages that the controller acts on only
 * while the level runs, and each update checks whether it still does. The view plays the
 * animations and hands control back through `done`, where the actual closing and leaving take
 * place.
 */
#include "game/views/QuitView.h"

#include "Frame/ui/UIManager.h"
#include "game/views/GameRunView.h"
#include "game/views/ViewKit.h"

namespace game {

void QuitView::InitCommponent() {
  Bg = FindNode("Bg");
  mask = Find<tt::Image>("mask");
  // Every button leaves the panel: only the first press counts.
  BindButton("Bg/CloseBtn", QuitMes::CloseClick, true);
  BindButton("Bg/RetryBtn", QuitMes::RetryClick, true);
  BindButton("Bg/QuitBtn", QuitMes::QuitClick, true);
}

void QuitView::PlayOpen() {
  views::SetScale(Bg, 0);
  if (mask) {
    // PlayRetry ends with the mask disabled, so a reopened panel has to switch it on again.
    mask->setEnabled(true);
    mask->setColor({0, 0, 0, 0});
    views::FadeTo(mask, 0.8f, 0.3f);
  }
  views::ScaleTo(Bg, 1, 0.3f).SetEase(tt::Ease::OutBack);
}

void QuitView::PlayClose(std::function<void()> done) {
  views::FadeTo(mask, 0, 0.3f);
  tt::Tween t = views::ScaleTo(Bg, 0, 0.3f);
  // With no tween to wait for, `done` runs at once, otherwise the panel would never be closed.
  if (t) t.OnComplete(std::move(done));
  else if (done) done();
}

void QuitView::PlayRetry(std::function<void()> done) {
  if (mask) {
    tt::Ref<tt::Image> m(mask);
    views::FadeTo(mask, 1, 0.4f).OnComplete([m] {
      if (m) m->setEnabled(false);
    });
  }
  if (!Bg) {
    if (done) done();
    return;
  }
  tt::Sequence s = tt::Sequence::Create();
  // Swells for 0.1 s, then shrinks for 0.3 s: 0.4 s in all, the same time the mask takes to turn
  // black.
  s.Append(views::ScaleTo(Bg, 1.2f, 0.1f)).Append(views::ScaleTo(Bg, 0, 0.3f));
  // CtrlUpdate kills tweens by their target Bg; naming it here lets that kill reach the whole
  // sequence, and with it a pending retry.
  s.SetTarget(Bg);
  s.OnComplete(std::move(done));
}

std::vector<uint16_t> QuitViewCtrl::msgIds() const {
  return {QuitMes::CloseClick, QuitMes::RetryClick, QuitMes::QuitClick};
}

void QuitViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  NeedUpdate = true;
  closing_ = false;
  if (QuitView* v = _View()) v->PlayOpen();
}

void QuitViewCtrl::CtrlUpdate(float) {
  QuitView* v = _View();
  if (!v || !v->IsOpen() || closing_ || context_.Play().IsRunning()) return;
  // The level stopped running behind the panel: a press still under way (retry,
  // quit) is dropped with it, and no later press counts.
  closing_ = true;
  v->OneShot();
  tt::Tween::Kill(v->Bg);
  tt::Tween::Kill(v->mask);
  if (auto* hud = UIManager<GameRunViewCtrl>::ViewCtrl()) hud->MaskClose();
  v->PlayClose([] { UIManager<QuitViewCtrl>::CloseFrom(); });
}

void QuitViewCtrl::ProcessEvent(const MessageBody& msg) {
  QuitView* v = _View();
  if (!v || !context_.Play().IsRunning()) return;
  switch (msg.msgId) {
    case QuitMes::CloseClick:
      views::ClickSound();
      // Keeps CtrlUpdate from starting a second close if the level ends during this one. Retry
      // leaves the flag alone, so an ending level can still take over from it.
      closing_ = true;
      if (auto* hud = UIManager<GameRunViewCtrl>::ViewCtrl()) hud->MaskClose();
      v->PlayClose([] { UIManager<QuitViewCtrl>::CloseFrom(); });
      break;
    case QuitMes::RetryClick:
      views::ClickSound();
      if (auto* hud = UIManager<GameRunViewCtrl>::ViewCtrl()) hud->isFirstClick = true;
      // Captures the address of the context itself, not the controller, so the callback needs only
      // the context to outlive the animation.
      v->PlayRetry([c = &context_] {
        if (!c->Play().IsRunning()) return;  // the level ended meanwhile
        views::ReportLevelQuit();
        UIManager<QuitViewCtrl>::CloseFrom();
        c->Board().ResetAllEntity();
        UIManager<GameRunViewCtrl>::CloseFrom();
        c->Flow().ToBuild(2, false);
      });
      break;
    case QuitMes::QuitClick:
      views::ClickSound();
      if (auto* hud = UIManager<GameRunViewCtrl>::ViewCtrl()) {
        hud->ProgressiveBarClear();
        hud->BaseLandAnim();  // closes this panel and leaves for the town when done
      } else {
        // Without the HUD there is no leaving animation to wait for, so the level is left at once.
        views::ReportLevelQuit();
        UIManager<QuitViewCtrl>::CloseFrom();
        context_.Flow().ToBuild(0, false);
      }
      break;
    default:
      break;
  }
}

}  // namespace game
