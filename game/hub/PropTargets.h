#pragma once
// What a prop asks of the board, answered with the ball and obstacle classes: which
// entities are obstacles, which are still in play, and the wand's upgrade through
// the ball logic.
#include "game/context/LevelContext.h"

namespace game {

class BallLogic;

class PropTargets : public IPropTargets {
 public:
  explicit PropTargets(BallLogic& balls) : balls_(balls) {}
  bool IsObstacle(const EntityPhysic* e) const override;
  bool Standing(const EntityPhysic* e) const override;
  bool IsNumberBall(const EntityPhysic* e) const override;
  void Upgrade(EntityPhysic* ball) override;

 private:
  BallLogic& balls_;
};

}  // namespace game
