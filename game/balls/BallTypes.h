#pragma once
// Ball kinds (item ids of the ball templates) and the ids of the ball states.
#include <cstdint>
#include <string_view>

namespace game {

enum class BallType : int32_t {
  None = 0,
  Number2 = 10001,
  Number4 = 10002,
  Number8 = 10003,
  Number16 = 10004,
  Number32 = 10005,
  Number64 = 10006,
  Number128 = 10007,
  Number256 = 10008,
  Number512 = 1009,  // not 10009: the item table has it so
  Number1024 = 10010,
  Number2048 = 10011,
  BomboBall = 11001,     // dynamite
  MissileBall = 11002,   // rocket
  StarBall = 11003,
  ButterflyBall = 11004,  // the bottle ball
  GoldBall = 11005,
  TrophyBall = 12010,
  HelpBall = 12000,  // the aim-guide ghost, not a Ball
};

// Types above this are special balls.
inline constexpr int32_t kSpecialBallTypeFloor = 11000;
inline constexpr bool IsSpecialType(int32_t type) { return type > kSpecialBallTypeFloor; }
// Numbered ball types are those below the first special ball.
inline constexpr bool IsNumberType(int32_t type) { return type < 11001; }
// The special kinds that can be dealt, drawn or turned into (11001 ... 11005, 12010).
inline constexpr bool IsSpecialKind(int32_t type) { return (type >= 11001 && type <= 11005) || type == 12010; }

enum class BallState : int32_t {
  None = 0,
  BallReadyPipeline = 1,
  BallIdlePipeline = 2,
  BallOutPipeline = 3,
  BallReadyDown = 4,
  BallIdle = 5,
  Compounding = 6,
  BeCompound = 7,
  Compounded = 8,
  CompoundBall = 9,
  Activite = 10,
  BallWaitReset = 11,
  ISChange = 12,
  NeedFly = 13,
  Reset = 14,
};
inline constexpr int32_t kBallStateCount = 15;

// The state's name ("BallIdle"); "" outside the enum.
std::string_view BallStateName(BallState state);

// Ball values run 2, 4, ... 2048: one box per value.
inline constexpr int32_t kMinBallValue = 2;
inline constexpr int32_t kMaxBallValue = 2048;

}  // namespace game
