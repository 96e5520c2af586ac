#include "Frame/pools/PoolMgr.h"
#include "game/obstacles/Kinds.h"
#include "game/obstacles/ObstacleLogic.h"

namespace game {

// Every pooled class of the module registers here, so calling LinkObstaclePools
// keeps the registrations in the linked program.
TT_REGISTER_POOL(CommonObstacle);
TT_REGISTER_POOL(MetlaObstacle);
TT_REGISTER_POOL(WoodenCaseObstacle);
TT_REGISTER_POOL(BucketObstacle);
TT_REGISTER_POOL(FlowerpotObstacle);
TT_REGISTER_POOL(ChildFlowerpotObstacle);
TT_REGISTER_POOL(LockObstacle);
TT_REGISTER_POOL(IronChainObstacle);
TT_REGISTER_POOL(ChildIronChain);
TT_REGISTER_POOL(RockObstacle);
TT_REGISTER_POOL(IceObstacle);
TT_REGISTER_POOL(WallObstacle);
TT_REGISTER_POOL(WallpaperObstacle);
TT_REGISTER_POOL(BombObstacle);
TT_REGISTER_POOL(BlockerCannonObstacle);
TT_REGISTER_POOL(HoleObstacle);

void LinkObstaclePools() {}

}  // namespace game
