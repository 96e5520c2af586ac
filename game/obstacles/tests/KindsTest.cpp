/*
 * Drives laid-out obstacles through hits, death and removal and checks their state, sounds,
 * effects and timing. A table holds what is expected of each kind, and two tests walk it: one sets
 * no targets, so a death leads to WaitReset and a timed removal; the other makes the item a
 * target, so a death leads to NeedFly and a counted flight. The remaining tests cover the edges,
 * such as failed or interrupted flights, map limits, repeated removal and chains. The usual order
 * is to set targets, lay rows, hit, run frames, then read the state.
 */
#include <gtest/gtest.h>

#include "engine/tween/Tween.h"
#include "game/obstacles/tests/ObstacleFixture.h"

namespace game::test {
namespace {

class KindsTest : public ObstacleFixture {};

// What one kind does when hit to death: its sounds while alive and on death, its
// death effect, and how long it lingers before leaving the board.
struct KindCase {
  const char* name;
  int32_t item;
  ObstacleType kind;
  // May overlap the death range: WoodenCase uses 30029 to 30031 for both, so a count taken after
  // its death mixes the two.
  int32_t aliveSound, aliveSounds;  // first id, how many ids (0: none)
  int32_t deathSound, deathSounds;  // on a death that is not a target
  EffectType deathEffect;           // on a death that is not a target (None: none)
  EffectType targetEffect;          // on a death that is a target
  float wait;                       // ms in WaitReset before leaving
  int32_t leaveSound;               // played when it leaves (0: none)
};

// Both table tests run every row. A wait has to stay above 60, because the first test runs wait -
// 60 ms before it looks for the obstacle.
const KindCase kKinds[] = {
    {"WoodenCase", kCrate, ObstacleType::WoodenCase, 30029, 3, 30029, 3, EffectType::eff_WoodenBox_bomb,
     EffectType::eff_WoodenBox_bomb, 300, 0},
    {"Bucket", kBucket, ObstacleType::Bucket, 0, 0, 30075, 3, EffectType::None, EffectType::eff_Barrel_bomb, 300, 0},
    {"Wall", kWall, ObstacleType::Wall, 30122, 3, 30121, 1, EffectType::None, EffectType::None, 300, 0},
    {"Wallpaper", kWallpaper, ObstacleType::Wallpaper, 30051, 2, 30051, 2, EffectType::None,
     EffectType::eff_Wallpaper_bomb, 300, 30050},
    {"Ice", kIce, ObstacleType::Ice, 0, 0, 30057, 3, EffectType::None, EffectType::None, 300, 0},
    {"BlockerCannon", kCannon, ObstacleType::BlockerCannon, 30037, 1, 30037, 1, EffectType::None, EffectType::None,
     1200, 30036},
    {"Flowerpot", kFlowerpot, ObstacleType::Flowerpot, 30087, 1, 30086, 1, EffectType::None, EffectType::None, 300, 0},
};

TEST_F(KindsTest, HitDeathAndLeaveOfEachKind) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.name);
    // Gives each row a fresh board. gtest has already called SetUp once, so that one is torn down
    // first, and gtest's own TearDown after the body pairs with the last SetUp here.
    TearDown();
    SetUp();
    // Two hit points: the first hit of 1 must leave the obstacle alive, the second must kill it.
    // The target list is empty, so the death takes the break-up path.
    Lay({Row(1, k.item, 2, k.kind, {0, -2, 0})});
    Obstacle* o = Get(k.kind);
    ASSERT_NE(o, nullptr);
    // Distinct attackers (the flowerpot ignores a repeat), shared-owned as pooled balls are.
    auto attacker1 = std::make_shared<FakeBall>(), attacker2 = std::make_shared<FakeBall>();

    o->BeAttack(attacker1.get(), 1);
    Run(100);
    EXPECT_FALSE(o->ISDied());
    EXPECT_EQ(o->ObstacleFSMState(), ObstacleState::Idle);
    // Has to be checked before the killing hit, which may play one of the same ids. A sum of 1
    // over the range means one variant was played, whichever it was.
    if (k.aliveSounds) {
      EXPECT_EQ(Played(k.aliveSound, k.aliveSounds), 1);
    }

    o->BeAttack(attacker2.get(), 1);
    EXPECT_TRUE(o->ISDied());
    EXPECT_EQ(o->ObstacleFSMState(), ObstacleState::WaitReset);
    // Brackets the removal by 60 ms, three frames of 20 ms, on either side. With a wait of 300 the
    // obstacle must still be there after 240 ms and be gone after 360 ms.
    Run(k.wait - 60);
    EXPECT_EQ(Count(k.kind), 1u) << "still breaking up";
    EXPECT_FALSE(logic->CheckStability());
    Run(120);
    EXPECT_EQ(Count(k.kind), 0u) << "left after its wait time";
    EXPECT_TRUE(logic->CheckStability());
    EXPECT_EQ(logic->EntityCount(), 0);
    Run(100);
    // At least one rather than exactly one, since the sound of the first hit counts too where the
    // two ranges overlap.
    EXPECT_GE(Played(k.deathSound, k.deathSounds), 1);
    if (k.deathEffect != EffectType::None) {
      EXPECT_EQ(Effects(k.deathEffect), 1);
    }
    if (k.leaveSound) {
      EXPECT_EQ(Played(k.leaveSound), 1);
    }
  }
}

TEST_F(KindsTest, TargetsFlyToTheirSlotAndCountOnce) {
  for (const KindCase& k : kKinds) {
    SCOPED_TRACE(k.name);
    TearDown();
    SetUp();
    // The iron case entry fills slot 0, so the item under test sits in slot 1. Its remaining count
    // starts at 3, and one counted death must leave 2.
    level.targets = {{kIronCase, 1}, {k.item, 3}};
    Lay({Row(1, k.item, 1, k.kind, {1, -2, 0})});
    Obstacle* o = Get(k.kind);
    auto attacker = std::make_shared<FakeBall>();
    o->BeAttack(attacker.get(), 1);
    EXPECT_EQ(o->ObstacleFSMState(), ObstacleState::NeedFly);
    o->BeAttack(attacker.get(), 1);  // an area attack that does not filter the dead
    // Stops in mid-flight to read the layer; the 800 ms that follow make 1100 in total, by which
    // time the obstacle must have landed and left.
    Run(300);
    EXPECT_EQ(o->gameObj()->layer(), tt::Layers::Effect3D) << "drawn above the board while flying";
    Run(800);
    ASSERT_EQ(Count(k.kind), 0u);
    // Exactly one entry, so the second hit on the dead obstacle must not have counted again.
    EXPECT_EQ(level.cut, std::vector<int32_t>{k.item});
    EXPECT_EQ(level.refreshed, std::vector<int32_t>{k.item});
    EXPECT_EQ(level.targets[1].second, 2);
    if (k.targetEffect != EffectType::None) {
      EXPECT_EQ(Effects(k.targetEffect), 1);
    }
    if (k.kind == ObstacleType::Bucket) {
      EXPECT_EQ(Played(30075, 3), 0) << "a flying bucket makes no bucket sound";
    }
  }
}

TEST_F(KindsTest, AMetTargetTakesTheBreakUpPath) {
  // The crate is listed but nothing remains to collect, so ISTarget answers false and the death is
  // handled as that of a non-target.
  level.targets = {{kCrate, 0}};
  Lay({Row(1, kCrate, 1, ObstacleType::WoodenCase, {0, 0, 0})});
  Get(ObstacleType::WoodenCase)->BeAttack(nullptr, 1);
  EXPECT_EQ(Get(ObstacleType::WoodenCase)->ObstacleFSMState(), ObstacleState::WaitReset);
}

TEST_F(KindsTest, IronCaseNeverDiesAndCommonObstaclesAreNeverHit) {
  Lay({Row(1, kIronCase, 1, ObstacleType::IRONCASE, {0, 0, 0}), Row(2, kCrate, 1, ObstacleType::None, {2, 0, 0})});
  Obstacle* iron = Get(ObstacleType::IRONCASE);
  // Five hits of 1 against a single hit point bring m_HP to 0 or below, yet this kind must still
  // not count as died.
  for (int i = 0; i < 5; ++i) iron->BeAttack(nullptr, 1);
  EXPECT_FALSE(iron->ISDied());
  EXPECT_FALSE(iron->CanDestroy());
  EXPECT_LE(iron->m_HP, 0);
  // No hit was made on this one: kind None reports itself died from the start.
  EXPECT_TRUE(Get(ObstacleType::None)->ISDied());
  Run(500);
  EXPECT_EQ(Count(ObstacleType::IRONCASE), 1u);
}

TEST_F(KindsTest, FlightCompletionFailureIsLoggedAndStops) {
  level.targets = {{kCrate, 1}};
  // Makes CutTargetCount throw before it records anything. The exception must end up in the log,
  // with the obstacle still in its box and no tween left playing.
  level.throwOnCut = true;
  Lay({Row(1, kCrate, 1, ObstacleType::WoodenCase, {0, 0, 0})});
  Get(ObstacleType::WoodenCase)->BeAttack(nullptr, 1);
  Run(1300);
  EXPECT_TRUE(log.Contains("target table gone", tt::LogLevel::Error));
  EXPECT_EQ(Count(ObstacleType::WoodenCase), 1u) << "the failed completion removed nothing";
  EXPECT_EQ(tt::Tween::PlayingCount(), 0);
}

TEST_F(KindsTest, AnObstacleGivenBackMidFlightIsNeverCounted) {
  level.targets = {{kCrate, 1}};
  Lay({Row(1, kCrate, 1, ObstacleType::WoodenCase, {0, 0, 0})});
  Obstacle* o = Get(ObstacleType::WoodenCase);
  o->BeAttack(nullptr, 1);
  Run(300);
  // Without a flight under way at this point, the empty cut list below would prove nothing.
  ASSERT_TRUE(o->m_Flight.IsActive());
  logic->RemoveObstacle(o);
  Run(1300);
  EXPECT_TRUE(level.cut.empty());
  EXPECT_EQ(tt::Tween::PlayingCount(), 0);
}

TEST_F(KindsTest, AFlightRequestedBeforeTheModelStartsWhenItArrives) {
  level.targets = {{kCrate, 1}};
  TXTData::TLevelPos r = Row(1, kCrate, 1, ObstacleType::WoodenCase, {0, 0, 0});
  // Goes around Lay, which would wait for the model. Ticking therefore has to be switched on by
  // hand.
  ObstaclePtr o = logic->CreateObstalce(r, true);
  ticking = true;
  ASSERT_FALSE(o->ModelReady);
  o->BeAttack(nullptr, 1);
  EXPECT_EQ(o->ObstacleFSMState(), ObstacleState::NeedFly);
  Run(1500);
  EXPECT_EQ(level.cut.size(), 1u);
}

TEST_F(KindsTest, LimitMapClampsExceptInLevelOneAndWhileFlying) {
  Lay({Row(1, kIronCase, 1, ObstacleType::IRONCASE, {0, 0, 0}), Row(2, kCrate, 1, ObstacleType::WoodenCase, {1, 0, 0})});
  Obstacle* iron = Get(ObstacleType::IRONCASE);
  iron->SetMeshPosition({5, -7, 0.5f});
  // One frame is enough for the clamp: x goes from 5 to 4.4 and y from -7 to -6.5, while z keeps
  // its 0.5.
  Run(20);
  EXPECT_TRUE(Near(iron->m_MeshPos(), {4.4f, -6.5f, 0.5f}));

  // Set after the layout but before the hit, which is early enough for the crate to fly. Slot 0
  // lies at y = 9.
  level.targets = {{kCrate, 1}};
  Obstacle* crate = Get(ObstacleType::WoodenCase);
  crate->BeAttack(nullptr, 1);
  Run(900);
  EXPECT_GT(crate->m_MeshPos().y, 5.5f) << "a flight to the HUD leaves the board";

  level.level = 1;
  iron->SetMeshPosition({5, 0, 0});
  Run(40);
  EXPECT_NEAR(iron->m_MeshPos().x, 5.0f, 1e-4f);
}

TEST_F(KindsTest, ObstaclesOutOfTheMapCountAsSettled) {
  Lay({Row(1, kCrate, 2, ObstacleType::WoodenCase, {0, 0, 0})});
  Obstacle* o = Get(ObstacleType::WoodenCase);
  o->BeAttack(nullptr, 2);
  // No frame runs from here on, so only the change of position can turn the second answer around.
  ticking = false;
  EXPECT_FALSE(logic->CheckStability());
  o->SetMeshPosition({0, -30, 0});
  EXPECT_TRUE(logic->CheckStability());
}

TEST_F(KindsTest, TwoRemovalRequestsResetOnce) {
  Lay({Row(1, kCrate, 1, ObstacleType::WoodenCase, {0, 0, 0})});
  Obstacle* o = Get(ObstacleType::WoodenCase);
  // The generation goes up with a reset, so a second reset would show as gen + 2. The object is
  // still read after its removal and so must outlive its place on the board.
  const uint32_t gen = o->PoolGeneration();
  logic->RemoveObstacle(o);
  logic->RemoveObstacle(o);
  Run(20);
  EXPECT_EQ(o->PoolGeneration(), gen + 1);
  EXPECT_EQ(o->ObstacleFSMState(), ObstacleState::Reset);
}

// Three hit points against hits of 1. The chain's text holds two anchors, 0 and 1, then two link
// poses.
TEST_F(KindsTest, ThirdHitKillsAndRefreshesChainsThen) {
  // A chain from the crate to an iron case lets go exactly when the crate dies.
  Lay({Row(1, kCrate, 3, ObstacleType::WoodenCase, {-1, 0, 0}), Row(2, kIronCase, 1, ObstacleType::IRONCASE, {1, 0, 0}),
       Row(3, kChain, 1, ObstacleType::IronChain, {0, 0, 0}, "0_1;16016_-0.5,0,0_0,0,0&16016_0.5,0,0_0,0,0")});
  Run(100);
  Obstacle* crate = Get(ObstacleType::WoodenCase);
  auto* chain = Get<IronChainObstacle>(ObstacleType::IronChain);
  crate->BeAttack(nullptr, 1);
  crate->BeAttack(nullptr, 1);
  EXPECT_FALSE(crate->ISDied());
  EXPECT_EQ(chain->ObstacleFSMState(), ObstacleState::Idle);
  crate->BeAttack(nullptr, 1);
  EXPECT_TRUE(crate->ISDied());
  // No frame runs between the killing hit and this check, so the chain has to let go within the
  // BeAttack call itself.
  EXPECT_EQ(chain->ObstacleFSMState(), ObstacleState::WaitReset);
}

}  // namespace
}  // namespace game::test
