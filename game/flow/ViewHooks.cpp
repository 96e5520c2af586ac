/*
 * Fills the callback slots of the ball, level, strength and scene logic with lambdas that call
 * into the panels, and gives the obstacles an adapter object for the same purpose. The lambdas
 * capture nothing and look their controller up at the time of the call, so a HUD may come and go
 * without being wired again. Without a HUD, its commands do nothing and its queries return a
 * fallback.
 */
#include "game/flow/ViewHooks.h"

#include "Frame/ui/UIManager.h"
#include "game/balls/BallLogic.h"
#include "game/hub/GameLogic.h"
#include "game/hub/SceneLogic.h"
#include "game/obstacles/ObstacleServices.h"
#include "game/rules/LevelLogic.h"
#include "game/rules/StrengthLogic.h"
#include "game/views/GameRunView.h"
#include "game/views/LevelPanels.h"
#include "game/views/MainView.h"
#include "game/views/PanelStubs.h"

namespace {
// May be null, and is asked afresh on each use; callers must not keep the pointer.
GameRunViewCtrl* Hud() { return UIManager<GameRunViewCtrl>::ViewCtrl(); }

class HudForObstacles : public game::IObstacleHud {
 public:
  tt::Vector3 EliminateTargetPos(int32_t index) override {
    GameRunViewCtrl* hud = Hud();
    return hud ? hud->EliminateTargetPos(index) : IObstacleHud::EliminateTargetPos(index);
  }
  void AllLandLeave() override {
    if (GameRunViewCtrl* hud = Hud()) hud->AllLandLeave();
  }
  void AllLandCome() override {
    if (GameRunViewCtrl* hud = Hud()) hud->AllLandCome();
  }
};

// Owns the adapter whose address ObstacleServices holds. The destructor takes that address back so
// it cannot dangle, asking first whether the services still exist at teardown.
struct Installed : tt::Singleton<Installed> {
  HudForObstacles hud;
  ~Installed() {
    if (game::ObstacleServices::Exists()) game::ObstacleServices::SetHud(nullptr);
  }
};
}  // namespace

void WireViewHooks() {
  game::BallLogic* balls = GameLogic::GetBallLogic();
  LevelLogic* level = GameLogic::GetLevelLogic();
  // Ball and level logic are both required: without either, nothing is wired, the obstacles' HUD
  // included. Strength and scene logic are optional further down.
  if (!balls || !level) return;

  game::BallLogicHooks& h = balls->hooks;
  h.HudExists = [] { return Hud() != nullptr; };
  h.SetCanDrop = [](bool on) {
    if (GameRunViewCtrl* hud = Hud()) hud->SetCanDrop(on);
  };
  h.EliminateTargetPos = [](int32_t slot) {
    GameRunViewCtrl* hud = Hud();
    // With no HUD the caller still gets a point to aim at.
    return hud ? hud->EliminateTargetPos(slot) : tt::Vector3{0, 8, 0};
  };
  h.SetLimitOperation = [](bool on) {
    if (GameRunViewCtrl* hud = Hud()) hud->LimitOperation = on;
  };
  h.DisposeFingerGuide = [] { UIManager<FingerGuideViewCtrl>::DisposeFrom(); };
  h.ShowPoints = [](tt::Vector3 pos, int32_t points, int32_t combo) {
    if (GameRunViewCtrl* hud = Hud()) hud->ShowPoints(pos, points, combo);
  };

  level->hooks.OpenLastTenBall = [] { UIManager<LastTenBallViewCtrl>::OpenFrom(); };
  level->hooks.OpenOneGoal = [] { UIManager<OneGoalViewCtrl>::OpenFrom(); };
  level->hooks.RefeshEliminateTarget = [](int32_t slot, int32_t count) {
    if (GameRunViewCtrl* hud = Hud()) hud->RefeshEliminateTarget(slot, count);
  };
  level->hooks.ProgressBar = [](float fill) {
    if (GameRunViewCtrl* hud = Hud()) hud->ProgressBar(fill);
  };

  // Either the main screen or the heart panel is enough for a yes.
  if (StrengthLogic* strength = GameLogic::GetStrengthLogic())
    strength->hooks.HasHeartViews = [] { return UIManager<MainViewCtrl>::ViewCtrl() || UIManager<HeartViewCtrl>::ViewCtrl(); };
  if (SceneLogic* scene = GameLogic::GetSecneLogic())
    scene->ClearLimitOperation = [] {
      if (GameRunViewCtrl* hud = Hud()) hud->LimitOperation = false;
    };
  game::ObstacleServices::SetHud(&Installed::Instance().hud);
}
