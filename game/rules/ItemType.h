#pragma once
// Item ids of the pre-level items and of the special balls.
#include <cstdint>

namespace game {

enum class ItemType : int32_t {
  None = 0,
  Dynamite = 11001,
  Rocket = 11002,
  Star = 11003,
  Bottle = 11004,
  // 11005 is no item type: as a ball item id it is the fifth special ball.
  Step = 11006,
};

}  // namespace game
