/*
 * Creates the seven logics once, links them through one LevelContext and ticks them. The logics
 * that need the context get a reference to it while it is still empty; BuildContext fills its
 * slots afterwards from the finished objects, so a constructor must not read them. The time
 * manager's shared event enters at Update. Teardown enters at ResetAllEntity, which passes the
 * work to the board logics and ends with ResetCheck. The typed pointers and Logics only point at
 * the objects; owned_ holds them.
 */
#include "game/hub/GameLogic.h"

#include "Frame/app/CommonRoot.h"
#include "Frame/time/TimeMgr.h"
#include "game/balls/BallLogic.h"
#include "game/hub/BuildLogic.h"
#include "game/hub/EnergyLogic.h"
#include "game/hub/EntityLogic.h"
#include "game/hub/PrepareLogic.h"
#include "game/hub/PropTargets.h"
#include "game/hub/SceneLogic.h"
#include "game/obstacles/ObstacleLogic.h"
#include "game/props/PropLogic.h"
#include "game/rules/LevelLogic.h"
#include "game/rules/StrengthLogic.h"
#include "services/server/GetLogObject.h"

namespace game {

namespace {
// Where board entities are parked when the board is torn down: far outside any view.
constexpr tt::Vector3 kParked{-5000, -5000, -5000};
}  // namespace

// Members are destroyed in reverse order of declaration, so owned_ goes first and the logics'
// destructors still find context_ alive.
GameLogic::~GameLogic() = default;

void GameLogic::InitLogics(const PanelLinks& panels) {
  if (Inited()) return;
  auto entity = std::make_unique<EntityLogic>(context_);
  auto energy = std::make_unique<EnergyLogic>(context_);
  auto level = std::make_unique<LevelLogic>(context_);
  auto prepare = std::make_unique<PrepareLogic>();
  auto build = std::make_unique<BuildLogic>();
  auto strength = std::make_unique<StrengthLogic>(context_);
  auto scene = std::make_unique<SceneLogic>(context_);
  // Taken before the moves below, which leave the local pointers null.
  m_EntityLogic = entity.get();
  m_EnergyLogic = energy.get();
  m_LevelLogic = level.get();
  m_PrepareLogic = prepare.get();
  m_BuildLogic = build.get();
  m_StrengthLogic = strength.get();
  m_SceneLogic = scene.get();
  owned_ = {std::move(entity), std::move(energy), std::move(level), std::move(prepare),
            std::move(build),  std::move(strength), std::move(scene)};
  for (size_t i = 0; i < owned_.size(); ++i) Logics[i] = owned_[i].get();

  // BuildContext reaches the ball, obstacle and prop logics without a null test, so they must
  // exist by then. Ready and InitStrength follow once the context is filled.
  m_EntityLogic->InitEntityLogic();
  BuildContext(panels);
  m_PrepareLogic->Ready();
  m_StrengthLogic->InitStrength();
  if (auto* tm = Utils::Time::TimeMgr::Instance())
    tm->AddEvent(Utils::Time::TimeState::Share, [this, gen = tt::ProcessState::Generation()](int32_t i, float ms) {
      // The callback keeps the generation it was made in and does nothing once that number has
      // changed, so it no longer touches this object.
      if (gen == tt::ProcessState::Generation()) Update(i, ms);
    });
}

void GameLogic::BuildContext(const PanelLinks& panels) {
  LevelContext& c = context_;
  c.play = &playState_;
  c.flow = &playState_;
  m_LevelLogic->ProvideTo(c);
  m_EntityLogic->ReturnBallLogic()->ProvideTo(c);
  m_EntityLogic->ReturnObstacleLogic()->ProvideTo(c);
  m_EnergyLogic->ProvideTo(c);
  m_EntityLogic->RetrunPropLogic()->ProvideTo(c);
  propTargets_ = std::make_unique<PropTargets>(*m_EntityLogic->ReturnBallLogic());
  c.propTargets = propTargets_.get();
  m_PrepareLogic->ProvideTo(c);
  c.effects = &effects_;
  c.scene = m_SceneLogic;
  c.board = this;
  c.hearts = m_StrengthLogic;
  c.panels = panels;
  TT_ASSERT_MSG(c.Missing().empty(), "the level context is not complete");
  LevelLogic* level = m_LevelLogic;
  // Reads m_LevelID on each call rather than copying it now, so the reported stage follows the
  // level.
  GetLogObject::SetStageSource([level] { return level->m_LevelID; });
}

void GameLogic::Update(int32_t i, float _time) {
  for (GameLogicBase* logic : Logics)
    if (logic) logic->OnUpdate(i, _time);
}

void GameLogic::ResetAllEntity() {
  if (!Inited()) return;
  if (BallLogic* balls = m_EntityLogic->ReturnBallLogic()) balls->ResetAllBalls();
  if (ObstacleLogic* obstacles = m_EntityLogic->ReturnObstacleLogic()) obstacles->ResetAllObstacles();
  m_EnergyLogic->ResetAllEnergy();
  // A level can end while a prop is aimed or about to strike.
  if (PropLogic* props = m_EntityLogic->RetrunPropLogic()) props->ResetAllProps();
  ResetCheck();
}

void GameLogic::SetControlBuild(bool on) { m_BuildLogic->SetControlBuild(on); }
void GameLogic::ClosBuildLogic() { m_BuildLogic->ClosBuildLogic(); }

void GameLogic::ResetCheck() {
  for (tt::Transform* root : {CommonRoot::Balls.get(), CommonRoot::Obstacles.get()}) {
    if (!root) continue;
    // The children are moved but stay under their root, so the index and the child count hold
    // during the loop.
    for (int i = 0; i < root->childCount(); ++i) root->GetChild(i)->setPosition(kParked);
  }
}

BallLogic* GameLogic::GetBallLogic() const { return m_EntityLogic ? m_EntityLogic->ReturnBallLogic() : nullptr; }
ObstacleLogic* GameLogic::GetObstacleLogic() const {
  return m_EntityLogic ? m_EntityLogic->ReturnObstacleLogic() : nullptr;
}
PropLogic* GameLogic::GetPropLogic() const { return m_EntityLogic ? m_EntityLogic->RetrunPropLogic() : nullptr; }

}  // namespace game
