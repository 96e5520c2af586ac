#pragma once
// Obstacle kinds as the level layouts write them, the states of an obstacle's
// machine, and the pool each kind is built from. Kinds key the containers, pool
// types key the pools; several numbers recur with different meanings in the two.
#include <cstdint>

#include "Frame/pools/PoolType.h"

namespace game {

enum class ObstacleType : int32_t {
  None = 0,
  IRONCASE = 12001,
  WoodenCase = 12002,
  Bucket = 12003,
  Flowerpot = 12004,
  Lock = 12005,
  Trophy = 12006,  // laid out as a ball
  IronChain = 12007,
  Rock = 12008,
  Ice = 12009,
  Wall = 12010,
  Wallpaper = 12011,
  Bomb = 12012,
  BlockerCannon = 12013,
  Hole = 12014,
  Ball = 12015,  // laid out as a ball
};

enum class ObstacleState : int32_t {
  Idle = 0,
  NeedFly = 1,
  Active = 2,
  WaitReset = 3,
  Reset = 4,
};

// The pool a kind is built from; PoolType::None for the kinds laid out as balls
// and for values outside the enum.
constexpr PoolType ObstaclePoolType(int32_t kind) {
  switch (static_cast<ObstacleType>(kind)) {
    case ObstacleType::None: return PoolType::CommonObstacle;
    case ObstacleType::IRONCASE: return PoolType::MetlaObstacle;
    case ObstacleType::WoodenCase: return PoolType::WoodenCaseObstacle;
    case ObstacleType::Bucket: return PoolType::BucketObstacle;
    case ObstacleType::Flowerpot: return PoolType::FlowerpotObstacle;
    case ObstacleType::Lock: return PoolType::LockObstacle;
    case ObstacleType::IronChain: return PoolType::IronChainObstacle;
    case ObstacleType::Rock: return PoolType::RockObstacle;
    case ObstacleType::Ice: return PoolType::IceObstacle;
    case ObstacleType::Wall: return PoolType::WallObstacle;
    case ObstacleType::Wallpaper: return PoolType::WallpaperObstacle;
    case ObstacleType::Bomb: return PoolType::BombObstacle;
    case ObstacleType::BlockerCannon: return PoolType::BlockerCannonObstacle;
    case ObstacleType::Hole: return PoolType::HoleObstacle;
    default: return PoolType::None;
  }
}

// Ball item ids an ice block holds as a ball rather than an obstacle: ordinary
// and special balls (below 11006) and the trophy ball.
constexpr bool IceHoldsBall(int32_t itemId) { return itemId < 11006 || itemId == 12010; }

// The kind an obstacle held in ice is built as, from the Type of its item's row in
// "Tables/Obstacles": a bomb stays a live bomb, anything else is decorative and
// only counts when it is a target of the level.
constexpr ObstacleType IceContentKind(int32_t obstacleRowType) {
  return static_cast<ObstacleType>(obstacleRowType) == ObstacleType::Bomb ? ObstacleType::Bomb : ObstacleType::None;
}

}  // namespace game
