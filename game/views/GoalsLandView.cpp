/*
 * Runs the banner as one timed sequence. Opening puts the nodes in their start state, asks for the
 * target icons, then lays the size, scale and fade tweens on a shared timeline. When that timeline
 * ends, the HUD opens, the deal starts and the banner disposes of itself. The target slots are
 * remembered once at load and filled on each open.
 */
#include "game/views/GoalsLandView.h"

#include "Frame/ui/UIManager.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/views/GameRunView.h"
#include "game/views/ViewKit.h"

namespace game {

using views::FadeTo;
using views::ScaleTo;

void GoalsLandView::InitCommponent() {
  views::LoadViewAtlases();
  Land = views::RT(FindNode("Land"));
  LandImg = Find<tt::Image>("Land");
  Title = Find<tt::Text>("Land/Title");
  Panel = FindNode("Land/Panel");
  blur = Find<tt::Image>("blur");
  for (int i = 0; i < views::kTargetSlots; ++i) {
    slots.icon[i] = views::RT(FindNode(views::Idx("Land/Panel/goals_Item", i)));
    slots.frame[i] = views::RT(FindNode(views::Idx("Land/Panel/num_bg", i)));
    slots.count[i] = views::RT(FindNode(views::Idx("Land/Panel/Item_Num", i)));
  }
  slots.d = {75, 0};
  slots.Remember();
}

void GoalsLandViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  GoalsLandView* v = _View();
  if (!v) return;
  context_.EnergyPanel().SetGameWin(false);
  if (v->Land) v->Land->setSizeDelta({250, 370});
  views::SetScale(v->Panel, 0);
  views::SetAlpha(v->Title, 0);
  views::SetAlpha(v->LandImg, 1);
  views::SetAlpha(v->blur, 0);
  views::SetText(v->Title, views::LevelTitle(context_.Level().LevelID()));
  // Replacing the token expires the weak pointer of an earlier open, so each icon request is tied
  // to its own showing.
  token_ = std::make_shared<int>(0);
  std::weak_ptr<void> alive = token_;
  views::WithItemIcons(alive, [this] {
    if (GoalsLandView* view = _View()) view->slots.Fill(context_.PanelLevel(), "GoalsLandView", false);
  });

  tt::RectTransform* land = v->Land;
  // Gives an empty tween when the Land node is missing, which put() then skips.
  auto size = [land](tt::Vector2 to, float s) {
    return land ? tt::Tween::To<tt::Vector2>(
                      land, [land] { return land->sizeDelta(); }, [land](tt::Vector2 p) { land->setSizeDelta(p); }, to,
                      s)
                : tt::Tween{};
  };
  tt::Sequence seq = tt::Sequence::Create();
  auto put = [&seq](float at, tt::Tween t) {
    if (t) seq.Insert(at, t.SetEase(tt::Ease::Linear));
  };
  put(0, size({1280, 370}, 0.5f));
  put(0, FadeTo(v->Title, 1, 0.5f));
  put(0, FadeTo(v->blur, 0.3f, 0.5f));
  put(0.5f, ScaleTo(v->Panel, 1, 0.5f));
  put(0.5f, FadeTo(v->blur, 1, 0.3f));
  // The panel is full size from 1.0 s, holds until 2.0 s and is gone at 2.5 s; the last fades
  // start at 2.3 s, so the sequence completes at 2.8 s.
  put(2.0f, ScaleTo(v->Panel, 0, 0.5f));
  put(2.0f, size({250, 370}, 0.5f));
  put(2.0f, FadeTo(v->blur, 0.3f, 0.5f));
  put(2.3f, FadeTo(v->Title, 0, 0.5f));
  put(2.3f, FadeTo(v->LandImg, 0, 0.5f));
  seq.SetTarget(v->_ui.get());
  // Captures the context, not this, because the last call disposes of the controller. The HUD must
  // be opened first, since its controller is looked up two lines later.
  seq.OnComplete([c = &context_] {
    UIManager<GameRunViewCtrl>::OpenFrom({true, true});
    c->Pipeline().StartDeal();
    if (auto* hud = UIManager<GameRunViewCtrl>::ViewCtrl()) hud->CheckCurrentLevel();
    UIManager<GoalsLandViewCtrl>::DisposeFrom();
  });
}

}  // namespace game
