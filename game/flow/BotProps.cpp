// The bot's use of props: with few balls left and a target obstacle still on the
// board, it taps a prop it has, holds the pointer on that obstacle and hits.
#include "Frame/app/CommonRoot.h"
#include "Frame/store/JPropsDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/scene/Camera.h"
#include "game/flow/Bot.h"
#include "game/flow/FlowStats.h"
#include "game/hub/GameLogic.h"
#include "game/hub/GameState.h"
#include "game/obstacles/Obstacle.h"
#include "game/obstacles/ObstacleLogic.h"
#include "game/props/PropLogic.h"
#include "game/rules/LevelLogic.h"
#include "game/views/GameRunView.h"
#include "game/views/PropView.h"

namespace game {

namespace {
constexpr int32_t kLastSteps = 2;  // uses a prop only with this many balls left or fewer
constexpr int kHoldFrames = 4;

// A target obstacle still standing, highest first (the one balls reach last); false
// when none.
bool StandingTarget(const ObstacleLogic& obstacles, const LevelLogic& level, tt::Vector3& at) {
  bool found = false;
  for (const auto& e : obstacles.m_EntityPhysics) {
    auto* o = dynamic_cast<const Obstacle*>(e.get());
    int32_t slot = 0;
    if (!o || o->ISDied() || o->IsOutMap() || !level.ISTarget(o->m_ID, slot)) continue;
    const tt::Vector3 p = o->m_MeshPos();
    if (!found || p.y > at.y) at = p;
    found = true;
  }
  return found;
}
}  // namespace

Bot::Act Bot::UseProp() {
  PropLogic* props = hub_.GetPropLogic();
  LevelLogic* level = hub_.GetLevelLogic();
  ObstacleLogic* obstacles = hub_.GetObstacleLogic();
  GameRunViewCtrl* hud = UIManager<GameRunViewCtrl>::ViewCtrl();
  if (!props || !level || !obstacles || !hud) return Act::Pass;
  PropViewCtrl* panel = UIManager<PropViewCtrl>::ViewCtrl();
  PropView* view = panel && panel->ModelReady() ? panel->_View() : nullptr;
  const bool open = view && view->IsOpen();

  switch (prop_.phase) {
    case 0: {
      if (GameState::_RunState() != EGameState::Running || props->InUse() || !hud->AllReady() ||
          prop_.level == FlowStats::LevelsEnded() || level->m_Step > kLastSteps)
        return Act::Pass;
      if (!StandingTarget(*obstacles, *level, prop_.aim)) return Act::Pass;
      // Hammer, gloves, drum: the first on the bar the bot has (the wand upgrades
      // balls; it is kept).
      for (int slot = 0; slot < 3; ++slot) {
        const int32_t id = views::PropSlots()[slot].itemId;
        if (!JPropsDataMgr::Instance().HasProp(id) || JUserDataMgr::Instance().GetPropCount(id) <= 0) continue;
        if (!TapNode(hud->_View(), ("Bottom/propBtnRoot/btn_prop" + std::to_string(slot)).c_str())) return Act::Pass;
        prop_ = {1, 0, FlowStats::LevelsEnded(), prop_.aim};
        return Act::Acted;
      }
      return Act::Pass;
    }
    case 1: {
      if (!open) {
        // The tap started nothing (the level moved on): back to idle after a while.
        if (++prop_.frames > kPanelSettleFrames) prop_.phase = 0;
        return Act::Wait;
      }
      if (++prop_.frames < kPanelSettleFrames) return Act::Wait;
      tt::Camera* cam = CommonRoot::MainCamera.get();
      if (!cam) return Act::Wait;
      const tt::Vector3 s = cam->WorldToScreenPoint(prop_.aim);
      input_.Drag({s.x, s.y}, {s.x, s.y}, kHoldFrames);
      prop_.phase = 2;
      prop_.frames = 0;
      return Act::Acted;
    }
    case 2: {
      if (!open) {
        prop_.phase = 0;
        return Act::Pass;
      }
      const bool aimed = view->hitBtn && view->hitBtn->interactable();
      // Nothing under the point after all: close, the prop is not spent.
      prop_.phase = 3;
      return TapNode(view, aimed ? "btn_Hit" : "Bg/closeBtn") ? Act::Acted : Act::Wait;
    }
    default:
      if (props->InUse()) return Act::Wait;
      prop_.phase = 0;
      return Act::Pass;
  }
}

}  // namespace game
