/*
 * Checks key formatting, instance recycling, shared assets and scene loads against small files
 * written to a temporary folder. The fixture points the asset root there and supplies its own pool
 * parent. Loads finish only when frames are run, so the tests look at the state before and after
 * RunFrames to tell same-call delivery from later delivery. Several tests also count allocations
 * or advance the ticks by hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Frame/assets/AddressAssetPath.h"
#include "Frame/assets/AddressMgr.h"
#include "Frame/assets/AddressReferenceMgr.h"
#include "Frame/assets/SceneMgr.h"
#include "engine/core/Files.h"
#include "testkit/TestKit.h"

using namespace Utils::Address;
using State = AddressGObj::LoadState;

namespace {

const std::string kBox = "Assets/AAAssets/Prefabs/Box.prefab";
const std::string kAtlas = "Assets/AAAssets/Atlas/Icons.spriteatlas";

class AddressTest : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    oldRoot_ = tt::Files::AssetRoot();
    // The process id keeps test processes that run at the same time out of each other's files.
    root_ = std::filesystem::temp_directory_path() / ("tt_address_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root_ / "Prefabs");
    std::filesystem::create_directories(root_ / "Atlas");
    std::filesystem::create_directories(root_ / "Scenes/Maps");
    // The child "Lid" lets a test see that the template's content was built, not just an empty
    // object.
    Write("Prefabs/Box.prefab", R"({"name": "Box", "children": [{"name": "Lid"}]})");
    Write("Atlas/Icons.spriteatlas", R"({"sprites": ["a"]})");
    Write("Scenes/Maps/Scene_-1.scene", R"({"objects": [{"name": "Camera"}, {"name": "boardTop"}]})");
    tt::Files::SetAssetRoot(root_.string());
    pools_ = tt::GameObject::Create("Pools");
    // Its z of -5000 differs from the reset position's 0, so a parked instance that merely took
    // over the parent's position would be noticed.
    pools_->transform()->setPosition({-5000, -5000, -5000});
    AddressMgr::SetPoolsRoot([this] { return pools_->transform(); });
  }
  void TearDown() override {
    // The old root is restored before the folder is deleted, so the asset root does not name a
    // missing folder.
    tt::Files::SetAssetRoot(oldRoot_);
    std::filesystem::remove_all(root_);
    EngineTest::TearDown();
  }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
  // A loaded, active instance of Box.
  AddressGObjPtr Loaded(tt::GameObject** out = nullptr) {
    tt::GameObject* got = nullptr;
    auto e = AddressMgr::InstantiateAsync(kBox, [&](tt::GameObject* g) { got = g; });
    RunFrames(1);
    if (out) *out = got;
    return e;
  }
  // The whole record for Box, with its reserved and waking lists and its count as well as the idle
  // ones. Creates an empty record if Box was not requested yet.
  AddressGObjs& Idle() { return AddressMgr::Instance().m_AllAddress[kBox]; }

  std::filesystem::path root_;
  std::string oldRoot_;
  tt::GameObject* pools_ = nullptr;
};

}  // namespace

TEST(AddressAssetPathTest, KeyPatterns) {
  EXPECT_EQ(AddressAssetPath::Format(AddressAssetPath::ScenePathHead, "Maps/Scene_12"),
            "Assets/AAAssets/Scenes/Maps/Scene_12.scene");
  EXPECT_EQ(AddressAssetPath::Format(AddressAssetPath::PrefabPathHead, "Balls/Ball"),
            "Assets/AAAssets/Prefabs/Balls/Ball.prefab");
  EXPECT_EQ(AddressAssetPath::Format(AddressAssetPath::BallNumberPath, 64),
            "Assets/AAAssets/Prefabs/BallNumber/ballNumber_64.prefab");
  EXPECT_EQ(AddressAssetPath::Format(AddressAssetPath::SoundAssetPath, "drop_1"), "Assets/AAAssets/Sounds/drop_1.wav");
  EXPECT_EQ(AddressAssetPath::Format(AddressAssetPath::LevelPosHead, 12), "MapDataTables/DLevel_12");
}

// An interned key reads as the formatted one, is the same string on every use, and
// a use once it is formatted allocates nothing.
TEST(AddressAssetPathTest, InternedKeysAreFormattedOnce) {
  const std::string& number = AddressAssetPath::Key(AddressAssetPath::BallNumberPath, 64);
  EXPECT_EQ(number, AddressAssetPath::Format(AddressAssetPath::BallNumberPath, 64));
  EXPECT_EQ(AddressAssetPath::Key(AddressAssetPath::HelpBallOfValue, 8), "Assets/AAAssets/Prefabs/HelpBall/Ball_8.prefab");
  // A pattern without a placeholder and an empty name give back the pattern itself.
  EXPECT_EQ(AddressAssetPath::Key(AddressAssetPath::GetEnergyPath, {}), AddressAssetPath::GetEnergyPath);
  const std::string& sound = AddressAssetPath::Key(AddressAssetPath::SoundAssetPath, "drop_1");
  const std::string& trail = AddressAssetPath::Key(AddressAssetPath::BallTrailRenderPath, 64);  // same name, other pattern
  // The pattern is part of the table key, so the shared name 64 does not mix the two up.
  EXPECT_NE(&trail, &number);
  // Counting starts once all three keys are in the table, so only lookups are measured.
  tt::test::AllocationCounter counter;
  EXPECT_EQ(&AddressAssetPath::Key(AddressAssetPath::BallNumberPath, 64), &number);
  EXPECT_EQ(&AddressAssetPath::Key(AddressAssetPath::SoundAssetPath, std::string_view("drop_1")), &sound);
  EXPECT_EQ(&AddressAssetPath::Key(AddressAssetPath::BallTrailRenderPath, 64), &trail);
  EXPECT_EQ(counter.count(), 0);
}

TEST_F(AddressTest, FreshInstanceArrivesOnALaterFrameThenReuseIsSynchronous) {
  tt::GameObject* got = nullptr;
  int calls = 0;
  auto e = AddressMgr::InstantiateAsync(kBox, [&](tt::GameObject* g) { got = g, ++calls; });
  // Not called yet: a new instance is not delivered inside the request.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(e->m_LoadState, State::Loading);
  RunFrames(1);
  ASSERT_EQ(calls, 1);
  EXPECT_EQ(e->m_LoadState, State::Active);
  ASSERT_NE(got->transform()->Find("Lid"), nullptr);

  AddressMgr::ResetAddressGobj(e);
  EXPECT_EQ(got->transform()->position(), (tt::Vector3{-5000, -5000, 0}));
  tt::GameObject* again = nullptr;
  auto e2 = AddressMgr::InstantiateAsync(kBox, [&](tt::GameObject* g) { again = g; });
  EXPECT_EQ(again, got);  // same call, same instance
  // The entry is recycled along with its instance, so both handles name one object.
  EXPECT_EQ(e2, e);
  EXPECT_TRUE(Idle().IdleObjs.empty());
  // More frames would expose a second delivery to the first requester, whose callback was cleared
  // after its first call.
  RunFrames(2);
  EXPECT_EQ(calls, 1);  // exactly once
}

// Readied instances are handed out like new ones (the frame after the request),
// without building or allocating; idle ones count towards the reserve; one given
// back before it arrived is parked; past the reserve, instances are built again.
TEST_F(AddressTest, ReservedInstancesArriveLikeNewOnesWithoutBeingBuilt) {
  auto idleA = AddressMgr::InstantiateAsync(kBox, nullptr);
  auto idleB = AddressMgr::InstantiateAsync(kBox, nullptr);
  RunFrames(1);
  AddressMgr::ResetAddressGobj(idleA);
  AddressMgr::ResetAddressGobj(idleB);
  // Two idle instances count towards the four, so two are built asleep. The same call again finds
  // 2 + 2 ready and builds none.
  AddressMgr::Reserve(kBox, 4);
  EXPECT_EQ(Idle().ReservedObjs.size(), 2u);
  AddressMgr::Reserve(kBox, 4);
  EXPECT_EQ(Idle().ReservedObjs.size(), 2u);
  // Uses up the idle entries, so that the next requests have to draw on the reserve.
  for (int i = 0; i < 2; ++i) AddressMgr::InstantiateAsync(kBox, nullptr);  // the idle ones, at once
  EXPECT_TRUE(Idle().IdleObjs.empty());

  std::vector<tt::GameObject*> got;
  got.reserve(4);
  AddressGObjPtr first, second;
  {
    tt::test::AllocationCounter counter;
    first = AddressMgr::InstantiateAsync(kBox, [&](tt::GameObject* g) { got.push_back(g); });
    // Takes the last reserved entry. Both entries now wait in WakingObjs, whose room Reserve made,
    // so moving them there allocates nothing.
    second = AddressMgr::InstantiateAsync(kBox, [&](tt::GameObject* g) { got.push_back(g); });
    EXPECT_EQ(counter.count(), 0);
  }
  EXPECT_EQ(first->m_LoadState, State::Loading);
  EXPECT_FALSE(first->Instance());
  // The entry is now in IdleObjs as well as WakingObjs. Its Reset state makes the arrival park the
  // instance and skip the callback.
  AddressMgr::ResetAddressGobj(second);  // given back before it arrived
  // The only idle entry has no instance yet and the reserve is empty, so this request builds a new
  // one.
  auto built = AddressMgr::InstantiateAsync(kBox, [&](tt::GameObject* g) { got.push_back(g); });
  EXPECT_TRUE(got.empty());
  RunFrames(1);
  // Three requests but two deliveries, since the second entry was returned before its instance
  // woke.
  ASSERT_EQ(got.size(), 2u);  // the first reserved one, then the built one
  EXPECT_EQ(first->m_LoadState, State::Active);
  EXPECT_EQ(got[0], first->Instance());
  EXPECT_TRUE(got[0]->activeInHierarchy());
  EXPECT_NE(got[0]->transform()->Find("Lid"), nullptr);
  EXPECT_EQ(got[1], built->Instance());
  ASSERT_TRUE(second->Instance());
  EXPECT_EQ(second->Instance()->transform()->parent(), pools_->transform());
  EXPECT_TRUE(Idle().ReservedObjs.empty());
  EXPECT_TRUE(Idle().WakingObjs.empty());
}

// A level lays out built instances and hands out readied ones; it takes them all
// back mid-level: the idle list has room for every one out.
TEST_F(AddressTest, TakingBackEveryInstanceOutAllocatesNothing) {
  std::vector<AddressGObjPtr> out;
  out.reserve(22);
  // Nothing is returned in between, so each round builds a new instance and HandedOut reaches 20.
  for (int i = 0; i < 20; ++i) out.push_back(Loaded());
  // Makes idle room for 20 out plus 2 more, which is exactly the 22 returns below.
  AddressMgr::Reserve(kBox, 2);
  for (int i = 0; i < 2; ++i) out.push_back(AddressMgr::InstantiateAsync(kBox, nullptr));
  RunFrames(1);
  // Starts after the last delivery, so it measures the returns alone.
  tt::test::AllocationCounter counter;
  for (const auto& e : out) AddressMgr::ResetAddressGobj(e);
  EXPECT_EQ(counter.count(), 0);
  EXPECT_EQ(Idle().IdleObjs.size(), 22u);
  EXPECT_EQ(Idle().HandedOut, 0);
}

TEST_F(AddressTest, IdleEntriesAreReusedNewestFirst) {
  tt::GameObject *a = nullptr, *b = nullptr;
  auto ea = Loaded(&a);
  auto eb = Loaded(&b);
  AddressMgr::ResetAddressGobj(ea);
  AddressMgr::ResetAddressGobj(eb);
  tt::GameObject* got = nullptr;
  AddressMgr::InstantiateAsync(kBox, [&](tt::GameObject* g) { got = g; });
  // b was returned last and sits at the back of the idle list, where requests take from.
  EXPECT_EQ(got, b);
  AddressMgr::InstantiateAsync(kBox, [&](tt::GameObject* g) { got = g; });
  EXPECT_EQ(got, a);
}

TEST_F(AddressTest, ReturnedWhileLoadingIsParkedAndItsCallbackNeverRuns) {
  int calls = 0;
  auto e = AddressMgr::InstantiateAsync(kBox, [&](tt::GameObject*) { ++calls; });
  // Puts the entry on the idle list while its instance is still being built.
  AddressMgr::ResetAddressGobj(e);
  // A request meanwhile cannot take the entry that has no instance yet.
  tt::GameObject* other = nullptr;
  auto e2 = AddressMgr::InstantiateAsync(kBox, [&](tt::GameObject* g) { other = g; });
  // The waiting entry is passed over because it has no instance, and a second build starts.
  EXPECT_NE(e2, e);
  RunFrames(1);
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(e->Instance());
  EXPECT_EQ(e->Instance()->transform()->parent(), pools_->transform());
  // Holds although the pool parent has another z, because the position is set after the parent.
  EXPECT_EQ(e->Instance()->transform()->position(), (tt::Vector3{-5000, -5000, 0}));
  EXPECT_NE(other, nullptr);
  // Only the returned entry is idle; the second one is still out with its user.
  EXPECT_EQ(Idle().IdleObjs.size(), 1u);
}

TEST_F(AddressTest, IdleEntryAgesOutOnTheTickAfterTheLimit) {
  tt::GameObject* go = nullptr;
  auto e = Loaded(&go);
  AddressMgr::ResetAddressGobj(e);
  auto& mgr = AddressMgr::Instance();
  // 1799 ticks of 100 ms make 179900 ms; the 99 ms below bring the timer to one short of the
  // limit.
  for (int i = 0; i < 1799; ++i) mgr.UpdateState(0, 100);
  mgr.UpdateState(0, 99);  // 179999 ms: still reusable
  EXPECT_EQ(e->m_LoadState, State::Reset);
  mgr.UpdateState(0, 1);  // limit reached: marked
  EXPECT_EQ(e->m_LoadState, State::Dispose);
  // Marked but still listed: marking and releasing take separate ticks.
  EXPECT_EQ(Idle().IdleObjs.size(), 1u);
  mgr.UpdateState(0, 1);  // released on the following tick
  EXPECT_TRUE(Idle().IdleObjs.empty());
  RunFrames(1);
  EXPECT_EQ(e->Instance(), nullptr);
}

TEST_F(AddressTest, ReturningTwiceLogsAndKeepsTheList) {
  auto e = Loaded();
  AddressMgr::ResetAddressGobj(e);
  // The entry is found on the idle list, so this call logs and returns before it touches the count
  // or the list.
  AddressMgr::ResetAddressGobj(e);
  EXPECT_TRUE(log.Contains(" BUG _____ 回收了已经存在的资源", tt::LogLevel::Error));
  EXPECT_EQ(Idle().IdleObjs.size(), 1u);
}

TEST_F(AddressTest, DisposeReleasesNowAndUnknownKeysAreIgnored) {
  auto e = Loaded();
  AddressMgr::ResetAddressGobj(e);
  // Disposing an idle entry takes it off the list at once, without waiting for it to age.
  AddressMgr::DisposeAddressGObj(e);
  EXPECT_TRUE(Idle().IdleObjs.empty());
  // Made by hand rather than by a request, so the manager has no list under its key.
  auto stray = std::make_shared<AddressGObj>();
  stray->m_AddressName = "Assets/AAAssets/Prefabs/Unknown.prefab";
  AddressMgr::ResetAddressGobj(stray);
  AddressMgr::DisposeAddressGObj(stray);
  // Neither call may create a list for the unknown key.
  EXPECT_EQ(AddressMgr::Instance().m_AllAddress.count(stray->m_AddressName), 0u);
  // Disposed while still loading: released as soon as it arrives.
  auto loading = AddressMgr::InstantiateAsync(kBox, nullptr);
  // There is no instance to destroy yet. The Dispose state stays on the entry and the completion
  // acts on it.
  AddressMgr::DisposeAddressGObj(loading);
  RunFrames(2);
  EXPECT_EQ(loading->Instance(), nullptr);
}

TEST_F(AddressTest, IdleInstanceDestroyedByOthersIsNotHandedOut) {
  tt::GameObject* go = nullptr;
  auto e = Loaded(&go);
  AddressMgr::ResetAddressGobj(e);
  // The entry stays on the idle list, loaded but with a reference that now reads null.
  tt::GameObject::DestroyImmediate(go);  // e.g. a scene load took it
  int calls = 0;
  // Counts only calls that bring a real instance, so a delivery of null would leave the total at
  // 0.
  auto fresh = AddressMgr::InstantiateAsync(kBox, [&](tt::GameObject* g) { calls += g != nullptr; });
  EXPECT_NE(fresh, e);
  // A count of 1 here would mean that the dead entry had been reused in the same call.
  EXPECT_EQ(calls, 0);
  RunFrames(1);
  EXPECT_EQ(calls, 1);
}

TEST_F(AddressTest, SharedAssetLoadsOnceAndAnswersInRequestOrder) {
  using Mgr = AddressReferenceMgr<tt::LoadedAsset>;
  std::vector<int> order;
  // The first request starts the load; the other two find it running and join its waiting list.
  for (int i = 0; i < 3; ++i)
    Mgr::GetReference(kAtlas, [&, i](const auto& ref) {
      ASSERT_TRUE(ref->m_Reference);
      order.push_back(i);
    });
  EXPECT_TRUE(order.empty());
  RunFrames(1);
  // Callbacks run in the order they were queued.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  auto first = Mgr::Instance().m_References[kAtlas]->m_Reference;
  bool sync = false;
  // With the payload present the callback runs inside the call, and the pointer comparison shows
  // that it is the same asset, not a second load.
  Mgr::GetReference(kAtlas, [&](const auto& ref) { sync = ref->m_Reference == first; });
  EXPECT_TRUE(sync);
}

TEST_F(AddressTest, ReleasedSharedAssetIsReloadedNotHandedOutEmpty) {
  using Mgr = AddressReferenceMgr<tt::LoadedAsset>;
  // An empty callback is accepted: it is queued like any other and skipped on completion.
  Mgr::GetReference(kAtlas, nullptr);
  RunFrames(1);
  // Drops the payload but leaves the reference in the map, which is why the lookup below still
  // finds it.
  Mgr::DisposeReference(kAtlas);
  Mgr::DisposeReference("Assets/AAAssets/Atlas/None.spriteatlas");  // unknown: nothing
  EXPECT_FALSE(Mgr::Instance().m_References[kAtlas]->m_Reference);
  std::shared_ptr<const tt::LoadedAsset> got;
  // Finds a reference with no payload and no load running, so it queues the callback and loads
  // again.
  Mgr::GetReference(kAtlas, [&](const auto& ref) { got = ref->m_Reference; });
  EXPECT_FALSE(got);  // not in the same call: it is loading again
  RunFrames(1);
  ASSERT_TRUE(got);
  EXPECT_NE(got->bytes.find("sprites"), std::string::npos);
}

TEST_F(AddressTest, SceneLoadIsSingleModeAndNamesTheScene) {
  tt::GameObject* kept = tt::GameObject::Create("MainScript");
  // Exempts this object from the scene change, in contrast to the one created next.
  tt::World::Get().DontDestroyOnLoad(kept);
  // Held by a Ref, which reads as null once the load has destroyed the object.
  tt::Ref<tt::GameObject> old = tt::GameObject::Create("OldSceneThing");
  std::string name;
  SceneMgr::LoadScene("Maps/Scene_-1", [&](const std::string& n) { name = n; });
  EXPECT_TRUE(name.empty());
  RunFrames(1);
  // The callback gets the scene's own name, without the "Maps/" folder used in the request.
  EXPECT_EQ(name, "Scene_-1");
  EXPECT_TRUE(log.Contains("加载 Assets/AAAssets/Scenes/Maps/Scene_-1.scene", tt::LogLevel::Info));
  EXPECT_FALSE(old);
  EXPECT_NE(tt::GameObject::Find("MainScript"), nullptr);
  EXPECT_NE(tt::GameObject::Find("boardTop"), nullptr);
  EXPECT_EQ(tt::World::Get().activeSceneName(), "Scene_-1");
}

TEST_F(AddressTest, BrokenSceneKeepsTheCurrentSceneAndCallsNobody) {
  // The file exists and parses, but names a component type the engine does not know. Scene_404
  // below covers the other failure, a missing file.
  Write("Scenes/Maps/Scene_7.scene", R"({"objects": [{"name": "a", "components": [{"type": "Nope"}]}]})");
  tt::Ref<tt::GameObject> current = tt::GameObject::Create("boardTop");
  bool called = false;
  SceneMgr::LoadScene("Maps/Scene_7", [&](const std::string&) { called = true; });
  SceneMgr::LoadScene("Maps/Scene_404", [&](const std::string&) { called = true; });
  // Gives both loads time to finish, so that a callback wrongly made would have been seen.
  RunFrames(2);
  EXPECT_FALSE(called);
  // The current scene's object survives, so a failed load must be detected before the old scene is
  // cleared.
  EXPECT_TRUE(current);
  EXPECT_TRUE(log.Contains("unknown component type \"Nope\"", tt::LogLevel::Error));
  EXPECT_TRUE(log.Contains("Scene_404", tt::LogLevel::Error));
}

#include "Frame/time/TimeMgr.h"

TEST_F(AddressTest, SharedTickOfTheTimeManagerAgesIdleEntries) {
  tt::GameObject* main = tt::GameObject::Create("MainScript");
  // Has to exist before the request below, because the manager looks for a live time manager when
  // it is used.
  main->AddComponent<Utils::Time::TimeMgr>();
  tt::GameObject* go = nullptr;
  auto e = Loaded(&go);  // first use of the manager registers its tick
  AddressMgr::ResetAddressGobj(e);
  // 170000 ms is under the 180000 ms limit, so the entry is still reusable.
  RunFor(170000);
  EXPECT_EQ(e->m_LoadState, State::Reset);
  // The total of 185000 ms passes the limit and leaves time for the later tick that releases the
  // entry.
  RunFor(15000);
  EXPECT_TRUE(Idle().IdleObjs.empty());
  EXPECT_EQ(e->Instance(), nullptr);
}
