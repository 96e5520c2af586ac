/*
 * Shows the panel for a failed level and carries out the player's choice. Opening fills the target
 * slots, darkens the mask and pops the panel up. A button message shrinks the panel again, and
 * only when that animation ends are the panel and the level screen closed and the flow told where
 * to go.
 */
#include "game/views/FailView.h"

#include "Frame/ui/UIManager.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/views/GameRunView.h"
#include "game/views/ViewKit.h"

namespace game {

using views::FadeTo;
using views::ScaleTo;

void FailView::InitCommponent() {
  views::LoadViewAtlases();
  panel = FindNode("P_Message");
  mask = Find<tt::Image>("mask");
  Title = Find<tt::Text>("P_Message/Title");
  BindButton("P_Message/Btn_Buy", FailMes::RetryClick, true);
  BindButton("P_Message/Btn_Close", FailMes::CloseClick, true);
  for (int i = 0; i < views::kTargetSlots; ++i) {
    slots.icon[i] = views::RT(FindNode(views::Idx("P_Message/Panel/Item_goals", i)));
    slots.frame[i] = views::RT(FindNode(views::Idx("P_Message/Panel/Image", i)));
    slots.count[i] = views::RT(FindNode(views::Idx("P_Message/Panel/Item_num", i)));
    slots.tick[i] = views::RT(FindNode(views::Idx("P_Message/Panel/Ok", i)));
  }
  slots.d = {140, 0};
  slots.Remember();
}

void FailViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  FailView* v = _View();
  if (!v) return;
  if (auto* hud = UIManager<GameRunViewCtrl>::ViewCtrl()) hud->BaseLandAnimLeave();
  // Replacing the token expires the weak pointer held by an icon request of an earlier opening, so
  // only the newest request is still alive.
  token_ = std::make_shared<int>(0);
  std::weak_ptr<void> alive = token_;
  views::WithItemIcons(alive, [this] {
    if (FailView* view = _View()) view->slots.Fill(context_.PanelLevel(), "FailView", true);
  });
  views::SetText(v->Title, views::LevelTitle(context_.Level().LevelID()));
  views::SetScale(v->panel, 0);
  // A close leaves the mask disabled after its fade, so each opening enables it again and starts
  // from clear.
  if (v->mask) {
    v->mask->setEnabled(true);
    v->mask->setColor({0, 0, 0, 0});
  }
  FadeTo(v->mask, 0.8f, 0.3f);
  ScaleTo(v->panel, 1, 0.3f).SetEase(tt::Ease::OutBack);
  views::PlaySound(30067);
}

void FailViewCtrl::ProcessEvent(const MessageBody& msg) {
  FailView* v = _View();
  if (!v) return;
  int32_t index;
  // The index is handed to ToBuild at the end: 2 for retry, 0 for close. Other messages return
  // before any sound or animation.
  if (msg.msgId == FailMes::RetryClick) index = 2;
  else if (msg.msgId == FailMes::CloseClick) index = 0;
  else return;
  views::ClickSound();
  if (v->mask) {
    tt::Ref<tt::Image> m(v->mask);
    FadeTo(v->mask, 1, 0.3f).OnComplete([m] {
      if (m) m->setEnabled(false);
    });
  }
  tt::Sequence seq = tt::Sequence::Create();
  seq.Append(ScaleTo(v->panel, 1.1f, 0.1f)).Append(ScaleTo(v->panel, 0, 0.3f));
  seq.SetTarget(v->panel);
  // Runs after 0.1 + 0.3 = 0.4 s. The context's address is captured instead of the controller,
  // because the first call closes that controller and the last one still needs the flow.
  seq.OnComplete([index, c = &context_] {
    UIManager<FailViewCtrl>::CloseFrom();
    UIManager<GameRunViewCtrl>::CloseFrom();
    c->Flow().ToBuild(index, false);
  });
}

}  // namespace game
