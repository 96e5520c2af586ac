/*
 * Answers the obstacle services' level questions by forwarding to the held LevelLogic. A null
 * pointer is allowed: LevelID gives 0, the two hole ball calls give -1, ISTarget falls back to the
 * base class, and the other calls do nothing.
 */
#include "game/obstacles/LevelTargets.h"

#include "game/rules/LevelLogic.h"

namespace game {

int32_t LevelLogicTargets::LevelID() const { return level_ ? level_->m_LevelID : 0; }

bool LevelLogicTargets::ISTarget(int32_t _id, int32_t& _index) {
  if (!level_) return IObstacleLevel::ISTarget(_id, _index);
  return level_->ISTarget(_id, _index);
}

void LevelLogicTargets::CutTargetCount(int32_t _id) {
  if (level_) level_->CutTargetCount(_id);
}

void LevelLogicTargets::RefeshTargetView(int32_t _targetid) {
  if (level_) level_->RefeshTargetView(_targetid);
}

int32_t LevelLogicTargets::RandomHoleBallID() { return level_ ? level_->RandomHoleBallID() : -1; }

int32_t LevelLogicTargets::RandomHoleBallValue() { return level_ ? level_->RandomHoleBallValue() : -1; }

}  // namespace game
