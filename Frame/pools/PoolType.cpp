/*
 * Ties pool type values to their names through one constant table that all the lookups here depend
 * on. PoolTypeName searches it from the front, AllPoolTypes copies its types out in table order,
 * and PoolTypeHasClass rejects the four markers and whatever has no row. A new enum value
 * therefore stays unknown to the pools' checks until it gets a row.
 */
#include "Frame/pools/PoolType.h"

#include <utility>

namespace {
struct Named {
  PoolType type;
  std::string_view name;
};
// The # operator turns the token itself into text, so TT_POOL_NAME(Ball) gives {PoolType::Ball,
// "Ball"} and name and value cannot drift apart.
#define TT_POOL_NAME(n) Named{PoolType::n, #n}
constexpr Named kNames[] = {
    TT_POOL_NAME(None), TT_POOL_NAME(Unit), TT_POOL_NAME(Ball), TT_POOL_NAME(CommonBall),
    TT_POOL_NAME(BallNumber), TT_POOL_NAME(StarBall), TT_POOL_NAME(BombBall), TT_POOL_NAME(GoldBall),
    TT_POOL_NAME(MissileBall), TT_POOL_NAME(BottleBall), TT_POOL_NAME(TrophyBall), TT_POOL_NAME(Obstacle),
    TT_POOL_NAME(CommonObstacle), TT_POOL_NAME(IRONCASEObstacle), TT_POOL_NAME(WoodenCaseObstacle),
    TT_POOL_NAME(BucketObstacle), TT_POOL_NAME(FlowerpotObstacle), TT_POOL_NAME(LockObstacle),
    TT_POOL_NAME(IronChainObstacle), TT_POOL_NAME(RockObstacle), TT_POOL_NAME(IceObstacle),
    TT_POOL_NAME(WallObstacle), TT_POOL_NAME(WallpaperObstacle), TT_POOL_NAME(BombObstacle),
    TT_POOL_NAME(BlockerCannonObstacle), TT_POOL_NAME(HoleObstacle), TT_POOL_NAME(ChildFlowerpotObstacle),
    TT_POOL_NAME(ChildIronChain), TT_POOL_NAME(MetlaObstacle), TT_POOL_NAME(EnergySphere),
    TT_POOL_NAME(GetEnergy), TT_POOL_NAME(HelpBall), TT_POOL_NAME(HelpLine), TT_POOL_NAME(BallTrailRender),
    TT_POOL_NAME(HammerProp), TT_POOL_NAME(DrumProp), TT_POOL_NAME(GlovesProp), TT_POOL_NAME(MagicProp),
    TT_POOL_NAME(PropHelp), TT_POOL_NAME(Builds), TT_POOL_NAME(PlusBuild), TT_POOL_NAME(BuildArrow),
    TT_POOL_NAME(MomentEntity), TT_POOL_NAME(BuildPreview), TT_POOL_NAME(Max),
};
#undef TT_POOL_NAME
}  // namespace

// The views point at string literals, so callers may keep them for the whole run.
std::string_view PoolTypeName(PoolType type) {
  for (const Named& n : kNames)
    if (n.type == type) return n.name;
  return {};
}

const std::vector<PoolType>& AllPoolTypes() {
  static const std::vector<PoolType> all = [] {
    std::vector<PoolType> v;
    for (const Named& n : kNames) v.push_back(n.type);
    return v;
  }();
  return all;
}

// The name test catches integers cast to the enum without a row, such as 5.
bool PoolTypeHasClass(PoolType type) {
  return type != PoolType::None && type != PoolType::Unit && type != PoolType::IRONCASEObstacle &&
         type != PoolType::Max && !PoolTypeName(type).empty();
}
