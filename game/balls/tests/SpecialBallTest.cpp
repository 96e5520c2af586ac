// The six special balls: what sets each off and what it ignores while it goes
// off, what it leaves when it went off by a merge, what it hits and pushes, and
// its timings; area attacks that meet leaving balls.
#include <gtest/gtest.h>

#include <cmath>

#include "Frame/app/AppConstant.h"
#include "game/balls/SpecialBall.h"
#include "game/balls/tests/BallFixture.h"

namespace game::test {
namespace {

// An obstacle on the board: a tagged collider whose entity counts hits and pushes.
class ProbeObstacle : public EntityPhysic {
 public:
  // Sums the attack values instead of counting calls, so an expected total of 1 fails on a second
  // hit and also on a single hit of value 2.
  void BeAttack(EntityPhysic*, int32_t value) override { hits += value; }
  void AddExplosionForce(tt::Vector3, float, float) override { ++pushes; }
  int hits = 0, pushes = 0;
};

// An obstacle owner that creates and tracks nothing; it only counts how often the chain state is
// asked to refresh, which the tests read as one refresh for each set-off.
class QuietObstacles : public IObstacleOwner {
 public:
  std::shared_ptr<Obstacle> CreateObstalce(const TXTData::TLevelPos&, bool) override { return nullptr; }
  void AddObstacle(Obstacle*) override {}
  void RemoveObstacle(Obstacle*) override {}
  void ResfeshIronChainState() override { ++chainChecks; }
  int chainChecks = 0;
};

class SpecialBallTest : public BallFixture {
 protected:
  // The counter object is replaced here because a test may call TearDown and SetUp again in
  // mid-run; chainChecks then starts from zero. The context keeps a pointer to the fixture's
  // member, so that member has to stay at the same address.
  void SetUp() override {
    BallFixture::SetUp();
    obstacles = QuietObstacles{};
    context.obstacles = &obstacles;
  }
  // The components were given raw pointers to entities that probes owns, so the game objects are
  // handed to Destroy before the entities are released.
  void TearDown() override {
    for (auto& o : probes) tt::GameObject::Destroy(o.second);
    probes.clear();
    BallFixture::TearDown();
  }

  // Builds a special ball as the game does, by id through CreateABall, then makes it idle and puts
  // it in its value's box. Physics is added only after the model has been waited for. The result
  // is null when the id gives no special ball, so callers assert on it before using it.
  std::shared_ptr<SpecialBall> SpawnSpecial(int32_t id, int32_t value, tt::Vector3 pos = {}) {
    auto b = std::dynamic_pointer_cast<SpecialBall>(logic->CreateABall(id, value));
    EXPECT_TRUE(b) << id;
    if (!b) return nullptr;
    b->SetMeshPosition(pos);
    b->SetFSMState(BallState::BallIdle);
    logic->AddActiveBall(b);
    // Waits at most five frames, so a model that never becomes ready fails the expectation below
    // and cannot hang the test.
    for (int i = 0; i < 5 && !b->ModelReady; ++i) RunFrames(1);
    EXPECT_TRUE(b->ModelReady) << id;
    b->AddPhysics();
    // Without gravity the ball stays where it was placed, and the distances a test sets up still
    // hold hundreds of ticks later.
    b->Setm_UseGravity(false);
    return b;
  }

  // Places both the entity and its game object at pos. The returned pointer is borrowed: probes
  // holds the owner, so it is valid until TearDown.
  ProbeObstacle* AddObstacleAt(tt::Vector3 pos) {
    auto probe = std::make_shared<ProbeObstacle>();
    probe->SetMeshPosition(pos);
    tt::GameObject* go = tt::GameObject::Create("ProbeObstacle");
    go->setTag(AppTag::Obstacle);
    go->setLayer(tt::Layers::Entity);
    go->transform()->setPosition(pos);
    go->AddComponent<tt::SphereCollider>()->setRadius(0.3f);
    go->AddComponent<UnitBehaviour>()->SetEntity(probe.get());
    probes.emplace_back(probe, go);
    RunFrames(1);  // the collider joins the physics world
    return probe.get();
  }

  // The ball logic's ticks in 25 ms steps until `done` or `ms` have passed; the
  // time it took.
  float TickUntil(const std::function<bool()>& done, float ms) {
    // The condition is tested before each tick, so one that already holds gives 0 and no tick
    // runs. A condition that never holds gives the first multiple of 25 that reaches ms, for
    // example 5000 for a limit of 5000; callers tell a timeout by that value or by checking the
    // state again.
    float t = 0;
    while (t < ms && !done()) {
      Tick(25);
      t += 25;
    }
    return t;
  }
  int32_t SetOff(int kind) const { return logic->SpecialCounts().setOff[kind]; }

  QuietObstacles obstacles;
  std::vector<std::pair<std::shared_ptr<ProbeObstacle>, tt::GameObject*>> probes;
};

struct KindCase {
  int32_t id;
  const char* name;
  float goneAfterMs;        // from the set-off to the removal (the rocket: flies, longer)
  bool guardedInWaitReset;  // a second set-off is ignored in BallWaitReset too
  bool leavesTwice;         // merged: a ball of twice its value where it was
};

const KindCase kKinds[] = {
    {11001, "dynamite", 1200, true, true}, {11003, "star", 1400, true, true}, {11004, "bottle", 700, true, true},
    {11005, "gold", 25, false, true},      {12010, "trophy", 0, true, true},  {11002, "rocket", 0, true, false},
};

}  // namespace

TEST_F(SpecialBallTest, EachKindGoesOffOnceLeavesItsMergedBallAndTakesItsTime) {
  for (const KindCase& c : kKinds) {
    SCOPED_TRACE(c.name);
    // Each kind gets a fresh board. With counts carried over, the second kind would read 2 chain
    // checks where 1 is expected.
    TearDown();
    SetUp();
    auto ball = SpawnSpecial(c.id, 8, {1, 0, 0});
    ASSERT_TRUE(ball);
    const int kind = SpecialBallCounts::Index(c.id);
    // This flag makes the ball go off as the result of a merge, which is why a ball of 16, twice
    // its value of 8, is looked for at the end.
    ball->Compound = true;  // as the merge completion leaves it
    ball->BeAttack(nullptr, 0);
    ball->BeAttack(nullptr, 0);  // while it goes off: ignored
    EXPECT_EQ(SetOff(kind), 1) << c.name;
    EXPECT_EQ(stand.pointsShown.size(), 1u) << c.name << ": one combo hit for one set-off";
    EXPECT_EQ(obstacles.chainChecks, 1) << c.name;
    EXPECT_TRUE(energy.empty()) << c.name << ": going off adds no energy";
    if (c.id == 11005) {
      Tick(25);
      EXPECT_TRUE(ball->IsLeaving()) << "the gold ball leaves on its first tick";
    } else if (c.id == 12010) {
      EXPECT_TRUE(ball->IsLeaving()) << "the trophy that is no target leaves at once";
    } else if (c.id == 11002) {
      const float t = TickUntil([&] { return ball->IsLeaving(); }, 10000);
      // The lower bound is 2100 ms for the first two phases of the flight. The upper bound is the
      // value TickUntil returns on a timeout, so staying below it proves that the rocket arrived.
      EXPECT_GT(t, 600 + 1500) << "it spins up, loops, then homes in";
      EXPECT_LT(t, 10000) << "it arrives";
    } else {
      const float t = TickUntil([&] { return ball->IsLeaving(); }, 5000);
      // Exact comparison of floats works here because the time is a sum of 25s, which a float
      // holds without rounding: 1200 ms is 48 ticks.
      EXPECT_EQ(t, c.goneAfterMs) << c.name;
    }
    if (c.guardedInWaitReset && ball->State() == BallState::BallWaitReset) {
      ball->BeAttack(nullptr, 0);
      EXPECT_EQ(SetOff(kind), 1) << c.name;
    }
    Tick(25);  // the deferred removals
    EXPECT_EQ(BoxSize(16), c.leavesTwice ? 1 : 0) << c.name;
  }
}

TEST_F(SpecialBallTest, ABallFromThePoolWaitsTheFullTimeAgain) {
  auto first = SpawnSpecial(11001, 4);
  ASSERT_TRUE(first);
  first->BeAttack(nullptr, 0);
  EXPECT_EQ(TickUntil([&] { return first->IsLeaving(); }, 5000), 1200);
  // The removal is deferred, so one more tick is needed before the pool can hand the ball out
  // again.
  Tick(25);
  auto again = SpawnSpecial(11001, 4);
  // The pointer first is still held, so equal addresses mean the same object and not a new one in
  // reused memory. Its timer must therefore have been reset for the second wait to last 1200 ms
  // again.
  EXPECT_EQ(again.get(), first.get()) << "the pool hands the same dynamite out again";
  again->BeAttack(nullptr, 0);
  EXPECT_EQ(TickUntil([&] { return again->IsLeaving(); }, 5000), 1200);
}

TEST_F(SpecialBallTest, DynamiteHitsAndPushesWhatIsInRangeAndShakesTheCamera) {
  auto bomb = SpawnSpecial(11001, 8);
  const float range = BallDataMgr::Get().FindByValue(8)->BombRange;
  // With a collider radius of 0.3, the near obstacle ends at range - 0.2 and the far one begins at
  // range + 1.2. Neither touches the edge, so the result is the same whether centres or surfaces
  // are measured.
  ProbeObstacle* near = AddObstacleAt({range - 0.5f, 0, 0});
  ProbeObstacle* far = AddObstacleAt({range + 1.5f, 0, 0});
  auto neighbour = Spawn(4, {0, range - 0.8f, 0});
  RunFrames(1);
  bomb->BeAttack(nullptr, 0);
  const tt::Vector3 before = neighbour->m_MeshPos();
  TickUntil([&] { return bomb->IsLeaving(); }, 5000);
  // These frames let the physics engine turn the push into movement before the distance is
  // measured.
  RunFrames(4);
  EXPECT_EQ(near->hits, 1);
  EXPECT_EQ(near->pushes, 1);
  EXPECT_EQ(far->hits + far->pushes, 0);
  EXPECT_FALSE(neighbour->IsLeaving()) << "a numbered ball hit by dynamite stays what it is";
  EXPECT_GT(tt::Vector3::Distance(neighbour->m_MeshPos(), before), 0.01f) << "but is pushed";
  EXPECT_EQ(stand.shakes.size(), 1u);
  // Calling back() on an empty vector is undefined, so the test stops here if no effect was
  // played.
  ASSERT_FALSE(effects.empty());
  EXPECT_EQ(effects.back().type, EffectType::eff_TNT_plus);
}

TEST_F(SpecialBallTest, StarDoublesTheNumberedBallsInRangeAndSetsOffSpecials) {
  auto star = SpawnSpecial(11003, 8);
  const float range = BallDataMgr::Get().FindByValue(8)->StarRange;
  auto small = Spawn(1024, {range - 0.4f, 0, 0});
  auto big = Spawn(2048, {-(range - 0.4f), 0, 0});
  auto outside = Spawn(4, {0, range + 2, 0});
  auto bomb = SpawnSpecial(11001, 32, {0, -(range - 0.4f), 0});
  ProbeObstacle* obstacle = AddObstacleAt({0, range - 0.5f, 0});
  star->BeAttack(nullptr, 0);
  TickUntil([&] { return star->IsLeaving(); }, 5000);
  EXPECT_TRUE(small->IsLeaving());
  EXPECT_TRUE(big->IsLeaving());
  EXPECT_FALSE(outside->IsLeaving());
  // The star takes 1400 ms and the dynamite 1200 ms from its own set-off, so when the star leaves,
  // the bomb has only just started.
  EXPECT_EQ(bomb->State(), BallState::Activite) << "a special ball in range goes off";
  EXPECT_EQ(obstacle->hits, 1);
  EXPECT_EQ(obstacle->pushes, 0) << "the star pushes nothing";
  Tick(25);
  EXPECT_EQ(BoxSize(2048), 2) << "1024 became 2048; 2048 stays 2048 (values are capped)";
  EXPECT_EQ(BoxSize(1024), 0);
}

// The ball of 16 lies about 1.17 from both stars, which go off together. A second doubling would
// show as another 32 or as a 64. The stars were not set off by a merge, so they add no 16 of their
// own.
TEST_F(SpecialBallTest, TwoStarsTogetherReplaceEachBallOnce) {
  auto a = SpawnSpecial(11003, 8, {-0.6f, 0, 0});
  auto b = SpawnSpecial(11003, 8, {0.6f, 0, 0});
  auto shared = Spawn(16, {0, 1.0f, 0});
  a->BeAttack(nullptr, 0);
  b->BeAttack(nullptr, 0);
  TickUntil([&] { return a->IsLeaving() && b->IsLeaving(); }, 5000);
  Tick(25);
  EXPECT_EQ(BoxSize(32), 1) << "doubled once, by the first star";
  EXPECT_EQ(BoxSize(64), 0);
  EXPECT_EQ(BoxSize(16), 0);
}

TEST_F(SpecialBallTest, BottleSendsACopyIntoEveryEqualIdleBall) {
  auto bottle = SpawnSpecial(11004, 8, {0, 0, 0});
  auto p1 = Spawn(8, {-2.5f, 0, 0});
  auto p2 = Spawn(8, {2.5f, 0, 0});
  auto p3 = Spawn(8, {0, 3, 0});
  bottle->BeAttack(nullptr, 0);
  TickUntil([&] { return bottle->State() == BallState::BallWaitReset; }, 1000);
  EXPECT_EQ(static_cast<BottleBall*>(bottle.get())->m_Count, 4) << "the bottle counts itself";
  // One bottle, three partners and three copies make seven. Each copy then joins its partner as 8
  // + 8 = 16, which gives the three balls awaited below.
  EXPECT_EQ(BoxSize(8), 7) << "three copies joined the box";
  // Each copy flies to its detour point, waits 1000 ms, flies into its partner.
  TickUntil([&] { return BoxSize(16) == 3; }, 6000);
  Tick(25);
  EXPECT_EQ(BoxSize(16), 3);
  EXPECT_EQ(BoxSize(8), 0);
}

TEST_F(SpecialBallTest, ABottleCopyWhosePartnerLeftDropsIntoPlay) {
  auto bottle = SpawnSpecial(11004, 8, {0, 0, 0});
  auto partner = Spawn(8, {-2.5f, 0, 0});
  bottle->BeAttack(nullptr, 0);
  TickUntil([&] { return bottle->State() == BallState::BallWaitReset; }, 1000);
  // The copy is found by elimination: it is the ball in the box of 8 that is neither the bottle
  // nor its partner.
  Ball* copy = nullptr;
  for (const auto& b : logic->GetBallBox(8)->GetAllActiveBall())
    if (b.get() != bottle.get() && b.get() != partner.get()) copy = b.get();
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->State(), BallState::Compounding);
  logic->RemoveBall(partner.get());  // merged elsewhere while the copy waits
  TickUntil([&] { return copy->State() != BallState::Compounding; }, 3000);
  EXPECT_EQ(copy->State(), BallState::BallIdle) << "a normal ball again";
  EXPECT_FALSE(copy->IsLeaving());
  EXPECT_EQ(BoxSize(16), 0);
}

TEST_F(SpecialBallTest, RocketFliesToItsTargetAndExplodesThere) {
  // An obstacle the level asks for: the rocket's first choice.
  ProbeObstacle* target = AddObstacleAt({3, -4, 0});
  stand.targetObstacle = target;
  auto rocket = SpawnSpecial(11002, 8, {-3, 2, 0});
  rocket->BeAttack(nullptr, 0);
  auto* m = static_cast<MissileBall*>(rocket.get());
  // Checked before any tick has run, so the target must already be chosen when the rocket is set
  // off.
  EXPECT_TRUE(Near(m->m_MissilTargetPos, {3, -4, 0}));
  TickUntil([&] { return rocket->IsLeaving(); }, 10000);
  EXPECT_TRUE(rocket->IsLeaving());
  EXPECT_EQ(target->hits, 1);
  ASSERT_FALSE(effects.empty());
  EXPECT_EQ(effects.back().type, EffectType::eff_TNT_plus);
  EXPECT_TRUE(Near(effects.back().pos, {3, -4, 0}));
  Tick(25);
  EXPECT_EQ(BoxSize(16), 0) << "a rocket leaves no merged ball";
}

TEST_F(SpecialBallTest, RocketTargetsStayOnTheBoardAndItsFlightStaysFinite) {
  // No obstacles: a random ball, possibly itself. A rocket at the origin (its
  // position is the look rotation's up) still flies a finite path.
  for (tt::Vector3 at : {tt::Vector3{0, 0, 0}, tt::Vector3{-4.3f, 5.4f, 0}}) {
    TearDown();
    SetUp();
    auto rocket = SpawnSpecial(11002, 8, at);
    rocket->BeAttack(nullptr, 0);
    const tt::Vector3 t = static_cast<MissileBall*>(rocket.get())->m_MissilTargetPos;
    // The target must lie strictly inside the board. The second start is only 0.1 from two of
    // these limits, which tests a rocket that picks itself or a ball near the corner.
    EXPECT_GT(t.x, -4.4f);
    EXPECT_LT(t.x, 4.4f);
    EXPECT_GT(t.y, -6.5f);
    EXPECT_LT(t.y, 5.5f);
    // 400 ticks of 25 ms allow 10 seconds of flight. A failure prints the tick index, so 23 means
    // the 600 ms mark.
    for (int i = 0; i < 400 && !rocket->IsLeaving(); ++i) {
      Tick(25);
      const tt::Vector3 p = rocket->m_MeshPos();
      const tt::Quaternion q = rocket->Rotation();
      ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
      ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.w)) << i;
    }
    EXPECT_TRUE(rocket->IsLeaving());
  }
}

TEST_F(SpecialBallTest, PreparedItemsAreDealtAsTheirSpecialBalls) {
  stand.prepared = {11002, 11001};  // a rocket, then a dynamite, taken into the level
  logic->StartDeal();
  ASSERT_TRUE(logic->m_CurrentBall && logic->m_NextBall);
  EXPECT_EQ(logic->m_CurrentBall->PoolType(), ::PoolType::MissileBall);
  EXPECT_EQ(logic->m_NextBall->PoolType(), ::PoolType::BombBall);
  EXPECT_EQ(logic->m_CurrentBall->m_Value, 2) << "carrying the value the deal drew";
  // Dropping the current ball makes the deal draw a new next one, which has no prepared item left
  // to use.
  logic->UndoBall();
  EXPECT_EQ(logic->m_NextBall->PoolType(), ::PoolType::CommonBall) << "the prepared items are spent";
}

TEST_F(SpecialBallTest, TrophyThatIsATargetFliesToItsSlot) {
  // Here the trophy's id counts as a target with slot index 1, so the ball flies there; in the
  // test of every kind it is no target and leaves at once.
  struct TrophyTarget : StandInContext {
    bool ISTarget(int32_t id, int32_t& index) const override {
      index = 1;
      return id == 12010;
    }
  } targets;
  context.targets = &targets;
  auto trophy = SpawnSpecial(12010, 8);
  trophy->BeAttack(nullptr, 0);
  EXPECT_EQ(trophy->State(), BallState::NeedFly);
  EXPECT_FALSE(trophy->ISDied()) << "flying is not going off";
}

}  // namespace game::test
