#pragma once
// The entity hub: owns the ball, obstacle and prop logics and steps them each frame
// of play, in this order. It does nothing on the hub tick.
#include <array>
#include <cstdint>
#include <memory>

#include "game/context/LevelContext.h"
#include "game/rules/GameLogicBase.h"

namespace game {

class BallLogic;
class ObstacleLogic;
class PropLogic;

class EntityLogic : public GameLogicBase {
 public:
  // The entity logics are made with `context`; the game-over test reads the level's
  // steps and the energy meter through it.
  explicit EntityLogic(const LevelContext& context);
  ~EntityLogic() override;

  // Creates the ball, obstacle and prop logics, in this order.
  void InitEntityLogic();

  void UpdateEntityState(float _millisecond);
  // The board has settled after the last ball: no steps left, and balls, obstacles
  // and energy all at rest (tested in that order, stopping at the first false).
  bool CheckGameOver();

  BallLogic* ReturnBallLogic() const { return m_BallLogic.get(); }
  ObstacleLogic* ReturnObstacleLogic() const { return m_ObstacleLogic.get(); }
  PropLogic* RetrunPropLogic() const { return m_PropLogic.get(); }

 private:
  std::unique_ptr<BallLogic> m_BallLogic;
  std::unique_ptr<ObstacleLogic> m_ObstacleLogic;
  std::unique_ptr<PropLogic> m_PropLogic;
  const LevelContext& context_;
};

}  // namespace game
