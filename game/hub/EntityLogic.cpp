/*
 * Makes the ball, obstacle and prop logics as one set, passes each play frame on to them and tells
 * when the board has come to rest.
 */
#include "game/hub/EntityLogic.h"

#include "game/balls/BallLogic.h"
#include "game/obstacles/ObstacleLogic.h"
#include "game/props/PropLogic.h"

namespace game {

EntityLogic::EntityLogic(const LevelContext& context) : context_(context) {}
// Defined here because unique_ptr needs the three complete types to delete them.
EntityLogic::~EntityLogic() = default;

void EntityLogic::InitEntityLogic() {
  if (m_BallLogic) return;
  m_BallLogic = std::make_unique<BallLogic>(context_);
  m_ObstacleLogic = std::make_unique<ObstacleLogic>(context_);
  m_PropLogic = std::make_unique<PropLogic>(context_);
}

void EntityLogic::UpdateEntityState(float ms) {
  if (m_BallLogic) m_BallLogic->OnUpdate_Entitys(ms);
  if (m_ObstacleLogic) m_ObstacleLogic->OnUpdate_Entitys(ms);
  if (m_PropLogic) m_PropLogic->OnUpdate_Entitys(ms);
}

bool EntityLogic::CheckGameOver() {
  if (context_.Level().StepsLeft() > 0) return false;
  // A logic not yet made counts as at rest.
  if (m_BallLogic && !m_BallLogic->CheckStability()) return false;
  if (m_ObstacleLogic && !m_ObstacleLogic->CheckStability()) return false;
  // Asked last, and not a pure question: it can also drop stray pickups.
  if (!context_.Energy().CheckStability()) return false;
  return true;
}

}  // namespace game
