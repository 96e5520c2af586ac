#include "game/views/LevelCompleteView.h"

#include "Frame/ui/UIManager.h"
#include "engine/tween/Tween.h"
#include "game/entities/MomentEntity.h"
#include "game/views/GameRunView.h"
#include "game/views/LastTenBallView.h"
#include "game/views/OneGoalView.h"
#include "game/views/ViewKit.h"

namespace game {

void LevelCompleteView::InitCommponent() {
  views::LoadViewAtlases();
  animator = Find<tt::Animator>("");
  for (int i = 0; i < 3; ++i) stars[i] = Find<tt::Image>(views::Idx("Banner/Stars/s", i));
}

void LevelCompleteView::ShowStars(int32_t count) {
  if (count == starsShown) return;
  bool set = true;
  for (int i = 0; i < 3; ++i)
    if (stars[i]) set &= stars[i]->SetSpriteByName(i < count ? "Atlas_GameRun/star_lit" : "Atlas_GameRun/star_gray");
  if (set) starsShown = count;  // else the atlas is still loading: again on the next tick
}

void LevelCompleteViewCtrl::OpenFrom(const tt::Objects& data) {
  m_AnimationState = AnimationState::None;
  timer = 0;
  // The level is over: the banners of play make way, so nothing on the screen
  // still counts targets or celebrates a combo beside "level complete".
  UIManager<OneGoalViewCtrl>::CloseFrom();
  UIManager<LastTenBallViewCtrl>::CloseFrom();
  MomentEntityMgr::EndAll();
  ViewCtrl::OpenFrom(data);
}

void LevelCompleteViewCtrl::OpenSuccess() {
  ViewCtrl::OpenSuccess();
  views::ReportOpened(_UIType());
  NeedUpdate = true;
  auto* v = ViewAs<LevelCompleteView>();
  if (v) v->ShowStars(context_.PanelLevel().GetStar());
  if (v && v->animator) v->animator->SetTrigger("active");
  views::PlaySound(30066);
  m_AnimationState = AnimationState::Open;
  timer = 0;
  if (auto* hud = UIManager<GameRunViewCtrl>::ViewCtrl()) hud->MaskSecOpen();
}

void LevelCompleteViewCtrl::CtrlUpdate(float ms) {
  // The stars follow the score while the banner shows, as the HUD's bar does.
  if (auto* v = ViewAs<LevelCompleteView>(); v && m_AnimationState == AnimationState::Open)
    v->ShowStars(context_.PanelLevel().GetStar());
  timer += ms;
  if (timer <= kShowMs || m_AnimationState != AnimationState::Open) return;
  timer = 0;
  auto* hud = UIManager<GameRunViewCtrl>::ViewCtrl();
  if (hud) hud->MaskSecClose();
  if (hud && context_.Level().StepsLeft() > 1) hud->SkipBtnEnable(true);
  const tt::Object* owner = View && View->_ui ? View->_ui.get() : nullptr;
  tt::Tween::DelayedCall(owner, 0.3f, [c = &context_] { c->EnergyPanel().GameWinWithStep(); });
  m_AnimationState = AnimationState::Close;
  UIManager<LevelCompleteViewCtrl>::CloseFrom();
}

}  // namespace game
