/*
 * Boots the whole game inside the engine fixture and checks what that leaves behind: component
 * order, roots, dependencies, survival of a scene unload, writes at quit and the physics step
 * rate. BootGame alone covers the Awake stage; the roots and the first state come with the Start
 * hooks, so tests that look at them run at least one frame first.
 */
#include <gtest/gtest.h>

#include "Frame/app/CommonRoot.h"
#include "Frame/app/DontDestoryOnLoadScript.h"
#include "Frame/app/IEnumeratorMgr.h"
#include "Frame/time/TimeMgr.h"
#include "engine/app/Engine.h"
#include "engine/prefs/Prefs.h"
#include "game/flow/Boot.h"
#include "game/hub/GameLogic.h"
#include "game/hub/GameState.h"
#include "game/flow/MainScript.h"
#include "services/publisher/ReportManager.h"
#include "services/server/NetSend.h"
#include "testkit/TestKit.h"

namespace game {

namespace {
using BootTest = tt::test::EngineTest;

// Index of the first component that is a T or derives from it, or -1 if there is none.
template <class T>
int IndexOf(tt::GameObject* g) {
  for (size_t i = 0; i < g->componentCount(); ++i)
    if (dynamic_cast<T*>(g->componentAt(i))) return static_cast<int>(i);
  return -1;
}
}  // namespace

TEST_F(BootTest, AttachesFrameworkComponentsInOrderAndBuildsRoots) {
  BootGame();
  tt::GameObject* main = CommonRoot::MainObj.get();
  ASSERT_NE(main, nullptr);
  std::vector<int> order{IndexOf<MainScript>(main),         IndexOf<DontDestoryOnLoadScript>(main), IndexOf<IEnumeratorMgr>(main),
                         IndexOf<Utils::Time::TimeMgr>(main), IndexOf<NetSend>(main),                 IndexOf<TavroSDK::ReportManager>(main),
                         IndexOf<HeartBeat>(main)};
  // Also catches an absent later component: its -1 can never be greater than the index before it.
  for (size_t i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1], order[i]) << i;
  EXPECT_NE(Utils::Time::TimeMgr::Instance(), nullptr);

  RunFrames(1);  // start hooks build the roots and enter the first state
  EXPECT_TRUE(CommonRoot::MainCamera);
  EXPECT_TRUE(CommonRoot::Effect3DCamera);
  EXPECT_TRUE(CommonRoot::UICamera);
  EXPECT_TRUE(CommonRoot::CanvasRectTran);
  tt::Transform* canvas = CommonRoot::CanvasRoot.get();
  ASSERT_NE(canvas, nullptr);
  // Adjacent indexes, not merely ascending ones: nothing may sit between the three UI roots.
  EXPECT_EQ(CommonRoot::FirstUIRoot->GetSiblingIndex() + 1, CommonRoot::SecondUIRoot->GetSiblingIndex());
  EXPECT_EQ(CommonRoot::SecondUIRoot->GetSiblingIndex() + 1, CommonRoot::TripleUIRoot->GetSiblingIndex());
  for (auto* root : {CommonRoot::Pools.get(), CommonRoot::Balls.get(), CommonRoot::Obstacles.get(), CommonRoot::BuildRoot.get()}) {
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parent(), CommonRoot::MainScript.get());
  }
  EXPECT_EQ(GameState::_RunState(), EGameState::Enter);
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);  // the start scene came from its file
}

TEST_F(BootTest, TheBuiltGameLeavesNoDependencyUnset) {
  BootGame();
  ASSERT_TRUE(RunUntil([] { return GameLogic::Exists() && GameLogic::Instance().Inited(); }, 10));
  EXPECT_EQ(GameLogic::Instance().Context().Missing(), std::vector<std::string>{});
}

TEST_F(BootTest, MainObjectSurvivesSceneLoads) {
  BootGame();
  RunFrames(2);
  // The ball root hangs under the main object, so both must outlast the unload.
  tt::World::Get().UnloadSceneObjects();
  EXPECT_TRUE(CommonRoot::MainObj);
  EXPECT_TRUE(CommonRoot::Balls);
}

TEST_F(BootTest, QuitWithoutPauseRunsThePauseWritesOnce) {
  BootGame();
  RunFrames(2);
  // Shows that nothing has written the key so far, so its presence after Quit comes from quitting.
  EXPECT_FALSE(tt::Prefs::HasKey("TimeData"));
  log.Clear();
  tt::Engine::Get().Quit();
  EXPECT_TRUE(tt::Prefs::HasKey("TimeData"));
  EXPECT_TRUE(log.Contains("Quit", tt::LogLevel::Warning));
  // A platform pause already happened: quitting does not write twice.
  tt::Prefs::DeleteKey("TimeData");
  // The key was just deleted, so a second write would show by bringing it back.
  tt::Engine::Get().Quit();
  EXPECT_FALSE(tt::Prefs::HasKey("TimeData"));
}

TEST_F(BootTest, PhysicsStepsReachTheGameStateInMilliseconds) {
  BootGame();
  RunFrames(1);
  // Steps taken during boot are subtracted, leaving those of the run below.
  int64_t before = tt::Engine::Get().physicsSteps();
  // 100 ms in frames of 25 ms is four frames but five steps, one per 20 ms: the step rate does not
  // follow the frame rate.
  RunFor(100, 25);
  EXPECT_EQ(tt::Engine::Get().physicsSteps() - before, 5);
}

}  // namespace game
