#pragma once
// The entity hub: owns the ball, obstacle and prop logics and steps them each frame
// of play, in this order. It does nothing on the hub tick.
#include <array>
#include <cstdint>
#include <memory>

#include "game/rules/GameLogicBase.h"

class LevelLogic;
class EnergyLogic;
namespace game {
class BallLogic;
class ObstacleLogic;
class EntityLogicBase;
}  // namespace game

class EntityLogic : public GameLogicBase {
 public:
  EntityLogic();
  ~EntityLogic() override;

  // Creates the ball, obstacle and prop logics, in this order.
  void InitEntityLogic();
  // Binds the level rules (steps) and the energy meter the game-over test reads.
  void Bind(LevelLogic* level, EnergyLogic* energy) {
    level_ = level;
    energy_ = energy;
  }

  void UpdateEntityState(float _millisecond);
  // The board has settled after the last ball: no steps left, and balls, obstacles
  // and energy all at rest (tested in that order, stopping at the first false).
  bool CheckGameOver();

  game::BallLogic* ReturnBallLogic() const { return m_BallLogic.get(); }
  game::ObstacleLogic* ReturnObstacleLogic() const { return m_ObstacleLogic.get(); }
  // Null until the props exist.
  game::EntityLogicBase* RetrunPropLogic() const { return m_PropLogic.get(); }

 private:
  std::unique_ptr<game::BallLogic> m_BallLogic;
  std::unique_ptr<game::ObstacleLogic> m_ObstacleLogic;
  std::unique_ptr<game::EntityLogicBase> m_PropLogic;
  LevelLogic* level_ = nullptr;
  EnergyLogic* energy_ = nullptr;
};
