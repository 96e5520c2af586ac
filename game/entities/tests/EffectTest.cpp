/*
 * Plays visual effects through EffectMgr and follows each particle through its cycle of being
 * played, timed, parked, collected and reused. A play puts a particle into ActivateParteicles at
 * once, while its instance appears on a later frame once the template has loaded. A tick that ends
 * the lifetime stops and parks the particle, and the following tick moves it out of the active
 * list into Parteicles, where the next play of that type finds it. The tests therefore call Play,
 * RunFrames and Tick in that order, and need two ticks before they expect reuse.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "Frame/app/CommonRoot.h"
#include "Frame/time/TimeMgr.h"
#include "engine/anim/AnimComponents.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/assets/Catalogue.h"
#include "engine/physics/Physics.h"
#include "engine/render/Components.h"
#include "game/entities/EffectMgr.h"
#include "testkit/TestKit.h"

namespace game::test {
namespace {

// Stopped effects keep their instance and are moved here, so a test can tell a parked instance
// from one that was destroyed.
constexpr tt::Vector3 kParked{-5000, -5000, 0};

class EffectTest : public tt::test::EngineTest {
 protected:
  // The base set-up runs first, and EffectRoot3D is assigned before any play because arriving
  // instances are parented to it.
  void SetUp() override {
    EngineTest::SetUp();
    tt::LinkAnimComponents();
    tt::LinkRenderComponents();
    tt::LinkPhysicsComponents();
    LinkEntityComponents();
    CommonRoot::EffectRoot3D = tt::GameObject::Create("EffectRoot3D")->transform();
  }
  // Uses find rather than operator[], so asking about a type that was never played returns null
  // and adds no entry to the map. The pointer is borrowed; the map keeps ownership.
  Effects* Of(EffectType type) {
    auto& all = EffectMgr::Instance().allEffects;
    auto it = all.find(type);
    return it == all.end() ? nullptr : it->second.get();
  }
  // One effect-manager step of `seconds`.
  void Tick(float seconds) { EffectMgr::Instance().UpdateState(0, seconds * 1000); }
  // Lifetimes are given in seconds here, while UpdateState takes milliseconds, which is why Tick
  // multiplies: Tick(0.02f) is a 20 ms step.
  static void Play(EffectType type, float seconds, tt::Vector3 pos = {}) {
    EffectMgr::PlayEffect(type, EffectDimensionality::_3D, pos, tt::Quaternion::identity(), seconds);
  }
  static int Occurrences(const std::vector<Particle*>& list, const Particle* p) {
    return static_cast<int>(std::count(list.begin(), list.end(), p));
  }
};

// Walks the enum values from 1 up to kEffectTypeCount, so a newly added value is covered without
// editing the test and fails until its prefab exists under the matching name.
TEST_F(EffectTest, EveryEffectHasATemplateWithAParticleSystem) {
  for (int32_t i = 1; i < kEffectTypeCount; ++i) {
    const auto type = static_cast<EffectType>(i);
    const std::string key = EffectMgr::EffectKey(type);
    EXPECT_EQ(key, "Assets/AAAssets/Prefabs/VFX/" + std::string(EffectTypeName(type)) + ".prefab");
    EXPECT_TRUE(tt::AssetCatalogue::Exists(key)) << key;
    Play(type, 1, {1, 2, 0});
  }
  // The frames bring in the templates. No Tick is made, so the one-second lifetimes are still
  // running when isPlaying is checked.
  RunFrames(2);
  for (int32_t i = 1; i < kEffectTypeCount; ++i) {
    const auto type = static_cast<EffectType>(i);
    Effects* fx = Of(type);
    ASSERT_NE(fx, nullptr) << EffectTypeName(type);
    ASSERT_EQ(fx->ActivateParteicles.size(), 1u);
    Particle* p = fx->ActivateParteicles[0];
    ASSERT_NE(p->particle(), nullptr) << EffectTypeName(type);
    EXPECT_EQ(p->instance()->transform()->parent(), CommonRoot::EffectRoot3D.get());
    EXPECT_EQ(p->instance()->transform()->position(), (tt::Vector3{1, 2, 0}));
    EXPECT_TRUE(p->particle()->isPlaying()) << EffectTypeName(type);
  }
  EXPECT_FALSE(log.Contains("rejected")) << "a template failed to build";
}

// kEffectTypeCount is one past the last value and -1 lies below the first, so both ends of the
// range must give an empty name.
TEST_F(EffectTest, NamesFollowTheEnum) {
  EXPECT_EQ(EffectTypeName(EffectType::eff_collider_2), "eff_collider_2");
  EXPECT_EQ(EffectTypeName(EffectType::eff_heqiu), "eff_heqiu");
  EXPECT_EQ(EffectTypeName(EffectType::vfx_GenerateBuilding), "vfx_GenerateBuilding");
  EXPECT_EQ(EffectTypeName(EffectType::eff_Barrel_bomb), "eff_Barrel_bomb");
  EXPECT_EQ(EffectTypeName(static_cast<EffectType>(kEffectTypeCount)), "");
  EXPECT_EQ(EffectTypeName(static_cast<EffectType>(-1)), "");
}

TEST_F(EffectTest, NonePlaysNothingAndCreatesNoEntry) {
  Play(EffectType::None, 1);
  EffectMgr::PlayEffect(static_cast<EffectType>(99), EffectDimensionality::_3D, {}, tt::Quaternion::identity(), 1);
  RunFrames(2);
  EXPECT_TRUE(EffectMgr::Instance().allEffects.empty());
}

// Three plays overlap, so none can borrow another's particle and three instances are needed. The
// fourth play comes after collection and must leave the count at 3.
TEST_F(EffectTest, ConcurrentPlaysGrowThePoolAndFinishedOnesAreReused) {
  for (int i = 0; i < 3; ++i) Play(EffectType::eff_heqiu, 1, {float(i), 0, 0});
  RunFrames(2);
  Effects* fx = Of(EffectType::eff_heqiu);
  ASSERT_NE(fx, nullptr);
  EXPECT_EQ(fx->InstanceCount(), 3);
  EXPECT_EQ(fx->ActivateParteicles.size(), 3u);

  // This step uses up the whole second, yet the particles stay in the active list, which is why
  // the loop below can still visit them.
  Tick(1.0f);  // lifetimes end: reset and parked
  for (Particle* p : fx->ActivateParteicles) {
    EXPECT_FALSE(p->isPlaying());
    EXPECT_EQ(p->instance()->transform()->position(), kParked);
  }
  Tick(0.02f);  // collected into the reuse pool
  EXPECT_TRUE(fx->ActivateParteicles.empty());
  EXPECT_EQ(fx->Parteicles.size(), 3u);

  Play(EffectType::eff_heqiu, 1, {0, 4, 0});
  EXPECT_EQ(fx->InstanceCount(), 3);
  ASSERT_EQ(fx->ActivateParteicles.size(), 1u);
  Particle* reused = fx->ActivateParteicles[0];
  EXPECT_TRUE(reused->isPlaying());
  EXPECT_EQ(reused->instance()->transform()->position(), (tt::Vector3{0, 4, 0}));
}

TEST_F(EffectTest, EndlessEffectRunsUntilHiddenEvenOnItsFirstRun) {
  Play(EffectType::eff_lightUpStar, Particle::kEndless);
  RunFrames(2);
  Effects* fx = Of(EffectType::eff_lightUpStar);
  ASSERT_NE(fx, nullptr);
  Particle* p = fx->ActivateParteicles.at(0);
  for (int i = 0; i < 100; ++i) Tick(1);
  EXPECT_TRUE(p->isPlaying());
  // First run: the particle is only in the active list, and still stops.
  ASSERT_TRUE(fx->Parteicles.empty());
  // With Parteicles empty, the hide can reach this particle only through the active list.
  EffectMgr::HideEffect(EffectType::eff_lightUpStar);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_EQ(p->instance()->transform()->position(), kParked);
  EXPECT_FALSE(p->particle()->isEmitting());
}

TEST_F(EffectTest, HideStopsPlaysOfTheTypeInBothLists) {
  Play(EffectType::eff_TNT, 1);
  RunFrames(1);
  Tick(1);
  Tick(0.02f);  // one finished particle in the reuse pool
  // Takes the collected particle back out for use, so the next play finds none free and has to
  // create one. That is how InstanceCount reaches 2 rather than 3.
  Play(EffectType::eff_TNT, Particle::kEndless);  // the reused one
  Play(EffectType::eff_TNT, Particle::kEndless);  // a new one, first run
  RunFrames(2);
  Play(EffectType::eff_Stone_bomb, Particle::kEndless);
  Effects* fx = Of(EffectType::eff_TNT);
  ASSERT_EQ(fx->InstanceCount(), 2);
  EffectMgr::HideEffect(EffectType::eff_TNT);
  for (Particle* p : fx->ActivateParteicles) EXPECT_FALSE(p->isPlaying());
  // Other types are left alone.
  EXPECT_TRUE(Of(EffectType::eff_Stone_bomb)->ActivateParteicles.at(0)->isPlaying());
  EffectMgr::HideEffect(EffectType::eff_bottle_bomb);  // never played: nothing happens
}

// A particle listed twice would be ticked twice per step: after Tick(0.6f) its timer would read
// 1.2 s and it would already have stopped. Listed once, it reads 0.6 s and plays on, then passes
// its one second at 1.1 s.
TEST_F(EffectTest, ReplayBeforeCollectionListsTheParticleOnceAndKeepsItsLifetime) {
  Play(EffectType::eff_heqiu, 1);
  RunFrames(1);
  Tick(1);
  Tick(0.02f);
  Effects* fx = Of(EffectType::eff_heqiu);
  Particle* p = fx->Parteicles.at(0);

  Play(EffectType::eff_heqiu, 1);  // reuses p
  EffectMgr::HideEffect(EffectType::eff_heqiu);  // p stops; still listed as active
  Play(EffectType::eff_heqiu, 1);  // reuses p again before any tick
  EXPECT_EQ(Occurrences(fx->ActivateParteicles, p), 1);
  EXPECT_EQ(fx->InstanceCount(), 1);
  // Ticked once per step, so it lasts its whole second.
  Tick(0.6f);
  EXPECT_TRUE(p->isPlaying());
  Tick(0.5f);
  EXPECT_FALSE(p->isPlaying());
}

// If the old 0.7 s were kept, the last tick would bring the timer to 1.4 s and end the replay
// early. Starting from zero it reaches only 0.7 s of its one second.
TEST_F(EffectTest, PlayStartsTheTimerFromZero) {
  Play(EffectType::eff_heqiu, 1);
  RunFrames(1);
  Effects* fx = Of(EffectType::eff_heqiu);
  Particle* p = fx->ActivateParteicles.at(0);
  Tick(0.7f);
  EffectMgr::HideEffect(EffectType::eff_heqiu);  // stopped with 0.7 s on its timer
  Tick(0.02f);
  Play(EffectType::eff_heqiu, 1);
  ASSERT_EQ(fx->ActivateParteicles.at(0), p);
  EXPECT_FLOAT_EQ(p->timer, 0);
  Tick(0.7f);
  EXPECT_TRUE(p->isPlaying());
}

// The hide comes while there is no instance to stop or move, so the stopped state has to be
// remembered and applied when the template arrives. Otherwise an endless effect would start
// playing with nobody left to hide it.
TEST_F(EffectTest, HiddenBeforeTheTemplateArrivesItStaysParked) {
  Play(EffectType::eff_TNT_plus, Particle::kEndless, {1, 1, 0});
  Effects* fx = Of(EffectType::eff_TNT_plus);
  Particle* p = fx->ActivateParteicles.at(0);
  ASSERT_EQ(p->instance(), nullptr);
  EffectMgr::HideEffect(EffectType::eff_TNT_plus);
  RunFrames(2);
  ASSERT_NE(p->instance(), nullptr);
  EXPECT_FALSE(p->isPlaying());
  EXPECT_EQ(p->instance()->transform()->position(), kParked);
  EXPECT_FALSE(p->particle()->isEmitting());
  Tick(0.02f);
  EXPECT_EQ(fx->Parteicles.size(), 1u);
}

// Here frames advance the effects through the TimeMgr component instead of Tick. After 400 ms the
// 500 ms effect still plays; after 700 ms it has ended, and one more frame is allowed for
// collection.
TEST_F(EffectTest, TheTimeManagerDrivesTheEffects) {
  tt::GameObject* main = tt::GameObject::Create("MainScript");
  main->AddComponent<Utils::Time::TimeMgr>();
  Play(EffectType::eff_Stone_bomb, 0.5f);
  Effects* fx = Of(EffectType::eff_Stone_bomb);
  Particle* p = fx->ActivateParteicles.at(0);
  RunFor(400, 20);
  EXPECT_TRUE(p->isPlaying());
  RunFor(300, 20);
  EXPECT_FALSE(p->isPlaying());
  RunFrames(1);
  EXPECT_EQ(fx->Parteicles.size(), 1u);
}

// The first play creates the particle and the second goes through the reuse path, so both have run
// before counting starts. Each counted round ends the 0.2 s lifetime with two 0.1 s ticks and
// collects with a third.
TEST_F(EffectTest, WarmPlaysAllocateNothing) {
  Play(EffectType::eff_collider_8, 0.2f);
  RunFrames(1);
  Tick(0.2f);
  Tick(0.02f);
  Play(EffectType::eff_collider_8, 0.2f);
  Tick(0.2f);
  Tick(0.02f);
  tt::test::AllocationCounter count;
  for (int i = 0; i < 5; ++i) {
    Play(EffectType::eff_collider_8, 0.2f, {float(i), 0, 0});
    Tick(0.1f);
    Tick(0.1f);
    Tick(0.02f);
  }
  EXPECT_EQ(count.count(), 0);
}

}  // namespace
}  // namespace game::test
