#pragma once
// Base of the three entity logics (balls, obstacles, props) the entity hub ticks
// each frame of play. Only OnUpdate_Entitys is ever called.
#include <cstdint>

namespace game {

class EntityLogicBase {
 public:
  virtual ~EntityLogicBase() = default;
  virtual void OnUpdate_Entitys(float _milliseconds) = 0;
  virtual void ResetEntity() = 0;
  virtual int32_t EntityLoadProgress() = 0;
};

}  // namespace game
