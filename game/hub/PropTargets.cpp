/*
 * Answers a prop's questions about an entity by casting it to Obstacle or Ball at run time. A null
 * pointer or any other kind of entity gives false, and Upgrade leaves it alone, as it does a ball
 * that is no number ball.
 */
#include "game/hub/PropTargets.h"

#include "engine/core/Math.h"
#include "game/balls/Ball.h"
#include "game/balls/BallLogic.h"
#include "game/obstacles/Obstacle.h"

namespace game {

bool PropTargets::IsObstacle(const EntityPhysic* e) const { return dynamic_cast<const Obstacle*>(e) != nullptr; }

bool PropTargets::Standing(const EntityPhysic* e) const {
  if (const auto* o = dynamic_cast<const Obstacle*>(e))
    return !o->ISDied() && o->ObstacleFSMState() != ObstacleState::WaitReset &&
           o->ObstacleFSMState() != ObstacleState::Reset;
  if (const auto* b = dynamic_cast<const Ball*>(e)) return !b->IsLeaving() && b->State() != BallState::Reset;
  return false;
}

bool PropTargets::IsNumberBall(const EntityPhysic* e) const {
  const auto* b = dynamic_cast<const Ball*>(e);
  return b && IsNumberType(b->m_BallType);
}

void PropTargets::Upgrade(EntityPhysic* e) {
  auto* b = dynamic_cast<Ball*>(e);
  if (!b || !IsNumberType(b->m_BallType)) return;
  // Doubles the number, so 64 becomes 128; the saturating product keeps a huge value from
  // overflowing.
  balls_.ChangeValue(b, tt::Mathf::SaturatingMul(2, b->m_Value));
}

}  // namespace game
