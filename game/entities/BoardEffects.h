#pragma once
// The level context's effects, played by the effect and banner managers.
#include "game/context/LevelContext.h"
#include "game/entities/EffectMgr.h"
#include "game/entities/MomentEntity.h"

namespace game {

class BoardEffects final : public IBoardEffects {
 public:
  void PlayEffect(EffectType type, tt::Vector3 pos, tt::Quaternion rot, float seconds) override {
    EffectMgr::PlayEffect(type, EffectDimensionality::_3D, pos, rot, seconds);
  }
  void ShowBanner(int32_t itemId, tt::Vector3 pos, float seconds) override {
    MomentEntityMgr::CreateMomentEntity(itemId, seconds, pos);
  }
};

}  // namespace game
