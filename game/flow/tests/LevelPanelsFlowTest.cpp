/*
 * Takes level 3 through two plays in one process and checks its two banner panels. Each pass waits
 * for the running state, opens the banners through the level HUD, waits for the first to close
 * itself, then forces a fail and sends the flow back to loading. The first pass keeps the
 * controller's address, and the second must meet the same one.
 */
#include <gtest/gtest.h>

#include "Frame/assets/AddressMgr.h"
#include "Frame/ui/UIManager.h"
#include "game/flow/tests/FlowFixture.h"
#include "game/views/LastTenBallView.h"
#include "game/views/OneGoalView.h"

namespace game {
namespace {

bool OneGoalOpen() {
  OneGoalViewCtrl* c = UIManager<OneGoalViewCtrl>::ViewCtrl();
  return c && c->View && c->View->IsOpen();
}

// The level's rules open the banners through the context, as in play; a second
// loading of the level (played again) finds them built and opens them the same.
TEST_F(FlowTest, TheBannersOfALevelOpenAtOnceInPlayAndAgainWhenItIsPlayedAgain) {
  Boot(3);
  const std::string key = "Assets/AAAssets/Views/OneGoalView.prefab";
  OneGoalViewCtrl* first = nullptr;
  for (int play = 0; play < 2; ++play) {
    SCOPED_TRACE(play);
    ASSERT_TRUE(RunUntil(EGameState::Running, 15000));
    OneGoalViewCtrl* ctrl = UIManager<OneGoalViewCtrl>::ViewCtrl();
    ASSERT_NE(ctrl, nullptr) << "built while the level loaded";
    ASSERT_TRUE(ctrl->View);
    EXPECT_EQ(ctrl->View->m_UIState, ViewBase::UIState::Closed);
    if (play == 0) first = ctrl;
    EXPECT_EQ(ctrl, first) << "the same panel serves every level of the process";

    GameLogic::Instance().Context().LevelHud().OpenOneGoal();
    EXPECT_TRUE(OneGoalOpen()) << "shown in the frame it was asked for";
    GameLogic::Instance().Context().LevelHud().OpenLastTenBall();
    RunFrames(1);
    EXPECT_TRUE(UIManager<LastTenBallViewCtrl>::ViewCtrl()->View->IsOpen());
    ASSERT_TRUE(RunUntil([] { return !OneGoalOpen(); }, 3000)) << "it slides out and closes itself";
    // Still 1 on the second pass, so the replay took no further instance.
    EXPECT_EQ(Utils::Address::AddressMgr::Instance().m_AllAddress[key].HandedOut, 1) << "one instance, never another";

    // The fail is set by hand; the flow is sent to loading only once GameOver has been reached.
    GameState::SetRunState(EGameState::GameFail);
    ASSERT_TRUE(RunUntil(EGameState::GameOver, 5000));
    GameLogic::Instance().Context().Flow().ToLoading();
  }
}

}  // namespace
}  // namespace game
