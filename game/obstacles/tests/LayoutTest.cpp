/*
 * Checks how layout rows become a board: first the parsing of the relevance text, then the
 * entities built from whole rows, and last the queries and teardown on the result. Most board
 * tests hand rows straight to the logic, while two ask for a shipped layout by level number and
 * run frames until the answer arrives. The tests also pin down boards without obstacles, the
 * spread of random target picks, ticking without allocations, and target counting with the real
 * level rules in place of the scripted ones.
 */
#include <gtest/gtest.h>

#include <map>

#include "game/obstacles/ObstacleRelevance.h"
#include "game/rules/LevelLogic.h"
#include "game/obstacles/tests/ObstacleFixture.h"

namespace game::test {
namespace {

namespace R = ObstacleRelevance;

TEST(RelevanceText, EachKindsForm) {
  int32_t id = -1, value = -1;
  EXPECT_TRUE(R::Ice("10003_8", id, value));
  EXPECT_EQ(id, 10003);
  EXPECT_EQ(value, 8);
  // Empty text is valid and yields id 0, unlike the unreadable id further down, which fails.
  EXPECT_TRUE(R::Ice("", id, value));
  EXPECT_EQ(id, 0);
  EXPECT_TRUE(R::Ice("_16002__2", id, value)) << "empty items are skipped";
  EXPECT_EQ(id, 16002);
  EXPECT_EQ(value, 2);
  EXPECT_FALSE(R::Ice("ice_8", id, value));

  int32_t number = 0;
  // The result is the second item, 32; a lone number is refused instead of being taken as the
  // value.
  EXPECT_TRUE(R::Lock("7_32", number));
  EXPECT_EQ(number, 32);
  EXPECT_FALSE(R::Lock("32", number));

  std::vector<R::PartPose> parts;
  // Parts are split by &, and within a part _ separates the id, the position and the rotation,
  // each of the last two being x,y,z.
  EXPECT_TRUE(R::Parts("16015_-0.3,0.4,0_0,0,15&16015_0.3,0.4,0_0,0,-15", parts));
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[1].id, 16015);
  EXPECT_FLOAT_EQ(parts[0].pos.x, -0.3f);
  EXPECT_FLOAT_EQ(parts[1].euler.z, -15.0f);
  parts.clear();
  // Refused because the rotation is missing.
  EXPECT_FALSE(R::Parts("16015_0,0,0", parts));

  std::vector<int32_t> anchors;
  std::string error;
  EXPECT_TRUE(R::Chain("0_3;16016_0,1,0_0,0,0&16016_0,0.5,0_0,0,90", anchors, parts, error));
  EXPECT_EQ(anchors, (std::vector<int32_t>{0, 3}));
  EXPECT_EQ(parts.size(), 2u);
  // In order: no link section, one anchor, three anchors, an empty link section, and a link with
  // an incomplete pose. A chain needs exactly two anchors.
  const char* bad[] = {"0_3", "0;16016_0,0,0_0,0,0", "0_1_2;16016_0,0,0_0,0,0", "0_1;", "0_1;16016_0,0"};
  for (const char* text : bad) EXPECT_FALSE(R::Chain(text, anchors, parts, error)) << text;

  bool empty = false;
  EXPECT_TRUE(R::BallValue("3_16", value, empty));
  EXPECT_EQ(value, 16);
  // Failure comes in two forms: empty is true when the value was left blank and false when the
  // text is malformed. The layout test below relies on this to skip a "1_" row silently but log
  // "oops".
  EXPECT_FALSE(R::BallValue("1_", value, empty));
  EXPECT_TRUE(empty);
  EXPECT_FALSE(R::BallValue("16", value, empty));
  EXPECT_FALSE(empty);
  EXPECT_FALSE(R::BallValue("0_x", value, empty));
}

class LayoutTest : public ObstacleFixture {};

TEST_F(LayoutTest, BallRowsAndTheEntityListOrder) {
  // Eight rows give five listed entities. The first ice holds a crate, which is listed just ahead
  // of it; the blank and unreadable ball rows, the Trophy row and the unknown kind 999 add
  // nothing.
  Lay({Row(1, kIce, 1, ObstacleType::Ice, {1, 0, 0}, "16002_2"), Row(2, kCrate, 1, ObstacleType::WoodenCase, {-1, 0, 0}),
       Row(3, 10004, 1, ObstacleType::Ball, {0, 2, 0}, "3_16"), Row(4, 10001, 1, ObstacleType::Ball, {0, 3, 0}, "1_"),
       Row(5, 10001, 1, ObstacleType::Ball, {0, 3, 0}, "oops"), Row(6, kIce, 1, ObstacleType::Ice, {2, 2, 0}, "10002_4"),
       Row(7, kCrate, 1, ObstacleType::Trophy, {0, 0, 0}, ""), Row(8, kCrate, 1, static_cast<ObstacleType>(999), {0, 0, 0})});
  // inner crate, ice, crate, ball 16, ice (its ball is not listed)
  ASSERT_EQ(logic->EntityCount(), 5);
  EXPECT_EQ(logic->GetEntityPhysicByIndex(0)->m_ID, kCrate);
  EXPECT_EQ(logic->GetEntityPhysicByIndex(1)->m_ID, kIce);
  EXPECT_EQ(logic->GetEntityPhysicByIndex(2)->m_ID, kCrate);
  auto* ball = dynamic_cast<FakeBall*>(logic->GetEntityPhysicByIndex(3));
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->type, 10004);
  EXPECT_EQ(ball->value, 16);
  EXPECT_TRUE(ball->idle && ball->active);
  EXPECT_TRUE(Near(ball->m_MeshPos(), {0, 2, 0}));
  EXPECT_EQ(logic->GetEntityPhysicByIndex(4)->m_ID, kIce);
  EXPECT_EQ(logic->GetEntityPhysicByIndex(5), nullptr);
  EXPECT_EQ(logic->GetEntityPhysicByIndex(-1), nullptr);
  // One is the ball of row 3, the other the 10002 ball inside the second ice, which was created
  // although it is not in the entity list.
  EXPECT_EQ(balls.made.size(), 2u) << "the \"1_\" row is skipped, the unreadable one logged";
  EXPECT_TRUE(log.Contains("layout row 5", tt::LogLevel::Error));
  EXPECT_FALSE(log.Contains("layout row 4", tt::LogLevel::Error));
  EXPECT_TRUE(logic->ObstacleLoading);
}

TEST_F(LayoutTest, ABoardOfBallsOnlyHasNoBoxes) {
  Lay({Row(1, 10004, 1, ObstacleType::Ball, {0, 2, 0}, "0_16")});
  EXPECT_TRUE(logic->m_Obstacles.empty());
  EXPECT_TRUE(logic->LoadComplete());
  EXPECT_TRUE(logic->CheckStability());
  // A deliberately bogus pointer that is never dereferenced: HasLock must overwrite it with null
  // even when it finds nothing.
  Obstacle* lock = reinterpret_cast<Obstacle*>(1);
  EXPECT_FALSE(logic->HasLock(lock, 16));
  EXPECT_EQ(lock, nullptr);
  // Neither call has a box to work on; they only have to return.
  logic->AddHole();
  logic->ResfeshIronChainState();
  EXPECT_EQ(logic->GetTagrgetObstacle(), nullptr);
}

TEST_F(LayoutTest, TargetPickIsUniformOverTheWholeBoxOfATarget) {
  level.targets = {{kCrate, 1}};
  std::vector<TXTData::TLevelPos> rows;
  // Only the first of the four has the target's id; the others carry 16099 but share its box, and
  // they must be picked just as often.
  for (int i = 0; i < 4; ++i) rows.push_back(Row(i + 1, i == 0 ? kCrate : 16099, 1, ObstacleType::WoodenCase, {i - 2.0f, 0, 0}));
  rows.push_back(Row(5, kBucket, 1, ObstacleType::Bucket, {0, 2, 0}));
  rows.push_back(Row(6, kBucket, 1, ObstacleType::Bucket, {1, 2, 0}));
  // Called directly rather than through Lay, since picking does not need the models to have
  // arrived.
  logic->ReadLevelPosBack([&] {
    std::vector<Utils::Tables::RowPtr<TXTData::TLevelPos>> p;
    for (auto& r : rows) p.push_back(std::make_shared<TXTData::TLevelPos>(r));
    return p;
  }());
  std::map<Obstacle*, int> picks;
  // 4000 picks over four crates average 1000 each. The standard deviation is about 27, so a margin
  // of 150 makes a chance failure very unlikely.
  for (int i = 0; i < 4000; ++i) picks[logic->GetTagrgetObstacle()]++;
  ASSERT_EQ(picks.size(), 4u) << "the four crates, not the buckets";
  for (auto& [o, n] : picks) {
    EXPECT_EQ(o->m_ObstacleType, ObstacleType::WoodenCase);
    EXPECT_NEAR(n, 1000, 150);
  }
  EXPECT_NE(logic->RandomTagrgetObstacle(), nullptr);
}

TEST_F(LayoutTest, TearingDownTwiceResetsEachObjectOnce) {
  Lay({Row(1, kIce, 1, ObstacleType::Ice, {1, 0, 0}, "16002_2"), Row(2, kCrate, 1, ObstacleType::WoodenCase, {-1, 0, 0})});
  // Pointers and generations are noted beforehand, because the entity list is empty after the
  // reset. A second reset of the same object would show as g + 2.
  std::vector<std::pair<EntityPhysic*, uint32_t>> gens;
  for (int i = 0; i < logic->EntityCount(); ++i)
    gens.emplace_back(logic->GetEntityPhysicByIndex(i), logic->GetEntityPhysicByIndex(i)->PoolGeneration());
  logic->ResetAllObstacles();
  logic->ResetAllObstacles();
  for (auto& [e, g] : gens) EXPECT_EQ(e->PoolGeneration(), g + 1);
  EXPECT_TRUE(logic->m_Obstacles.empty());
  EXPECT_EQ(logic->EntityCount(), 0);
}

TEST_F(LayoutTest, ShippedLayoutLoadsThroughItsTableKey) {
  logic->InitObstacle(3);
  // The layout arrives in a later frame, so the flag must still be down right after the request.
  // Both loops are capped so that a load that fails ends the test instead of hanging it.
  EXPECT_FALSE(logic->ObstacleLoading);
  for (int i = 0; i < 10 && !logic->ObstacleLoading; ++i) RunFrames(1);
  ASSERT_TRUE(logic->ObstacleLoading);
  EXPECT_GT(logic->EntityCount(), 0);
  for (int i = 0; i < 20 && !logic->LoadComplete(); ++i) RunFrames(1);
  EXPECT_TRUE(logic->LoadComplete());
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

TEST_F(LayoutTest, AnOlderLayoutAnswerIsIgnored) {
  logic->InitObstacle(2);
  logic->InitObstacle(3);
  for (int i = 0; i < 10; ++i) RunFrames(1);
  auto* first = logic->GetEntityPhysicByIndex(0);
  ASSERT_NE(first, nullptr);
  auto table = Utils::Tables::TXTReadMgr<TXTData::TLevelPos>::Cached(TXTData::LevelPosKey(3));
  ASSERT_TRUE(table);
  // Matches only while each row of layout 3 yields exactly one listed entity; an ice holding a
  // crate, for example, would add two.
  EXPECT_EQ(logic->EntityCount(), static_cast<int32_t>(table->rows.size()));
}

TEST_F(LayoutTest, AWarmBoardTicksWithoutAllocating) {
  std::vector<TXTData::TLevelPos> rows;
  for (int i = 0; i < 12; ++i)
    rows.push_back(Row(i + 1, i % 2 ? kCrate : kIronCase, 3, i % 2 ? ObstacleType::WoodenCase : ObstacleType::IRONCASE,
                       {-3.0f + i * 0.5f, 0, 0}));
  Lay(rows);
  // Stops the per-frame hook, leaving the direct calls below as the only ticks.
  ticking = false;
  // One tick before counting begins, so that allocations made on first use are left out.
  logic->OnUpdate_Entitys(20);
  tt::test::AllocationCounter counter;
  for (int i = 0; i < 50; ++i) logic->OnUpdate_Entitys(20);
  EXPECT_TRUE(logic->CheckStability());
  EXPECT_EQ(counter.count(), 0);
}

}  // namespace
}  // namespace game::test

namespace game::test {
namespace {

TEST_F(LayoutTest, TargetsCountOnTheLevelRules) {
  LevelLogic rules(context);
  rules.m_LevelID = 4;
  rules.m_EliminateTarget = {{kCrate, 2}, {kWall, 1}};
  // Puts the real rules into the context after the obstacle logic was built from it, so the logic
  // must pick up the change.
  rules.ProvideTo(context);
  Lay({Row(1, kCrate, 1, ObstacleType::WoodenCase, {0, 0, 0}), Row(2, kWall, 1, ObstacleType::Wall, {2, 0, 0})});
  // The wall is hit first although it is the second target, so its slot has to come from the
  // target list and not from the order of deaths.
  Get(ObstacleType::Wall)->BeAttack(nullptr, 1);
  Get(ObstacleType::WoodenCase)->BeAttack(nullptr, 1);
  EXPECT_EQ(Get(ObstacleType::Wall)->m_TargetFlyPos.x, hud.EliminateTargetPos(1).x) << "slot of the second target";
  Run(1100);
  EXPECT_EQ(rules.m_EliminateTarget, (IntPairs{{kCrate, 1}, {kWall, 0}}));
}

}  // namespace
}  // namespace game::test
