#pragma once
// The logic hub: the seven logic objects of the game, created once after the
// first data load and ticked in a fixed order on the time manager's shared tick.
// It owns the level context, builds it with these objects and the panels' side,
// and hands it to each object it makes; the modules reach each other through it.
#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/ProcessState.h"
#include "game/context/LevelContext.h"
#include "game/entities/BoardEffects.h"
#include "game/hub/GameState.h"
#include "game/hub/PropTargets.h"
#include "game/rules/GameLogicBase.h"

namespace game {

class EntityLogic;
class EnergyLogic;
class LevelLogic;
class PrepareLogic;
class BuildLogic;
class StrengthLogic;
class SceneLogic;
class BallLogic;
class ObstacleLogic;
class PropLogic;

class GameLogic : public tt::Singleton<GameLogic>, public IBoardControl {
 public:
  static constexpr int32_t kLogicCount = 7;

  ~GameLogic() override;

  // Once, when the first data has loaded: creates the seven objects in order, the
  // entity logics, completes the context with `panels`, runs the hearts' offline
  // regeneration and registers the hub tick. Later calls do nothing.
  void InitLogics(const PanelLinks& panels);
  bool Inited() const { return m_EntityLogic != nullptr; }
  // The hub tick: OnUpdate of each object in `Logics` order.
  void Update(int32_t i, float _time);

  // Tears the board down (level won, failed or left): balls, obstacles, energy
  // pickups, a prop in use, then moves every child of the balls and obstacles
  // roots far away.
  void ResetAllEntity() override;
  void ResetCheck();
  void SetControlBuild(bool on) override;
  void ClosBuildLogic() override;

  // Complete once InitLogics has run (the wiring test asks it).
  LevelContext& Context() { return context_; }

  // The objects, for the level flow that drives them; null until InitLogics.
  EntityLogic* GetEntityLogic() const { return m_EntityLogic; }
  BallLogic* GetBallLogic() const;
  ObstacleLogic* GetObstacleLogic() const;
  PropLogic* GetPropLogic() const;
  EnergyLogic* GetEnergyLogic() const { return m_EnergyLogic; }
  LevelLogic* GetLevelLogic() const { return m_LevelLogic; }
  PrepareLogic* GetPrepareLogic() const { return m_PrepareLogic; }
  BuildLogic* GetBuildLogic() const { return m_BuildLogic; }
  StrengthLogic* GetStrengthLogic() const { return m_StrengthLogic; }
  SceneLogic* GetSecneLogic() const { return m_SceneLogic; }

  // In tick order: Entity, Energy, Level, Prepare, Build, Strength, Scene.
  std::array<GameLogicBase*, kLogicCount> Logics{};
  EntityLogic* m_EntityLogic = nullptr;
  EnergyLogic* m_EnergyLogic = nullptr;
  LevelLogic* m_LevelLogic = nullptr;
  PrepareLogic* m_PrepareLogic = nullptr;
  BuildLogic* m_BuildLogic = nullptr;
  StrengthLogic* m_StrengthLogic = nullptr;
  SceneLogic* m_SceneLogic = nullptr;

 private:
  friend class tt::Singleton<GameLogic>;
  GameLogic() = default;
  void BuildContext(const PanelLinks& panels);

  LevelContext context_;
  PlayState playState_;
  BoardEffects effects_;
  std::unique_ptr<PropTargets> propTargets_;
  std::array<std::unique_ptr<GameLogicBase>, kLogicCount> owned_;
};

}  // namespace game
