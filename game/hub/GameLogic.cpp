#include "game/hub/GameLogic.h"

#include "Frame/app/CommonRoot.h"
#include "Frame/time/TimeMgr.h"
#include "game/balls/BallLogic.h"
#include "game/hub/BuildLogic.h"
#include "game/hub/EnergyLogic.h"
#include "game/hub/EntityLogic.h"
#include "game/hub/GameState.h"
#include "game/hub/HubAdapters.h"
#include "game/hub/PrepareLogic.h"
#include "game/hub/SceneLogic.h"
#include "game/obstacles/Kinds.h"
#include "game/obstacles/ObstacleLogic.h"
#include "game/rules/LevelLogic.h"
#include "game/rules/StrengthLogic.h"
#include "services/server/GetLogObject.h"

namespace {
// Where board entities are parked when the board is torn down: far outside any view.
constexpr tt::Vector3 kParked{-5000, -5000, -5000};

struct Adapters : tt::Singleton<Adapters> {
  std::unique_ptr<HubObstacleLevel> level;
  std::unique_ptr<HubObstacleBalls> balls;
  ~Adapters() {
    if (game::ObstacleServices::Exists()) {
      game::ObstacleServices::SetLevel(nullptr);
      game::ObstacleServices::SetBalls(nullptr);
    }
  }
};

game::LockObstacle* AsLock(game::EntityPhysic* e) { return dynamic_cast<game::LockObstacle*>(e); }
}  // namespace

GameLogic::~GameLogic() = default;

GameLogic* GameLogic::Live() { return Exists() && Instance().Inited() ? &Instance() : nullptr; }

void GameLogic::InitLogics() {
  if (Inited()) return;
  auto entity = std::make_unique<EntityLogic>();
  auto energy = std::make_unique<EnergyLogic>();
  auto level = std::make_unique<LevelLogic>();
  auto prepare = std::make_unique<PrepareLogic>();
  auto build = std::make_unique<BuildLogic>();
  auto strength = std::make_unique<StrengthLogic>();
  auto scene = std::make_unique<SceneLogic>();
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

  m_EntityLogic->InitEntityLogic();
  m_PrepareLogic->Ready();
  WireHooks();
  m_StrengthLogic->InitStrength();
  if (auto* tm = Utils::Time::TimeMgr::Instance())
    tm->AddEvent(Utils::Time::TimeState::Share, [](int32_t i, float ms) {
      if (GameLogic* hub = Live()) hub->Update(i, ms);
    });
}

void GameLogic::WireHooks() {
  game::BallLogic* balls = m_EntityLogic->ReturnBallLogic();
  game::ObstacleLogic* obstacles = m_EntityLogic->ReturnObstacleLogic();
  LevelLogic* level = m_LevelLogic;
  PrepareLogic* prepare = m_PrepareLogic;
  SceneLogic* scene = m_SceneLogic;
  EnergyLogic* energy = m_EnergyLogic;
  auto running = [] { return GameState::_RunState() == EGameState::Running; };

  m_EntityLogic->Bind(level, energy);
  m_EnergyLogic->Bind(level, balls, scene);
  m_SceneLogic->Bind(level, balls);
  balls->SetLevelLogic(level);

  level->hooks.CacheStep = [prepare] { return prepare->m_CacheStep(); };
  level->hooks.IsRunning = running;
  level->hooks.StartCutStep = [scene](float ms) { scene->StartCutStep(ms); };
  m_StrengthLogic->hooks.IsRunning = running;

  game::BallLogicHooks& h = balls->hooks;
  h.IsRunning = running;
  h.IsGameWin = [] { return GameState::_RunState() == EGameState::GameWin; };
  h.EnterLastStep = [] { GameState::SetRunState(EGameState::LastStep); };
  h.AddCompoundEnergy = [energy](int32_t v) { energy->AddCompoundEnergy(v); };
  h.AddDoubleHitEnergy = [energy](int32_t n) { energy->AddDoubleHitEnergy(n); };
  h.RefeshSlider = [energy] { energy->RefeshSlider(); };
  h.RemoveSceneEntityObs = [obstacles](game::EntityPhysic* e) { obstacles->RemoveSceneEntityObs(e); };
  h.AddHole = [obstacles] { obstacles->AddHole(); };
  h.HasLock = [obstacles](int32_t value) -> game::EntityPhysic* {
    game::Obstacle* lock = nullptr;
    return obstacles->HasLock(lock, value) ? lock : nullptr;
  };
  h.LockCanFly = [](game::EntityPhysic* e) {
    game::LockObstacle* lock = AsLock(e);
    return lock && lock->CanFly;
  };
  h.SetLockCanFly = [](game::EntityPhysic* e, bool on) {
    if (game::LockObstacle* lock = AsLock(e)) lock->CanFly = on;
  };
  h.OpenLock = [](game::EntityPhysic* e) {
    game::LockObstacle* lock = AsLock(e);
    return lock && lock->Open();
  };
  h.IsIceObstacle = [](game::EntityPhysic* e) {
    auto* obs = dynamic_cast<game::Obstacle*>(e);
    return obs && obs->m_ObstacleType == ObstacleType::Ice;
  };
  h.PipelineAnimation = [scene] { scene->PipelineAnimation(); };
  h.SceneOpenLock = [scene] { scene->OpenLock(); };
  h.SubPrePareBall = [prepare](int32_t& id) { return prepare->SubPrePareBall(id); };

  Adapters& a = Adapters::Instance();
  a.level = std::make_unique<HubObstacleLevel>(level);
  a.balls = std::make_unique<HubObstacleBalls>(balls);
  game::ObstacleServices::SetLevel(a.level.get());
  game::ObstacleServices::SetBalls(a.balls.get());
  GetLogObject::SetStageSource([level] { return level->m_LevelID; });
}

void GameLogic::Update(int32_t i, float _time) {
  for (GameLogicBase* logic : Logics)
    if (logic) logic->OnUpdate(i, _time);
}

void GameLogic::ResetAllEntity() {
  if (!Inited()) return;
  if (game::BallLogic* balls = m_EntityLogic->ReturnBallLogic()) balls->ResetAllBalls();
  if (game::ObstacleLogic* obstacles = m_EntityLogic->ReturnObstacleLogic()) obstacles->ResetAllObstacles();
  m_EnergyLogic->ResetAllEnergy();
  ResetCheck();
}

void GameLogic::ResetCheck() {
  for (tt::Transform* root : {CommonRoot::Balls.get(), CommonRoot::Obstacles.get()}) {
    if (!root) continue;
    for (int i = 0; i < root->childCount(); ++i) root->GetChild(i)->setPosition(kParked);
  }
}

EntityLogic* GameLogic::GetEntityLogic() { return Live() ? Instance().m_EntityLogic : nullptr; }
game::BallLogic* GameLogic::GetBallLogic() { return Live() ? Instance().m_EntityLogic->ReturnBallLogic() : nullptr; }
game::ObstacleLogic* GameLogic::GetObstacleLogic() { return Live() ? Instance().m_EntityLogic->ReturnObstacleLogic() : nullptr; }
game::EntityLogicBase* GameLogic::GetPropLogic() { return Live() ? Instance().m_EntityLogic->RetrunPropLogic() : nullptr; }
EnergyLogic* GameLogic::GetEnergyLogic() { return Live() ? Instance().m_EnergyLogic : nullptr; }
LevelLogic* GameLogic::GetLevelLogic() { return Live() ? Instance().m_LevelLogic : nullptr; }
PrepareLogic* GameLogic::GetPrepareLogic() { return Live() ? Instance().m_PrepareLogic : nullptr; }
BuildLogic* GameLogic::GetBuildLogic() { return Live() ? Instance().m_BuildLogic : nullptr; }
StrengthLogic* GameLogic::GetStrengthLogic() { return Live() ? Instance().m_StrengthLogic : nullptr; }
SceneLogic* GameLogic::GetSecneLogic() { return Live() ? Instance().m_SceneLogic : nullptr; }
