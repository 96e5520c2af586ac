#include "game/hub/EntityLogic.h"

#include "game/balls/BallLogic.h"
#include "game/hub/EnergyLogic.h"
#include "game/obstacles/ObstacleLogic.h"
#include "game/rules/LevelLogic.h"

EntityLogic::EntityLogic() = default;
EntityLogic::~EntityLogic() = default;

void EntityLogic::InitEntityLogic() {
  if (m_BallLogic) return;
  m_BallLogic = std::make_unique<game::BallLogic>();
  m_ObstacleLogic = std::make_unique<game::ObstacleLogic>();
  // The prop logic joins here once props exist.
}

void EntityLogic::UpdateEntityState(float ms) {
  if (m_BallLogic) m_BallLogic->OnUpdate_Entitys(ms);
  if (m_ObstacleLogic) m_ObstacleLogic->OnUpdate_Entitys(ms);
  if (m_PropLogic) m_PropLogic->OnUpdate_Entitys(ms);
}

bool EntityLogic::CheckGameOver() {
  if (!level_ || level_->m_Step > 0) return false;
  if (m_BallLogic && !m_BallLogic->CheckStability()) return false;
  if (m_ObstacleLogic && !m_ObstacleLogic->CheckStability()) return false;
  if (energy_ && !energy_->CheckStability()) return false;
  return true;
}
