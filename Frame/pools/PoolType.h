#pragma once
// Pool types. Each value's name is the name of the class that its pool creates
// (see PoolMgr's factory registry); None, Unit, IRONCASEObstacle and Max have no class.
#include <cstdint>
#include <string_view>
#include <vector>

enum class PoolType : int32_t {
  None = 0,
  Unit = 1000,
  Ball = 1001,
  CommonBall = 1002,
  BallNumber = 1003,
  StarBall = 1004,
  BombBall = 1005,
  GoldBall = 1006,
  MissileBall = 1007,
  BottleBall = 1008,
  TrophyBall = 12006,
  Obstacle = 12007,
  CommonObstacle = 12008,
  IRONCASEObstacle = 12009,
  WoodenCaseObstacle = 12010,
  BucketObstacle = 12011,
  FlowerpotObstacle = 12012,
  LockObstacle = 12013,
  IronChainObstacle = 12014,
  RockObstacle = 12015,
  IceObstacle = 12016,
  WallObstacle = 12017,
  WallpaperObstacle = 12018,
  BombObstacle = 12019,
  BlockerCannonObstacle = 12020,
  HoleObstacle = 12021,
  ChildFlowerpotObstacle = 12022,
  ChildIronChain = 12023,
  MetlaObstacle = 12024,
  EnergySphere = 12025,
  GetEnergy = 12026,
  HelpBall = 12027,
  HelpLine = 12028,
  BallTrailRender = 12029,
  HammerProp = 12030,
  DrumProp = 12031,
  GlovesProp = 12032,
  MagicProp = 12033,
  PropHelp = 12034,
  Builds = 12035,
  PlusBuild = 12036,
  BuildArrow = 12037,
  MomentEntity = 12038,
  BuildPreview = 12039,
  Max = 12040,
};

// The value's name ("CommonBall"); "" for a value outside the enum.
std::string_view PoolTypeName(PoolType type);
// Every value, in declaration order, markers included.
const std::vector<PoolType>& AllPoolTypes();
// False for the markers that never have a class: None, Unit, IRONCASEObstacle, Max.
bool PoolTypeHasClass(PoolType type);
