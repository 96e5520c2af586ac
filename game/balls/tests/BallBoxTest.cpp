// Pair search, mover choice, chain values, merge kinds and completion, the
// partner time-out, and the sound handling of partners that leave or are reused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "Frame/pools/PoolMgr.h"
#include "game/balls/BallStates.h"
#include "game/balls/SpecialBall.h"
#include "game/balls/tests/BallFixture.h"

namespace game::test {
namespace {

// A special ball stand-in: records how it is set off.
class ProbeSpecial : public Ball {
 public:
  ::PoolType PoolType() const override { return ::PoolType::BombBall; }
  void BeAttack(EntityPhysic* attacker, int32_t value) override {
    attacks.push_back(value);
    if (value == 1) SetFSMState(BallState::Activite);
  }
  void Reset() override {
    attacks.clear();
    Ball::Reset();
  }
  std::vector<int32_t> attacks;
};

class BallBoxTest : public BallFixture {
 protected:
  void SetUp() override {
    BallFixture::SetUp();
    PoolMgr::RegisterType(::PoolType::BombBall, [] { return std::make_shared<ProbeSpecial>(); });
  }
  void TearDown() override {
    BallFixture::TearDown();
    // The game's own dynamite again, for the tests after this one.
    PoolMgr::RegisterType(::PoolType::BombBall, [] { return std::make_shared<BombBall>(); });
  }
  std::shared_ptr<ProbeSpecial> SpawnSpecial(int32_t value, tt::Vector3 pos) {
    auto b = std::dynamic_pointer_cast<ProbeSpecial>(logic->CreateABall(11001, value));
    b->SetMeshPosition(pos);
    b->SetFSMState(BallState::BallIdle);
    logic->AddActiveBall(b);
    for (int i = 0; i < 5 && !b->ModelReady; ++i) RunFrames(1);
    b->AddPhysics();
    b->Setm_UseGravity(false);
    return b;
  }
  // Ticks until no ball of the box is merging any more (at most 2 s).
  void TickUntilSettled(float ms = 25) {
    for (int i = 0; i < 80; ++i) {
      bool busy = false;
      for (const auto& box : logic->Boxes())
        for (const auto& b : box.GetAllActiveBall())
          busy |= b->State() == BallState::Compounding || b->State() == BallState::BeCompound;
      if (!busy) return;
      Tick(ms);
    }
  }
};

struct MoverCase {
  const char* name;
  tt::Vector3 a, b;
  bool withEightNextToB;  // raises b's chain value
  bool aMoves;
};

TEST_F(BallBoxTest, MoverIsTheHigherBallOnATieAndTheLowerChainOtherwise) {
  // Value 4: radius 0.515, touching at 1.03.
  const MoverCase cases[] = {
      {"same height: first of the pair moves", {0, 0, 0}, {1.03f, 0, 0}, false, true},
      {"a higher moves onto b", {0, 0.5f, 0}, {0.9f, 0, 0}, false, true},
      {"a lower stays", {0, -0.5f, 0}, {0.9f, 0, 0}, false, false},
      {"b's chain reaches 8: a moves although lower", {0, -0.5f, 0}, {0.9f, 0, 0}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    logic->ResetAllBalls();
    auto a = Spawn(4, c.a);
    auto b = Spawn(4, c.b);
    if (c.withEightNextToB) Spawn(8, c.b + tt::Vector3{1.1f, 0, 0});
    logic->OnPhysicsStep();
    Ball* mover = c.aMoves ? a.get() : b.get();
    Ball* partner = c.aMoves ? b.get() : a.get();
    EXPECT_EQ(mover->State(), BallState::Compounding);
    EXPECT_EQ(partner->State(), BallState::BeCompound);
    EXPECT_EQ(mover->m_OtherBall(), partner);
    EXPECT_FALSE(mover->m_SphereColliderEnable());  // a normal mover flies without physics
  }
}

TEST_F(BallBoxTest, ThreeInARowPairOnceAndTheThirdWaits) {
  auto a = Spawn(2, {0, 0, 0});
  auto b = Spawn(2, {0.9f, 0, 0});
  auto c = Spawn(2, {1.8f, 0, 0});
  logic->OnPhysicsStep();
  EXPECT_EQ(a->State(), BallState::Compounding);
  EXPECT_EQ(b->State(), BallState::BeCompound);
  EXPECT_EQ(c->State(), BallState::BallIdle);
  EXPECT_EQ(a->m_OtherBall(), b.get());
}

TEST_F(BallBoxTest, BallsFartherApartThanTouchingDoNotPair) {
  auto a = Spawn(2, {0, 0, 0});
  auto b = Spawn(2, {0.9f + 0.1f + 0.01f, 0, 0});  // beyond 2r + 0.1
  logic->OnPhysicsStep();
  EXPECT_EQ(a->State(), BallState::BallIdle);
  EXPECT_EQ(b->State(), BallState::BallIdle);
}

TEST_F(BallBoxTest, ChainValueFollowsIdleDoublesOnly) {
  auto four = Spawn(4, {0, 0, 0});
  auto eight = Spawn(8, {1.1f, 0, 0});     // touches the 4 (r 0.515 + 0.58)
  auto sixteen = Spawn(16, {2.33f, 0, 0});  // touches the 8 (0.58 + 0.645)
  EXPECT_EQ(four->CheckCanComp(four.get()), 16);
  sixteen->SetFSMState(BallState::CompoundBall);  // not idle: the chain stops at 8
  EXPECT_EQ(four->CheckCanComp(four.get()), 8);
  eight->SetFSMState(BallState::ISChange);
  EXPECT_EQ(four->CheckCanComp(four.get()), 4);
  auto top = Spawn(2048, {0, 4, 0});
  EXPECT_EQ(top->CheckCanComp(top.get()), 0);
}

TEST_F(BallBoxTest, EqualNumberedBallsMergeIntoDoubleAtThePartner) {
  auto a = Spawn(8, {0, 0.6f, 0});
  auto b = Spawn(8, {0.9f, 0, 0});
  const tt::Vector3 at = b->m_MeshPos();
  logic->OnPhysicsStep();
  TickUntilSettled();
  EXPECT_EQ(BoxSize(8), 0);
  ASSERT_EQ(BoxSize(16), 1);
  Ball* made = logic->GetBallBox(16)->GetAllActiveBall()[0].get();
  EXPECT_TRUE(Near(made->m_MeshPos(), {at.x, at.y, 0}));
  EXPECT_EQ(made->State(), BallState::CompoundBall);
  EXPECT_EQ(made->m_ID, 10004);
  EXPECT_EQ(logic->m_DoubleHit, 1);
  ASSERT_EQ(energy.size(), 1u);
  EXPECT_EQ(energy[0], 8);
  ASSERT_FALSE(effects.empty());
  EXPECT_EQ(effects.back().type, EffectType::eff_heqiu);
  EXPECT_EQ(level->m_Score, HitSorceDataMgr::Instance().CompoundScore + HitSorceDataMgr::Instance().GetScoreByHit(1));
  // 200 ms later the new ball is idle with physics on.
  Tick(25, 8);
  EXPECT_EQ(made->State(), BallState::BallIdle);
  EXPECT_TRUE(made->m_SphereColliderEnable());
}

// The merged ball pops in by squashing its model, never the body the colliders
// follow; its points float up from where it formed; only big merges burst harder.
TEST_F(BallBoxTest, AMergePopsTheModelNotTheBodyShowsItsPointsAndBigOnesBurstHarder) {
  const std::vector<int32_t>& points = stand.pointsShown;
  auto bigBursts = [&] {
    return std::count_if(effects.begin(), effects.end(), [](const auto& e) { return e.type == EffectType::eff_heqiu_big; });
  };
  auto a = Spawn(8, {0, 0.6f, 0});
  auto b = Spawn(8, {0.9f, 0, 0});
  logic->OnPhysicsStep();
  TickUntilSettled();
  ASSERT_EQ(BoxSize(16), 1);
  Ball* made = logic->GetBallBox(16)->GetAllActiveBall()[0].get();
  for (int i = 0; i < 5 && !made->ModelReady; ++i) RunFrames(1);
  ASSERT_TRUE(made->ModelReady);
  tt::Transform* model = made->transform()->Find("Model");
  ASSERT_NE(model, nullptr);
  const tt::Vector3 body = made->transform()->localScale();
  bool squashed = false;
  for (int i = 0; i < 16; ++i) {
    RunFrames(1);
    const tt::Vector3 s = model->localScale();
    squashed |= std::fabs(s.x - s.y) > 0.1f;
    EXPECT_TRUE(Near(made->transform()->localScale(), body));
  }
  EXPECT_TRUE(squashed);
  const tt::Vector3 rest = model->localScale();
  EXPECT_NEAR(rest.x, rest.y, 1e-3f);
  ASSERT_EQ(points.size(), 1u);
  EXPECT_EQ(points[0], level->m_Score);
  EXPECT_EQ(bigBursts(), 0);

  auto c = Spawn(64, {-2, 0.6f, 0});
  auto d = Spawn(64, {-2.9f, 0, 0});
  logic->OnPhysicsStep();
  TickUntilSettled();
  EXPECT_EQ(BoxSize(128), 1);
  EXPECT_EQ(bigBursts(), 1);
}

TEST_F(BallBoxTest, Two2048BallsMergeIntoOne2048WithScoreAndCombo) {
  auto a = Spawn(2048, {-1.1f, 0, 0});
  auto b = Spawn(2048, {1.1f, 0, 0});
  logic->OnPhysicsStep();
  TickUntilSettled();
  EXPECT_EQ(BoxSize(2048), 1);
  EXPECT_EQ(logic->m_DoubleHit, 1);
  EXPECT_GT(level->m_Score, 0);
}

TEST_F(BallBoxTest, MergeKindsWithSpecialBalls) {
  {
    SCOPED_TRACE("normal mover onto a special: the mover goes, the special is set off as merged");
    auto n = Spawn(4, {0, 0.6f, 0});
    auto s = SpawnSpecial(4, {0.9f, 0, 0});
    logic->OnPhysicsStep();
    ASSERT_EQ(n->State(), BallState::Compounding);
    TickUntilSettled();
    EXPECT_TRUE(n->IsLeaving() || !n->IsActive());
    EXPECT_TRUE(s->Compound);
    EXPECT_EQ(s->attacks, std::vector<int32_t>{0});
    EXPECT_EQ(BoxSize(8), 0);
  }
  logic->ResetAllBalls();
  {
    SCOPED_TRACE("special mover onto a normal ball: the partner loses physics, then goes");
    auto s = SpawnSpecial(4, {0, 0.6f, 0});
    auto n = Spawn(4, {0.9f, 0, 0});
    logic->OnPhysicsStep();
    ASSERT_EQ(s->State(), BallState::Compounding);
    EXPECT_FALSE(n->m_SphereColliderEnable());
    TickUntilSettled();
    EXPECT_TRUE(s->Compound);
    EXPECT_EQ(s->attacks, std::vector<int32_t>{0});
    EXPECT_FALSE(n->IsActive());
  }
  logic->ResetAllBalls();
  {
    SCOPED_TRACE("two specials both go off at once, nothing doubles");
    auto s1 = SpawnSpecial(4, {0, 0, 0});
    auto s2 = SpawnSpecial(4, {0.9f, 0, 0});
    logic->OnPhysicsStep();
    EXPECT_EQ(s1->attacks, std::vector<int32_t>{1});
    EXPECT_EQ(s2->attacks, std::vector<int32_t>{1});
    EXPECT_EQ(BoxSize(8), 0);
  }
}

TEST_F(BallBoxTest, PartnerWaitsHalfASecondThenIdlesAndPairsAgain) {
  auto a = Spawn(2, {0, 0, 0});
  auto b = Spawn(2, {0.9f, 0, 0});
  logic->OnPhysicsStep();
  // A detour far away keeps the mover busy well beyond the partner's patience.
  a->FlyByBuffer = true;
  a->BufferMiddlePos = {0, 20, 0};
  Tick(25, 19);
  EXPECT_EQ(b->State(), BallState::BeCompound);
  Tick(25);  // 500 ms
  EXPECT_EQ(b->State(), BallState::BallIdle);
  auto c = Spawn(2, {1.8f, 0, 0});
  logic->OnPhysicsStep();
  EXPECT_NE(c->State(), BallState::BallIdle);  // b and c pair now
}

TEST_F(BallBoxTest, ADetourStartingAtItsMiddlePointSurvivesATickOfNoTime) {
  auto a = Spawn(2, {0, 0, 0});
  auto b = Spawn(2, {0.9f, 0, 0});
  logic->OnPhysicsStep();
  ASSERT_EQ(a->State(), BallState::Compounding);
  a->FlyByBuffer = true;
  a->BufferMiddlePos = a->m_MeshPos();
  Tick(0);  // a paused frame: a step of 0 towards a point at distance 0
  const tt::Vector3 p = a->m_MeshPos();
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << p.x << " " << p.y;
}

TEST_F(BallBoxTest, TimedOutPartnerGetsItsPhysicsBack) {
  auto s = SpawnSpecial(4, {0, 0, 0});
  auto n = Spawn(4, {0.9f, 0, 0});
  logic->OnPhysicsStep();
  s->FlyByBuffer = true;
  s->BufferMiddlePos = {0, 20, 0};
  ASSERT_FALSE(n->m_SphereColliderEnable());
  Tick(25, 20);
  EXPECT_EQ(n->State(), BallState::BallIdle);
  EXPECT_TRUE(n->m_SphereColliderEnable());
  EXPECT_TRUE(n->m_UseGravity());
}

TEST_F(BallBoxTest, MoverAbortsWhenItsPartnerLeftOrWasReused) {
  enum class Gone { RemovalRequested, BackInPool, Reused };
  for (Gone how : {Gone::RemovalRequested, Gone::BackInPool, Gone::Reused}) {
    SCOPED_TRACE(static_cast<int>(how));
    logic->ResetAllBalls();
    auto a = Spawn(2, {0, 0.6f, 0});
    // The partner is kept outside the boxes so the test decides when it goes.
    auto b = logic->CreateABall(2);
    b->SetMeshPosition({0.9f, 0, 0});
    b->SetFSMState(BallState::BallIdle);
    a->CompoundTo(b.get());
    a->FlyByBuffer = true;  // keep it on its way
    a->BufferMiddlePos = {0, 20, -3};
    Tick(25, 2);
    ASSERT_EQ(a->State(), BallState::Compounding);
    Ball* partner = b.get();
    std::vector<std::shared_ptr<Ball>> taken;
    std::shared_ptr<Ball> reused;
    if (how == Gone::RemovalRequested) {
      partner->MarkLeaving();
    } else {
      PoolMgr::Reset(b);
      b.reset();
      if (how == Gone::Reused) {
        for (int i = 0; i < 16 && !reused; ++i) {
          auto next = logic->CreateABall(2);
          next->SetMeshPosition({3, 3, 0});
          next->SetFSMState(BallState::BallIdle);
          (next.get() == partner ? reused : taken.emplace_back()) = next;
        }
        ASSERT_TRUE(reused);
      }
    }
    Tick(25);
    EXPECT_EQ(a->State(), BallState::BallIdle);
    EXPECT_EQ(a->m_OtherBall(), nullptr);
    EXPECT_FLOAT_EQ(a->m_MeshPos().z, 0);
    EXPECT_TRUE(a->m_SphereColliderEnable());
    if (reused) {
      EXPECT_EQ(reused->State(), BallState::BallIdle);
      EXPECT_TRUE(Near(reused->Pos(), {3, 3, 0}));
    }
    EXPECT_EQ(BoxSize(4), 0);
    for (auto& t : taken) PoolMgr::Reset(t);
    if (reused) PoolMgr::Reset(reused);
    if (b) PoolMgr::Reset(b);
  }
}

// A special mover keeps its body: something solid can hold it short of its
// partner for good, yet the merge must end and the board settle.
TEST_F(BallBoxTest, SpecialMoverHeldShortOfItsPartnerStillEndsTheMerge) {
  auto s = SpawnSpecial(4, {-0.1f, 0, 0});
  auto n = Spawn(4, {0.9f, 0, 0});
  auto* blocker = tt::GameObject::Create("Blocker");
  blocker->transform()->setPosition({0.4f, 0, 0});
  blocker->AddComponent<tt::BoxCollider>()->setSize({0.1f, 4, 4});
  DriveBoard();
  RunFrames(1);  // the blocker joins the physics world
  s->CompoundTo(n.get());
  ASSERT_EQ(s->State(), BallState::Compounding);
  RunFor(2000);
  EXPECT_GT(tt::Vector3::Distance(s->m_MeshPos(), {0.9f, 0, 0}), 2 * Ball::kCompoundArriveDistance)
      << "the blocker held the mover back";
  EXPECT_TRUE(logic->CheckStability());
  EXPECT_TRUE(s->Compound) << "went off as merged";
  EXPECT_EQ(s->attacks, std::vector<int32_t>{0});
  EXPECT_FALSE(n->IsActive());
  tt::GameObject::Destroy(blocker);
}

// A mover whose partner was taken by another merge gives up; the partner's own
// merge goes on.
TEST_F(BallBoxTest, MoverAbortsWhenItsPartnerJoinedAnotherMerge) {
  auto a = Spawn(2, {0, 0.6f, 0});
  auto b = Spawn(2, {0.9f, 0, 0});
  auto c = Spawn(2, {1.8f, 0, 0});
  a->CompoundTo(b.get());
  a->FlyByBuffer = true;  // keep it on its way
  a->BufferMiddlePos = {0, 20, -3};
  Tick(25, 21);
  ASSERT_EQ(b->State(), BallState::BallIdle) << "its wait ran out";
  c->CompoundTo(b.get());
  Tick(25);
  EXPECT_EQ(a->State(), BallState::BallIdle);
  EXPECT_EQ(a->m_OtherBall(), nullptr);
  EXPECT_TRUE(a->m_SphereColliderEnable());
  TickUntilSettled();
  EXPECT_EQ(BoxSize(4), 1) << "b and c merged";
  EXPECT_FALSE(a->IsLeaving());
  // A plain ball again: its next merge goes straight, without the detour.
  auto d = Spawn(2, a->m_MeshPos() + tt::Vector3{0.9f, 0, 0});
  logic->OnPhysicsStep();
  Tick(25, 12);
  EXPECT_EQ(BoxSize(4), 2);
}

TEST_F(BallBoxTest, SpecialPartnerOfALeavingMoverReturnsToIdle) {
  auto n = Spawn(4, {0, 0.6f, 0});
  auto s = SpawnSpecial(4, {0.9f, 0, 0});
  logic->OnPhysicsStep();
  ASSERT_EQ(s->State(), BallState::BeCompound);
  logic->RemoveBall(n.get());  // e.g. swept away by an area attack
  Tick(25);
  EXPECT_EQ(s->State(), BallState::BallIdle);
}

TEST_F(BallBoxTest, LeavingBallsAreSkippedEverywhere) {
  auto a = Spawn(2, {0, 0, 0});
  auto b = Spawn(2, {0.9f, 0, 0});
  logic->RemoveBall(b.get());
  logic->OnPhysicsStep();
  EXPECT_EQ(a->State(), BallState::BallIdle);
  EXPECT_EQ(logic->ChangeValue(b.get(), 4), nullptr);
  // Only the leaving ball and a are in the 2 box; the pick is a, never b.
  for (int i = 0; i < 10; ++i) {
    Ball* pick = logic->GetNeedSpecialBall();
    ASSERT_EQ(pick, a.get());
    a->SetFSMState(BallState::BallIdle);
  }
  Tick(25);
  EXPECT_EQ(BoxSize(2), 1);
  EXPECT_EQ(BoxSize(4), 0);
}

TEST_F(BallBoxTest, DuplicateAddIsWarnedAndIgnored) {
  auto a = Spawn(2, {0, 0, 0});
  logic->AddActiveBall(a);
  EXPECT_EQ(BoxSize(2), 1);
  EXPECT_EQ(CountLog(" M_Actives   Exit  _ball "), 1);
}

TEST_F(BallBoxTest, StabilityWaitsForFastOrMergingBalls) {
  auto a = Spawn(2, {0, 0, 0});
  Tick(25, 3);
  EXPECT_TRUE(logic->CheckStability());
  a->SetFSMState(BallState::Compounding);
  EXPECT_FALSE(logic->CheckStability());
  EXPECT_EQ(CountLog("  Compounding"), 1);
  a->SetFSMState(BallState::BallIdle);
  a->SetMeshPosition({0, 3, 0});  // a jump reads as speed (distance per ms) for a tick or two
  a->RemovePhysics();
  Tick(1);
  EXPECT_FALSE(logic->CheckStability());
}

}  // namespace
}  // namespace game::test
