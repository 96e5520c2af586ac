#include "Frame/pools/PoolMgr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Frame/pools/CustomArray.h"
#include "testkit/TestKit.h"

namespace {

int g_disposeCalls = 0;

// Stand-ins for two pooled classes; registered under real pool types for the test.
class CommonBall : public IPool {
 public:
  ::PoolType PoolType() const override { return ::PoolType::CommonBall; }
  void Reset() override { ++resets; value = 0; }
  void Dispose() override { ++g_disposeCalls; sceneObject = false; }
  int resets = 0;
  int value = 0;
  bool sceneObject = true;
};
// Registration happens in a static initializer, so no test has to set up the factory itself.
TT_REGISTER_POOL(CommonBall);

class MomentEntity : public IPool {
 public:
  ::PoolType PoolType() const override { return ::PoolType::MomentEntity; }
  void Reset() override {}
  void Dispose() override { ++g_disposeCalls; }
};
TT_REGISTER_POOL(MomentEntity);

class PoolsTest : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_disposeCalls = 0;
  }
  std::shared_ptr<CommonBall> Ball() { return PoolMgr::Get<CommonBall>(PoolType::CommonBall); }
  // Dereferences the result of Find, so a CommonBall must have been requested or prefilled first.
  Pools& pool() { return *PoolMgr::Instance().Find(PoolType::CommonBall); }
};

TEST_F(PoolsTest, GetResetGetReusesTheObject) {
  auto a = Ball();
  ASSERT_TRUE(a);
  EXPECT_TRUE(a->IsActive());
  IPool* first = a.get();
  PoolMgr::Reset(a);
  EXPECT_FALSE(a->IsActive());
  EXPECT_EQ(a->resets, 1);
  // Drops the test's claim, leaving the queue as the only owner; the address in first stays
  // comparable because the object lives on there.
  a.reset();
  auto again = Ball();
  EXPECT_EQ(again.get(), first);
  EXPECT_EQ(pool().allCreate, 1);
  EXPECT_EQ(pool().ActiveCount(), 1);
}

TEST_F(PoolsTest, GivingBackTwiceQueuesOnce) {
  auto a = Ball();
  PoolMgr::Reset(a.get());
  PoolMgr::Reset(a.get());
  EXPECT_EQ(a->resets, 1);
  EXPECT_EQ(pool().QueuedCount(), 1);
  // Had the object been queued twice, x and y would be the same ball. Instead the queue holds one,
  // and y has to be constructed, which brings allCreate to 2.
  auto x = Ball();
  auto y = Ball();
  EXPECT_NE(x.get(), y.get());
  EXPECT_EQ(pool().allCreate, 2);
}

TEST_F(PoolsTest, GivenBackObjectsComeOutFirstInFirstOut) {
  std::vector<std::shared_ptr<CommonBall>> balls;
  // Room grows as balls are created: 8 slots at the first, 16 at the ninth, 32 at the seventeenth.
  for (int i = 0; i < 20; ++i) balls.push_back(Ball());  // enough to make the queue grow
  for (int i = 0; i < 20; ++i) PoolMgr::Reset(balls[i]);
  // Repeating the cycle makes the ring wrap: after 20 balls leave slots 0 to 19, the next 20
  // returns fill slots 20 to 31 and then 0 to 7.
  for (int round = 0; round < 3; ++round) {
    std::vector<std::shared_ptr<CommonBall>> out;
    for (int i = 0; i < 20; ++i) out.push_back(Ball());
    for (int i = 0; i < 20; ++i) EXPECT_EQ(out[i], balls[i]) << "round " << round << " index " << i;
    for (int i = 0; i < 20; ++i) PoolMgr::Reset(out[i]);
  }
  EXPECT_EQ(pool().allCreate, 20);
}

TEST_F(PoolsTest, ResetOfATypeWithoutAPoolIsIgnored) {
  auto orphan = std::make_shared<MomentEntity>();
  // Set by hand to get past the active check, so that the missing pool is what stops Reset.
  orphan->SetIsActive(true);
  PoolMgr::Reset(orphan);  // no MomentEntity pool yet
  EXPECT_TRUE(orphan->IsActive());
  PoolMgr::Dispose(orphan);
  EXPECT_EQ(g_disposeCalls, 0);
}

TEST_F(PoolsTest, HandlesReadNullOnceGivenBackOrHandedOutAgain) {
  auto a = Ball();
  PoolHandle<CommonBall> partner(a.get());
  EXPECT_EQ(partner.get(), a.get());
  PoolMgr::Reset(a);
  EXPECT_EQ(partner.get(), nullptr);
  auto b = Ball();  // the same object, handed out to someone else
  ASSERT_EQ(b.get(), a.get());
  // Giving back raised the generation from 1 to 2 and Get does not lower it, so the old handle
  // stays null although its object is active again.
  EXPECT_EQ(partner.get(), nullptr);
  PoolHandle<CommonBall> fresh(b);
  EXPECT_EQ(fresh.get(), b.get());
  EXPECT_EQ(fresh.lock(), b);
}

TEST_F(PoolsTest, DisposeRetiresTheObjectForGood) {
  auto banner = PoolMgr::Get<MomentEntity>(PoolType::MomentEntity);
  PoolHandle<MomentEntity> handle(banner);
  PoolMgr::Dispose(banner);
  EXPECT_EQ(g_disposeCalls, 1);
  EXPECT_TRUE(banner->IsDisposed());  // still readable by its holder
  EXPECT_EQ(handle.get(), nullptr);
  PoolMgr::Dispose(banner);  // twice: the object's Dispose runs once
  PoolMgr::Reset(banner);    // giving back a disposed object: ignored
  EXPECT_EQ(g_disposeCalls, 1);
  auto next = PoolMgr::Get<MomentEntity>(PoolType::MomentEntity);
  EXPECT_NE(next, banner);
  Pools& p = *PoolMgr::Instance().Find(PoolType::MomentEntity);
  // The disposed banner never returned to the queue, so next had to be constructed. One of the two
  // created objects is disposed and none is queued, which leaves one active.
  EXPECT_EQ(p.allCreate, 2);
  EXPECT_EQ(p.ActiveCount(), 1);

  // Disposing a queued object takes it out of the queue; its memory goes with its
  // last holder.
  std::weak_ptr<MomentEntity> watch = next;
  PoolMgr::Reset(next);
  IPool* queued = next.get();
  PoolMgr::Dispose(queued);
  // Dispose already removed the queue's claim, so this releases the last owner and the object is
  // destroyed.
  next.reset();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(p.QueuedCount(), 0);
  auto third = PoolMgr::Get<MomentEntity>(PoolType::MomentEntity);
  EXPECT_EQ(p.allCreate, 3);
}

TEST_F(PoolsTest, TypesWithoutAClassLogAndGiveNull) {
  struct Case {
    PoolType type;
    const char* name;
  };
  // The first two are markers without a class; WallObstacle should have one, but this test
  // registers none for it, so only it belongs in the missing list below.
  const Case cases[] = {{PoolType::None, "None"}, {PoolType::IRONCASEObstacle, "IRONCASEObstacle"},
                        {PoolType::WallObstacle, "WallObstacle"}};
  for (const Case& c : cases) {
    EXPECT_EQ(PoolMgr::Get(c.type), nullptr);
    EXPECT_TRUE(log.Contains(std::string("no class registered for pool type ") + c.name, tt::LogLevel::Error));
  }
  auto missing = PoolMgr::MissingFactories();
  EXPECT_EQ(std::count(missing.begin(), missing.end(), PoolType::WallObstacle), 1);
  EXPECT_EQ(std::count(missing.begin(), missing.end(), PoolType::CommonBall), 0);
  EXPECT_EQ(std::count(missing.begin(), missing.end(), PoolType::Unit), 0);
}

TEST(PoolTypeNames, NamesAndValues) {
  struct Case {
    PoolType type;
    int32_t value;
    const char* name;
  };
  const Case cases[] = {{PoolType::None, 0, "None"},
                        {PoolType::BottleBall, 1008, "BottleBall"},
                        {PoolType::TrophyBall, 12006, "TrophyBall"},
                        {PoolType::ChildIronChain, 12023, "ChildIronChain"},
                        {PoolType::BuildPreview, 12039, "BuildPreview"},
                        {PoolType::Max, 12040, "Max"}};
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<int32_t>(c.type), c.value);
    EXPECT_EQ(PoolTypeName(c.type), c.name);
  }
  // Counts the rows of the name table, markers included, so it must change whenever a row is
  // added.
  EXPECT_EQ(AllPoolTypes().size(), 45u);
}

TEST_F(PoolsTest, GetAndResetAllocateNothingOnceWarm) {
  std::vector<std::shared_ptr<IPool>> live;
  // clear() keeps this capacity, so the test's own vector adds no allocations to the counted
  // rounds.
  live.reserve(8);
  // Warm-up outside the counter: the eight objects and the queue's slots are allocated here.
  for (int i = 0; i < 8; ++i) live.push_back(PoolMgr::Get(PoolType::CommonBall));
  for (auto& p : live) PoolMgr::Reset(p);
  live.clear();
  int64_t allocs = -1;
  {
    tt::test::AllocationCounter counter;
    for (int round = 0; round < 50; ++round) {
      for (int i = 0; i < 8; ++i) live.push_back(PoolMgr::Get(PoolType::CommonBall));
      for (auto& p : live) PoolMgr::Reset(p);
      live.clear();
    }
    allocs = counter.count();
  }
  EXPECT_EQ(allocs, 0);
}

TEST_F(PoolsTest, GivingBackEverythingMadeAllocatesNothing) {
  // Made cold (the queue never held them): the pool still has room to take them all back.
  std::vector<std::shared_ptr<IPool>> live;
  live.reserve(40);
  for (int i = 0; i < 40; ++i) live.push_back(PoolMgr::Get(PoolType::CommonBall));
  tt::test::AllocationCounter counter;
  // Each Get reserved room for all objects then in existence; the 33rd raised it from 32 to 64
  // slots, so 40 returns fit.
  for (auto& p : live) PoolMgr::Reset(p);
  EXPECT_EQ(counter.count(), 0);
  EXPECT_EQ(pool().QueuedCount(), 40);
}

TEST_F(PoolsTest, PrefilledObjectsAreHandedOutWithoutConstructing) {
  auto early = Ball();  // in use across the prefill: not counted as waiting
  PoolMgr::Prefill(PoolType::CommonBall, 6);
  EXPECT_EQ(pool().QueuedCount(), 6);
  // Six made by the prefill plus the one in use.
  EXPECT_EQ(pool().allCreate, 7);
  PoolMgr::Prefill(PoolType::CommonBall, 4);  // enough wait already
  EXPECT_EQ(pool().allCreate, 7);
  std::vector<std::shared_ptr<CommonBall>> live;
  live.reserve(6);
  tt::test::AllocationCounter counter;
  for (int i = 0; i < 6; ++i) live.push_back(Ball());
  EXPECT_EQ(counter.count(), 0);
  EXPECT_EQ(pool().allCreate, 7);
  EXPECT_TRUE(std::all_of(live.begin(), live.end(), [](const auto& b) { return b && b->IsActive(); }));
  PoolMgr::Prefill(PoolType::Builds, 3);  // no class registered here: nothing made, nothing logged
  // Prefill looks for the factory before touching poolsDic, so no empty pool appears, unlike after
  // a failed Get.
  EXPECT_EQ(PoolMgr::Instance().Find(PoolType::Builds), nullptr);
}

TEST(CustomArrayTest, SparseCells) {
  CustomArray<int> grid;
  int v = 7;
  EXPECT_FALSE(grid.TryGetValue(2, 3, v));
  grid.SetValue(2, 3, 10);
  grid.SetValue(3, 2, 20);
  // Writes the existing cell in place, so the size stays 2. Cell (3, 2) is separate, which shows
  // that the order of the coordinates matters.
  grid.SetValue(2, 3, 11);
  ASSERT_EQ(grid.m_ArrayContents.size(), 2u);
  EXPECT_TRUE(grid.TryGetValue(2, 3, v));
  EXPECT_EQ(v, 11);
  EXPECT_TRUE(grid.TryGetValue(3, 2, v));
  EXPECT_EQ(v, 20);
  EXPECT_EQ(grid.m_ArrayContents[0].m_I, 2);
  EXPECT_EQ(grid.m_ArrayContents[0].m_J, 3);
}

}  // namespace
