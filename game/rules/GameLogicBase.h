#pragma once
// Base of the hub's logic objects. The hub ticks each one on the time manager's
// shared tick; `_time` is the tick length in milliseconds, `i` is unused.
#include <cstdint>

namespace game {

class GameLogicBase {
 public:
  virtual ~GameLogicBase() = default;
  virtual void OnUpdate(int32_t i, float _time) {}
};

}  // namespace game
