/*
 * Plays small boards through the obstacle logic and checks how rocks, chains, ice, locks, holes,
 * bombs, cannons and flowerpots react to hits, passing time and resets. A test lays rows, fetches
 * live obstacles by kind, hits them directly, lets frames pass, then looks at states, counts,
 * sounds and effects. The level and the balls are largely fakes held by the fixture, so a target
 * list changed in the middle of a test decides where the next death leads. Several checks sit just
 * before and just after a timer runs out, which ties them to the durations in the obstacle code.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/anim/ParticleSystem.h"
#include "engine/physics/CharacterJoint.h"
#include "game/obstacles/tests/ObstacleFixture.h"
#include "game/rules/LevelLogic.h"

namespace game::test {
namespace {

// Adds nothing to the fixture; it gives these tests their own suite name.
class BehaviourTest : public ObstacleFixture {};

// --- rocks ---

TEST_F(BehaviourTest, RockSplitsIntoTwoSmallerRocksHalfItsWidthApart) {
  Lay({Row(1, kRock, 3, ObstacleType::Rock, {0, -3, 0})});
  ticking = false;  // keep it where it was laid (no fall)
  auto* rock = Get<RockObstacle>(ObstacleType::Rock);
  RunFrames(2);
  const float scale = rock->LocalScale().x;
  EXPECT_NEAR(scale, 1.4f, 1e-4f) << "scale of the HP-3 row of Tables/Rocks";
  // Taken before the hit, because the parent leaves the board when it splits and the fragments are
  // measured from this point.
  const tt::Vector3 at = rock->m_MeshPos();
  ticking = true;
  rock->BeAttack(nullptr, 1);
  rock->BeAttack(nullptr, 1);  // a second hit inside the split time changes nothing
  EXPECT_EQ(rock->ObstacleFSMState(), ObstacleState::Active);
  EXPECT_EQ(rock->m_HP, 3);
  // A frame is 20 ms, so 14 frames stop at 280 ms and two more reach 320 ms; the split has to fall
  // between the two.
  RunFrames(14);  // 280 ms: not yet
  EXPECT_EQ(Count(ObstacleType::Rock), 1u);
  RunFrames(2);
  ASSERT_EQ(Count(ObstacleType::Rock), 2u) << "split once";
  // Create adds the fragment with the negative offset first, so index 0 is the left one.
  auto* left = Get<RockObstacle>(ObstacleType::Rock, 0);
  auto* right = Get<RockObstacle>(ObstacleType::Rock, 1);
  EXPECT_EQ(left->m_HP, 2);
  EXPECT_EQ(right->m_HP, 2);
  EXPECT_FALSE(left->ISDied());
  EXPECT_NEAR(left->m_StartPos.x, at.x - 0.5f * scale, 0.05f);
  EXPECT_NEAR(right->m_StartPos.x, at.x + 0.5f * scale, 0.05f);
  EXPECT_EQ(logic->EntityCount(), 0) << "fragments are not in the layout's entity list";
  // Gives the fragments' models time to arrive before ModelReady is checked.
  Run(40);
  EXPECT_TRUE(left->ModelReady);
  // The parent was hit at 3 hit points, so the sound is 30109 + 3 = 30112.
  EXPECT_GE(Played(30112), 1) << "30109 + hit points";
}

TEST_F(BehaviourTest, RockOfOneHitPointLeavesOrFlies) {
  // Two equal rocks take the two ways out: the first dies while the level has no targets, the
  // second after rocks have become one.
  Lay({Row(1, kRock, 1, ObstacleType::Rock, {-2, -3, 0}), Row(2, kRock, 1, ObstacleType::Rock, {2, -3, 0})});
  auto* a = Get<RockObstacle>(ObstacleType::Rock, 0);
  a->BeAttack(nullptr, 1);
  EXPECT_EQ(a->ObstacleFSMState(), ObstacleState::WaitReset);
  Run(320);
  EXPECT_EQ(Count(ObstacleType::Rock), 1u);
  level.targets = {{kRock, 4}};
  // The first rock has left its box by now, so index 0 is the second one.
  auto* b = Get<RockObstacle>(ObstacleType::Rock, 0);
  b->BeAttack(nullptr, 1);
  EXPECT_EQ(b->ObstacleFSMState(), ObstacleState::NeedFly);
  // Long enough for the flight to end, which is when the target count is expected to have been
  // cut, once.
  Run(1100);
  EXPECT_EQ(level.cut, std::vector<int32_t>{kRock});
}

// --- iron chains ---

struct ChainCase {
  // Goes to SCOPED_TRACE, so a failure names the case it came from.
  const char* name;
  ObstacleType anchorB;
  int32_t itemB;
  bool ballB;
  // What the death of the first crate alone must do, while anchor B is still on the board.
  bool releasedWhenCrateDies;
};

TEST_F(BehaviourTest, ChainReleaseRules) {
  // A chain holds on while a crate at either end is alive. An iron case or a ball at the other end
  // does not keep it, so in those cases the one crate's death releases it.
  const ChainCase cases[] = {
      {"crate and iron case", ObstacleType::IRONCASE, kIronCase, false, true},
      {"two crates", ObstacleType::WoodenCase, kCrate, false, false},
      {"ball and crate", ObstacleType::Ball, 10003, true, true},
  };
  for (const ChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already called SetUp once, so closing that board first and opening a new
    // one keeps the calls paired and gives the case a fresh board.
    TearDown();
    SetUp();
    // The chain's "0_1" are positions in the entity list, not row ids: row 1 is entity 0 and row 2
    // is entity 1. Its three links follow the semicolon.
    Lay({Row(1, kCrate, 1, ObstacleType::WoodenCase, {-2, 0, 0}),
         Row(2, c.itemB, 1, c.anchorB, {2, 0, 0}, c.ballB ? "0_8" : ""),
         Row(3, kChain, 1, ObstacleType::IronChain, {0, 0, 0},
             "0_1;16016_-1,0,0_0,0,0&16016_0,0,0_0,0,0&16016_1,0,0_0,0,0")});
    Run(100);
    auto* chain = Get<IronChainObstacle>(ObstacleType::IronChain);
    ASSERT_EQ(chain->m_ChildIronChains.size(), 3u);
    EXPECT_EQ(chain->m_CheckCreate, IronChainObstacle::CheckCreate::None) << "assembled";
    ChildIronChain* first = chain->m_ChildIronChains[0].get();
    EXPECT_EQ(first->gameObj()->layer(), tt::Layers::Chain);
    EXPECT_TRUE(first->_CharacterJoint) << "each link is tied to the next";
    EXPECT_TRUE(chain->m_ChildIronChains[2]->_CharacterJoint) << "the last link is tied to anchor B";

    Get(ObstacleType::WoodenCase, 0)->BeAttack(nullptr, 1);
    EXPECT_EQ(chain->ObstacleFSMState() == ObstacleState::WaitReset, c.releasedWhenCrateDies);
    if (c.releasedWhenCrateDies) {
      EXPECT_FALSE(first->_CharacterJoint) << "links let go of each other";
      // With the 200 ms below this brackets the 2000 ms wait: still there at 1900, gone at 2100.
      Run(1900);
      EXPECT_EQ(Count(ObstacleType::IronChain), 1u);
      Run(200);
      EXPECT_EQ(Count(ObstacleType::IronChain), 0u) << "gone 2000 ms after the release";
      EXPECT_GE(Played(30038), 1);
    } else {
      // No frame has run since the first crate died, so it is still in its box and index 1 is the
      // second crate.
      Get(ObstacleType::WoodenCase, 1)->BeAttack(nullptr, 1);
      EXPECT_EQ(chain->ObstacleFSMState(), ObstacleState::WaitReset) << "released once both are gone";
    }
  }
}

TEST_F(BehaviourTest, AChainListedBeforeItsAnchorsHoldsThemOnEveryPlay) {
  // The second play reuses the pooled chain, whose model then arrives at once,
  // while the rows of its anchors are not laid yet.
  for (int play = 1; play <= 2; ++play) {
    SCOPED_TRACE(play);
    // The chain is itself entity 0 here, so its anchors are "1_2", positions that are not filled
    // yet when its own row is handled.
    Lay({Row(1, kChain, 1, ObstacleType::IronChain, {0, 0, 0}, "1_2;16016_-1,0,0_0,0,0&16016_1,0,0_0,0,0"),
         Row(2, kCrate, 2, ObstacleType::WoodenCase, {-2, 0, 0}), Row(3, kIronCase, 1, ObstacleType::IRONCASE, {2, 0, 0})});
    Run(100);
    auto* chain = Get<IronChainObstacle>(ObstacleType::IronChain);
    EXPECT_EQ(chain->m_RelevanceObstacles.size(), 2u);
    EXPECT_EQ(chain->ObstacleFSMState(), ObstacleState::Idle) << "holding on";
    EXPECT_TRUE(chain->m_ChildIronChains[1]->_CharacterJoint) << "assembled up to anchor B";
    EXPECT_FALSE(log.Contains("iron chain", tt::LogLevel::Error));
    // The crate has 2 hit points, so one hit of value 2 kills it.
    Get(ObstacleType::WoodenCase)->BeAttack(nullptr, 2);
    EXPECT_EQ(chain->ObstacleFSMState(), ObstacleState::WaitReset) << "lets go when the crate dies";
    ticking = false;
    // Sends the chain back to its pool, which is what lets the second pass reuse it.
    logic->ResetAllObstacles();
  }
}

TEST_F(BehaviourTest, MalformedChainsAreLoggedAndLetGo) {
  // In order: an anchor outside the three-entry list, no semicolon, one anchor instead of two, and
  // no links. The first text parses well and fails when the anchor is looked up; the other three
  // are refused by ObstacleRelevance::Chain.
  const char* texts[] = {"0_9;16016_0,0,0_0,0,0", "0_1", "0;16016_0,0,0_0,0,0", "0_1;"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    TearDown();
    SetUp();
    Lay({Row(1, kCrate, 1, ObstacleType::WoodenCase, {-2, 0, 0}), Row(2, kCrate, 1, ObstacleType::WoodenCase, {2, 0, 0}),
         Row(3, kChain, 1, ObstacleType::IronChain, {0, 0, 0}, text)});
    EXPECT_TRUE(log.Contains("iron chain 3", tt::LogLevel::Error));
    auto* chain = Get<IronChainObstacle>(ObstacleType::IronChain);
    EXPECT_TRUE(chain->CanActive());
    EXPECT_EQ(chain->ObstacleFSMState(), ObstacleState::WaitReset);
    // Outlasts the 2000 ms a released chain stays on the board.
    Run(2100);
    EXPECT_EQ(Count(ObstacleType::IronChain), 0u);
  }
}

// --- ice ---

TEST_F(BehaviourTest, IceDropsItsBallAndLeaves) {
  // Item 10003 is below 11006, so the block holds a ball, here of value 8. The ice has 2 hit
  // points: the first hit leaves the ball inside, the second frees it.
  Lay({Row(1, kIce, 2, ObstacleType::Ice, {1, 0, 0}, "10003_8")});
  auto* ice = Get<IceObstacle>(ObstacleType::Ice);
  ASSERT_EQ(balls.made.size(), 1u);
  FakeBall* ball = balls.made[0].get();
  EXPECT_EQ(ball->value, 8);
  EXPECT_FALSE(ball->m_SphereColliderEnable()) << "held frozen";
  EXPECT_NEAR(ice->LocalScale().x, 1.16f, 1e-4f) << "sized like the ball it holds";
  Run(60);
  EXPECT_TRUE(Near(ball->m_MeshPos(), ice->m_MeshPos())) << "carried with the ice";
  ice->BeAttack(nullptr, 1);
  EXPECT_FALSE(ball->active);
  ice->BeAttack(nullptr, 1);
  EXPECT_TRUE(ball->active && ball->idle);
  EXPECT_EQ(ball->targetChecks, 1);
  EXPECT_TRUE(ball->m_SphereColliderEnable());
  EXPECT_TRUE(Near(ball->m_MeshPos(), ice->m_MeshPos()));
  EXPECT_FALSE(ice->m_IncludeEntity);
  ice->ActiveExitsBall();  // nothing held any more: nothing happens
  EXPECT_EQ(ball->targetChecks, 1);
  Run(320);
  EXPECT_EQ(Count(ObstacleType::Ice), 0u);
  // Once freed, the ball must survive the ice's own reset; a reset here would take it off the
  // board.
  EXPECT_EQ(ball->resets, 0) << "the freed ball belongs to the board now";
}

TEST_F(BehaviourTest, IceTakesItsSizeFromTheBallTableAndASafeOneWithoutARow) {
  struct SizeCase {
    const char* content;
    float scale;
  };
  // Value 1 has no ball row: the nearest ball's size (2), never the table's -1.
  const SizeCase cases[] = {{"10004_16", 1.29f}, {"16002_1", 0.9f}, {"", 0.9f}};
  std::vector<TXTData::TLevelPos> rows;
  // Places the blocks at x = -3, 0 and 3, in the order of the cases, so index i below matches
  // cases[i].
  for (int i = 0; i < 3; ++i) rows.push_back(Row(i + 1, kIce, 1, ObstacleType::Ice, {-3.0f + 3 * i, 0, 0}, cases[i].content));
  Lay(rows);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(cases[i].content);
    const tt::Vector3 s = Get(ObstacleType::Ice, static_cast<size_t>(i))->LocalScale();
    EXPECT_NEAR(s.x, cases[i].scale, 1e-4f);
    EXPECT_FLOAT_EQ(s.y, s.x);
    EXPECT_FLOAT_EQ(s.z, s.x);
  }
}

TEST_F(BehaviourTest, IceContentKindComesFromTheObstacleTable) {
  // Neither id counts as a ball. 16012 has an obstacle row whose Type is Bomb, so IceContentKind
  // keeps it a bomb; 13000 has no row, and the error names the ice by its row id.
  Lay({Row(1, kIce, 1, ObstacleType::Ice, {-2, 0, 0}, "16012_2"), Row(2, kIce, 1, ObstacleType::Ice, {2, 0, 0}, "13000_2")});
  EXPECT_TRUE(log.Contains("ice 2: content 13000 is neither a ball nor an obstacle", tt::LogLevel::Error));
  EXPECT_FALSE(Get<IceObstacle>(ObstacleType::Ice, 1)->m_IncludeEntity) << "an unknown content is not built";
  ASSERT_TRUE(Get<IceObstacle>(ObstacleType::Ice, 0)->m_IncludeEntity);
  EXPECT_EQ(Get<IceObstacle>(ObstacleType::Ice, 0)->m_IncludeEntity->PoolType(), ::PoolType::BombObstacle);
  Get(ObstacleType::Ice, 0)->BeAttack(nullptr, 1);
  ASSERT_EQ(Count(ObstacleType::Bomb), 1u) << "the freed bomb is a live bomb";
  // Bombs have 2 hit points, so a hit of value 2 kills this one outright.
  Get(ObstacleType::Bomb)->BeAttack(nullptr, 2);
  EXPECT_EQ(Get(ObstacleType::Bomb)->ObstacleFSMState(), ObstacleState::WaitReset);
}

TEST_F(BehaviourTest, IceThatIsATargetFliesAndFreesItsContent) {
  level.targets = {{kIce, 1}, {kCrate, 1}};
  Lay({Row(1, kIce, 1, ObstacleType::Ice, {1, 0, 0}, "16002_2"), Row(2, kCrate, 1, ObstacleType::WoodenCase, {-2, 0, 0})});
  // Two rows make three entities: the held crate, then its ice, then the free crate. The index
  // checks below rely on that order.
  ASSERT_EQ(logic->EntityCount(), 3);
  auto* inner = dynamic_cast<Obstacle*>(logic->GetEntityPhysicByIndex(0));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->m_ID, kCrate);
  EXPECT_EQ(logic->GetEntityPhysicByIndex(1)->PoolType(), ::PoolType::IceObstacle);
  EXPECT_EQ(logic->GetEntityPhysicByIndex(2)->PoolType(), ::PoolType::WoodenCaseObstacle);
  EXPECT_EQ(Count(ObstacleType::None), 0u) << "the content waits outside its box";

  Get(ObstacleType::Ice)->BeAttack(nullptr, 1);
  EXPECT_EQ(Get(ObstacleType::Ice)->ObstacleFSMState(), ObstacleState::NeedFly);
  // The held crate is built as kind None, since it is not a bomb, and so lands in that box and not
  // among the wooden crates.
  EXPECT_EQ(Count(ObstacleType::None), 1u) << "freed into its box";
  EXPECT_EQ(inner->ObstacleFSMState(), ObstacleState::NeedFly) << "a freed target flies too";
  Run(1100);
  // One cut for the ice and one for the crate it freed, both landed within the 1100 ms.
  EXPECT_EQ(level.cut.size(), 2u);
}

TEST_F(BehaviourTest, ReusedIceForgetsItsLastContent) {
  Lay({Row(1, kIce, 1, ObstacleType::Ice, {1, 0, 0}, "10002_4")});
  logic->ResetAllObstacles();
  EXPECT_EQ(balls.made[0]->resets, 1) << "a held ball goes back with its ice";
  // IceHoldsBall is true for 0 and -3 as well, since both are below 11006, so the block has to
  // turn away non-positive ids before that question. The second text also shows that the id read
  // is kept even though nothing is built.
  Lay({Row(1, kIce, 1, ObstacleType::Ice, {1, 0, 0}, ""), Row(2, kIce, 1, ObstacleType::Ice, {-1, 0, 0}, "-3_4")});
  for (size_t i = 0; i < 2; ++i) {
    auto* ice = Get<IceObstacle>(ObstacleType::Ice, i);
    EXPECT_EQ(ice->m_BallID, i == 0 ? 0 : -3);
    EXPECT_FALSE(ice->m_IncludeEntity);
  }
  EXPECT_EQ(balls.made.size(), 1u) << "empty or non-positive content makes a plain block";
  Get(ObstacleType::Ice)->BeAttack(nullptr, 1);
  EXPECT_EQ(Get(ObstacleType::Ice)->ObstacleFSMState(), ObstacleState::WaitReset);
}

// --- locks ---

TEST_F(BehaviourTest, LockOpensForItsNumberAndOneBallOnly) {
  // The lock's number is the second integer, 16; the leading 0 is not used.
  Lay({Row(1, kLock, 1, ObstacleType::Lock, {0, 0, 0}, "0_16")});
  auto* lock = Get<LockObstacle>(ObstacleType::Lock);
  EXPECT_EQ(lock->m_Value, 16);
  auto* label = lock->gameObj()->GetComponentInChildren<tt::TextMesh>(true);
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "16");
  lock->BeAttack(nullptr, 1);
  EXPECT_FALSE(lock->ISDied()) << "hits are ignored";

  // Starts out non-null so that the miss below proves HasLock clears the pointer.
  Obstacle* found = lock;
  EXPECT_FALSE(logic->HasLock(found, 8));
  EXPECT_EQ(found, nullptr);
  ASSERT_TRUE(logic->HasLock(found, 16));
  // The first ball of 16 claims the lock; the second sees it claimed.
  auto* claimed = static_cast<LockObstacle*>(found);
  ASSERT_TRUE(claimed->CanFly);
  claimed->SetCanFly();
  // A claimed lock is still found; CanFly is what tells the next ball that it is taken.
  ASSERT_TRUE(logic->HasLock(found, 16));
  EXPECT_FALSE(static_cast<LockObstacle*>(found)->CanFly);

  EXPECT_TRUE(lock->Open());
  EXPECT_FALSE(lock->Open()) << "already opening";
  // An opening lock no longer answers for its number, even before it leaves its box.
  EXPECT_FALSE(logic->HasLock(found, 16));
  Run(40);
  EXPECT_EQ(Count(ObstacleType::Lock), 0u);
  EXPECT_EQ(hud.come, 1);
  EXPECT_EQ(hud.leave, 0) << "the bands slide out in level 1 only";
  EXPECT_EQ(Effects(EffectType::eff_heqiu), 1);
}

// --- holes ---

TEST_F(BehaviourTest, HoleCycleAndTearDown) {
  Lay({Row(1, kHole, 1, ObstacleType::Hole, {0, -2, 0})});
  auto* hole = Get<HoleObstacle>(ObstacleType::Hole);
  hole->UseBall();  // nothing held: nothing happens
  // Drops run in a cycle of three: nothing, a ball made and held, that ball released.
  logic->AddHole();
  EXPECT_TRUE(balls.made.empty()) << "first drop: empty";
  logic->AddHole();
  ASSERT_EQ(balls.made.size(), 1u) << "second drop: a ball waits in the hole";
  FakeBall* ball = balls.made[0].get();
  EXPECT_EQ(ball->value, 8) << "value of ball item 10003";
  // The waiting ball sits at depth 1, off the plane the hole was laid on.
  EXPECT_NEAR(ball->m_MeshPos().z, 1.0f, 1e-4f);
  EXPECT_FALSE(ball->active);
  logic->AddHole();
  EXPECT_TRUE(ball->active && ball->idle) << "third drop: released";
  Run(100);
  EXPECT_GE(Played(30053), 1);

  level.holeId = 11002;  // a special ball carries a drawn number
  // The third drop closed the first cycle, so these two begin the next one and end with a ball
  // held but not released.
  logic->AddHole();
  logic->AddHole();
  ASSERT_EQ(balls.made.size(), 2u);
  // Item 10003 brought its own value 8; a special id takes the level's drawn value instead.
  EXPECT_EQ(balls.made[1]->value, 16);
  logic->ResetAllObstacles();
  EXPECT_EQ(balls.made[1]->resets, 1) << "the held ball goes back to its pool with the hole";
  // The ball released in the first cycle belongs to the board, so resetting the hole must leave it
  // alone.
  EXPECT_EQ(ball->resets, 0);
}

// The hole draws from the level's own row: special ids come out as that kind,
// carrying a number from HoleValueWeight; numbered ids keep their value.
TEST_F(BehaviourTest, HolesReleaseTheSpecialBallsTheirLevelRowWeighs) {
  // The real level rules replace the fixture's fake draws, so the weights in the row below decide
  // what comes out.
  LevelLogic rules(context);
  auto row = std::make_shared<TXTData::TLevels>();
  row->level = 7;
  row->step = 20;
  row->grade = 1000;
  row->goal_1 = "16002_1";
  row->CommonBallWeight = "40_30_20_10";
  row->SpecialBallWeight = "1_1_1_1_0";
  row->HoleIDWeight = "10002_1;11002_1;11004_1";
  row->HoleValueWeight = "8_1;32_1";
  row->Type = -1;
  rules.SetLevelID(7, 0);
  rules.ReadLevelCB(row);
  context.draws = &rules;
  Lay({Row(1, kHole, 1, ObstacleType::Hole, {0, -2, 0})});
  std::map<int32_t, std::set<int32_t>> released;  // id -> values
  for (int cycle = 0; cycle < 24; ++cycle) {
    // Three drops are one full cycle, so back() is the ball released in this pass.
    for (int drop = 0; drop < 3; ++drop) logic->AddHole();
    ASSERT_FALSE(balls.made.empty());
    FakeBall* ball = balls.made.back().get();
    EXPECT_TRUE(ball->active) << cycle;
    released[ball->type].insert(ball->value);
  }
  EXPECT_EQ(released[10002], (std::set<int32_t>{4}));
  for (int32_t special : {11002, 11004}) EXPECT_EQ(released[special], (std::set<int32_t>{8, 32})) << special;
  // The lookups above would add missing keys themselves, so this count shows that no fourth id
  // came out.
  EXPECT_EQ(released.size(), 3u);
  // The rules object ends with this test, so the context must point at the fixture's fake again
  // before teardown.
  context.draws = &level;
}

// --- bombs and cannons ---

TEST_F(BehaviourTest, BombBurnsThenExplodesAndHitsItsNeighbours) {
  // The layout asks for 9 hit points to show that the bomb ignores them. One crate stands 1.3
  // away, inside the blast, the other 4 away, outside it.
  Lay({Row(1, kBomb, 9, ObstacleType::Bomb, {0, 0, 0}), Row(2, kCrate, 2, ObstacleType::WoodenCase, {1.3f, 0, 0}),
       Row(3, kCrate, 2, ObstacleType::WoodenCase, {4, 0, 0})});
  auto* bomb = Get<BombObstacle>(ObstacleType::Bomb);
  bomb->Setm_UseGravity(false);  // no floor here: keep it beside the crates
  EXPECT_EQ(bomb->m_HP, 2) << "bombs always take two hits";
  auto* fuse = bomb->unitBehaviour()->m_ParticleSystem.get();
  ASSERT_NE(fuse, nullptr);
  EXPECT_FALSE(fuse->gameObject()->activeSelf());
  bomb->BeAttack(nullptr, 1);
  EXPECT_FALSE(bomb->ISDied());
  EXPECT_TRUE(fuse->gameObject()->activeSelf()) << "the fuse burns";
  // Made a target just before the fatal hit, which would send another obstacle flying; the bomb
  // has to burn down where it is.
  level.targets = {{kBomb, 1}};
  bomb->BeAttack(nullptr, 1);
  EXPECT_EQ(bomb->ObstacleFSMState(), ObstacleState::WaitReset) << "a bomb never flies";
  Obstacle* near = Get(ObstacleType::WoodenCase, 0);
  Obstacle* far = Get(ObstacleType::WoodenCase, 1);
  // Together with the 80 ms below this puts the explosion between 960 and 1040 ms after the fatal
  // hit.
  Run(960);
  EXPECT_EQ(near->m_HP, 2);
  Run(80);
  EXPECT_EQ(near->m_HP, 1) << "hit once by the explosion";
  EXPECT_EQ(far->m_HP, 2);
  EXPECT_EQ(Count(ObstacleType::Bomb), 0u);
  EXPECT_EQ(Effects(EffectType::eff_TNT), 1);
}

TEST_F(BehaviourTest, CannonDoublesOrdinaryBallsOnItsLineAndSetsOffSpecials) {
  Lay({Row(1, kCannon, 3, ObstacleType::BlockerCannon, {-3, 0, 0})});
  ticking = false;
  auto* plain = static_cast<FakeBall*>(balls.CreateABall(10002, 4));
  auto* special = static_cast<FakeBall*>(balls.CreateABall(11001, 8));
  auto* off = static_cast<FakeBall*>(balls.CreateABall(10002, 4));
  // From the cannon at x = -3, one ball is 3 away and the special 5.5 away on the same line; the
  // third is 3 above it.
  plain->SetMeshPosition({0, 0, 0});
  special->SetMeshPosition({2.5f, 0, 0});
  off->SetMeshPosition({0, 3, 0});
  auto* cannon = Get<BlockerCannonObstacle>(ObstacleType::BlockerCannon);
  cannon->BeAttack(nullptr, 1);
  EXPECT_EQ(cannon->ObstacleFSMState(), ObstacleState::Idle) << "it survives and fires";
  // The shot is not instant: right after the hit the ball still has its old value.
  EXPECT_EQ(plain->value, 4);
  RunFor(260, 20);
  EXPECT_EQ(plain->value, 8);
  EXPECT_EQ(special->value, 8);
  // The special ball keeps its value 8 and takes a single hit of value 1 instead of being doubled.
  EXPECT_EQ(special->hits, std::vector<int32_t>{1});
  EXPECT_EQ(off->value, 4) << "off the line";
}

// --- flowerpots ---

TEST_F(BehaviourTest, FlowerpotIgnoresARepeatAttackerUntilItIsForgotten) {
  // Two parts of model 16015, placed left and right. The pot and its parts share the pot's 3 hit
  // points.
  Lay({Row(1, kFlowerpot, 3, ObstacleType::Flowerpot, {0, 0, 0},
           "16015_-0.3,0.4,0_0,0,0&16015_0.3,0.4,0_0,0,0")});
  auto* pot = Get<FlowerpotObstacle>(ObstacleType::Flowerpot);
  ASSERT_EQ(pot->m_Flowerpots.size(), 2u);
  // Kept as a plain pointer because the pot empties its list when it leaves, while the part goes
  // back to its pool and is checked there.
  ChildFlowerpotObstacle* part = pot->m_Flowerpots[0].get();
  Run(40);
  EXPECT_EQ(part->transform()->parent(), pot->transform()) << "parts hang under the pot";
  auto ball = std::make_shared<FakeBall>(), other = std::make_shared<FakeBall>();
  pot->BeAttack(ball.get(), 1);
  part->BeAttack(ball.get(), 1);  // the same ball again, through a part
  // Went from 3 to 2 once: a ball touching the pot and a part at the same time counts as one
  // attacker.
  EXPECT_EQ(pot->m_HP, 2);
  Run(320);  // the remembered attacker is forgotten at rest
  part->BeAttack(ball.get(), 1);
  EXPECT_EQ(pot->m_HP, 1);
  // Another ball counts at once, without the pause the first one needed, and takes the last point.
  pot->BeAttack(other.get(), 1);
  EXPECT_EQ(pot->ObstacleFSMState(), ObstacleState::WaitReset);
  Run(320);
  EXPECT_EQ(Count(ObstacleType::Flowerpot), 0u);
  EXPECT_TRUE(pot->m_Flowerpots.empty());
  EXPECT_EQ(part->ObstacleFSMState(), ObstacleState::Reset) << "parts went back to their pool";
}

}  // namespace
}  // namespace game::test
