#pragma once
// The obstacle services' level answers from the level rules. The hub installs one
// (ObstacleServices::SetLevel) next to its LevelLogic; it must outlive the install.
#include "game/obstacles/ObstacleServices.h"

class LevelLogic;

namespace game {

class LevelLogicTargets : public IObstacleLevel {
 public:
  explicit LevelLogicTargets(LevelLogic* level) : level_(level) {}
  int32_t LevelID() const override;
  bool ISTarget(int32_t _id, int32_t& _index) override;
  void CutTargetCount(int32_t _id) override;
  void RefeshTargetView(int32_t _targetid) override;
  int32_t RandomHoleBallID() override;
  int32_t RandomHoleBallValue() override;

 private:
  LevelLogic* level_;
};

}  // namespace game
