#include <gtest/gtest.h>

#include "Frame/app/CommonRoot.h"
#include "Frame/time/TimeMgr.h"
#include "engine/anim/AnimComponents.h"
#include "engine/physics/Physics.h"
#include "engine/render/Components.h"
#include "game/entities/MomentEntity.h"
#include "testkit/TestKit.h"

namespace game::test {
namespace {

constexpr int32_t kGood = 15001;
constexpr int32_t kGreat = 15004;

class BannerTest : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    tt::LinkAnimComponents();
    tt::LinkRenderComponents();
    tt::LinkPhysicsComponents();
    LinkEntityComponents();
    LinkEntityPools();
    CommonRoot::EffectRoot3D = tt::GameObject::Create("EffectRoot3D")->transform();
    CommonRoot::Pools = tt::GameObject::Create("Pools")->transform();
  }
  std::vector<std::shared_ptr<MomentEntity>>& List() { return MomentEntityMgr::Instance().m_MomentEntity; }
  void Tick(float ms) { MomentEntityMgr::Instance().UpdateState(0, ms); }
  std::shared_ptr<MomentEntity> Show(int32_t id, float seconds = 2, tt::Vector3 pos = {}) {
    return MomentEntityMgr::CreateMomentEntity(id, seconds, pos);
  }
};

TEST_F(BannerTest, EveryBannerRowHasATemplate) {
  for (int32_t id = 15000; id <= 15005; ++id) Show(id, 2, {0, 1, 0});
  RunFrames(3);
  ASSERT_EQ(List().size(), 6u);
  for (auto& banner : List()) {
    EXPECT_TRUE(banner->ModelReady) << banner->m_ID;
    ASSERT_NE(banner->gameObj(), nullptr);
    EXPECT_EQ(banner->transform()->parent(), CommonRoot::EffectRoot3D.get());
    EXPECT_EQ(banner->transform()->position(), (tt::Vector3{0, 1, 0}));
    EXPECT_NE(banner->transform()->Find("Text"), nullptr);
  }
  EXPECT_FALSE(log.Contains("rejected"));
  EXPECT_FALSE(log.Contains("Items == null"));
}

TEST_F(BannerTest, BannerLivesItsTimeThenGoesBackOutOfSight) {
  auto banner = Show(kGood, 2, {0, 0, 0});
  PoolHandle<MomentEntity> handle(banner);
  EXPECT_FLOAT_EQ(banner->Times, 2000);
  EXPECT_FALSE(banner->ModelReady);  // the table and the template arrive later
  RunFrames(3);
  ASSERT_TRUE(banner->ModelReady);
  tt::GameObject* model = banner->gameObj();

  Tick(1999);
  EXPECT_EQ(List().size(), 1u);
  EXPECT_TRUE(handle);
  Tick(1);
  // Ended: out of the list at once, back in its pool, model parked for reuse.
  EXPECT_TRUE(List().empty());
  EXPECT_FALSE(handle);
  EXPECT_FALSE(banner->ModelReady);
  EXPECT_EQ(model->transform()->position(), (tt::Vector3{-5000, -5000, 0}));
}

TEST_F(BannerTest, ALaterBannerReusesTheEntityAndItsModel) {
  auto first = Show(kGood);
  RunFrames(3);
  tt::GameObject* model = first->gameObj();
  Tick(2000);

  auto second = Show(kGood, 2, {1, 2, 0});
  EXPECT_EQ(second.get(), first.get());
  EXPECT_TRUE(second->ModelReady);  // the idle model is handed over at once
  EXPECT_EQ(second->gameObj(), model);
  EXPECT_EQ(model->transform()->position(), (tt::Vector3{1, 2, 0}));
  EXPECT_FALSE(second->ISEnd);
  EXPECT_FLOAT_EQ(second->timer, 0);

  // A different banner gets its own model.
  auto other = Show(kGreat);
  RunFrames(3);
  EXPECT_NE(other->gameObj(), model);
}

TEST_F(BannerTest, AReusedBannerIsListedOnceAndTimedOnce) {
  auto first = Show(kGood, 1);
  RunFrames(3);
  Tick(1000);  // ends; handed back
  auto again = Show(kGood, 1);  // same frame: the pool hands the same entity out
  ASSERT_EQ(again.get(), first.get());
  ASSERT_EQ(List().size(), 1u);
  Tick(600);
  EXPECT_EQ(List().size(), 1u) << "timed twice per tick";
  Tick(400);
  EXPECT_TRUE(List().empty());
}

TEST_F(BannerTest, EndedOrForeignBannersLeaveTheListSafely) {
  auto a = Show(kGood);
  auto b = Show(kGreat);
  auto gone = Show(kGood);
  RunFrames(3);
  PoolMgr::Dispose(gone);  // retired for good by someone else
  const std::weak_ptr<MomentEntity> goneWeak = gone;
  gone.reset();
  // Ended early by its owner: it leaves and goes back to the pool.
  a->ISEnd = true;
  // Given back by someone else: it just leaves, with no second Reset.
  PoolMgr::Reset(b);
  log.Clear();
  Tick(16);
  EXPECT_TRUE(List().empty());
  EXPECT_TRUE(goneWeak.expired()) << "the list still holds a disposed banner";
  EXPECT_FALSE(a->IsActive());
  EXPECT_FALSE(a->ModelReady);
  EXPECT_FALSE(log.Contains("m_AddressGObj  == null"));
  // Both come back from the pool.
  auto c = Show(kGood);
  auto d = Show(kGood);
  EXPECT_TRUE((c == a && d == b) || (c == b && d == a));
}

TEST_F(BannerTest, BannerBeforeItsTemplateArrivesEndsCleanly) {
  auto banner = Show(kGood, 0.01f);
  Tick(16);  // over before the table even loaded
  EXPECT_TRUE(List().empty());
  RunFrames(3);
  EXPECT_FALSE(banner->ModelReady);
  EXPECT_EQ(banner->gameObj(), nullptr);
}

TEST_F(BannerTest, TheTimeManagerDrivesTheBanners) {
  tt::GameObject* main = tt::GameObject::Create("MainScript");
  main->AddComponent<Utils::Time::TimeMgr>();
  Show(kGood, 0.5f);
  RunFor(400, 20);
  EXPECT_EQ(List().size(), 1u);
  RunFor(200, 20);
  EXPECT_TRUE(List().empty());
}

TEST_F(BannerTest, ShowingAComboBannerAllocatesNothingOnceWarm) {
  // Warm: the table, the template, the pool and the lists.
  for (int i = 0; i < 2; ++i) {
    Show(kGood);
    RunFrames(3);
    Tick(2000);
  }
  tt::test::AllocationCounter count;
  for (int i = 0; i < 5; ++i) {
    auto banner = Show(kGood, 2, {0, float(i), 0});
    EXPECT_TRUE(banner->ModelReady);
    Tick(1000);
    Tick(1000);
  }
  EXPECT_EQ(count.count(), 0);
}

}  // namespace
}  // namespace game::test
