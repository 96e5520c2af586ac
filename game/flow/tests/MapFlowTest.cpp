// The level map in the whole game: opened from the main screen, a tapped level is
// the one played, and its retry plays it again, all through the player's touches.
#include "Frame/app/CommonRoot.h"
#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "game/flow/GameStates.h"
#include "game/flow/tests/FlowFixture.h"
#include "game/hub/GameLogic.h"
#include "game/rules/LevelLogic.h"
#include "game/views/GoalsView.h"
#include "game/views/LevelView.h"
#include "game/views/MainView.h"
#include "game/views/QuitView.h"

namespace game {

namespace {

class MapFlowTest : public FlowTest {
 protected:
  // Taps the middle of a node: half the sum of two opposite corners, so (100, 200) and (300, 260)
  // give (200, 230), projected to the screen by the UI camera. A node that is missing or is no
  // RectTransform fails the test here, but the assertion leaves only this helper, not its caller.
  void Tap(tt::Transform* node) {
    auto* rt = dynamic_cast<tt::RectTransform*>(node);
    ASSERT_NE(rt, nullptr);
    tt::Vector3 c[4];
    rt->GetWorldCorners(c);
    input.Tap(tt::RectTransformUtility::WorldToScreenPoint(CommonRoot::UICamera.get(), (c[0] + c[2]) * 0.5f), 2);
    RunFrames(4);
  }
  template <class C>
  bool Settled(double ms = 5000) {
    // The comma expression runs 600 more only when the panel got ready, and yields true; a wait
    // that ran out skips it and returns false.
    return RunUntil(
               [] {
                 auto* c = UIManager<C>::ViewCtrl();
                 return c && c->ModelReady();
               },
               ms) &&
           (RunFor(600), true);
  }
  int32_t Playing() const { return GameLogic::Instance().GetLevelLogic()->m_LevelID; }
  // Into the level (the early levels have no goals panel to pass).
  void Play() {
    // Either state ends the wait: already running, or a goals panel that still needs its play
    // button tapped.
    ASSERT_TRUE(RunUntil(
        [] {
          auto* goals = UIManager<GoalsViewCtrl>::ViewCtrl();
          return GameState::_RunState() == EGameState::Running || (goals && goals->ModelReady());
        },
        20000));
    if (GameState::_RunState() == EGameState::Running) return;
    RunFor(600);
    Tap(UIManager<GoalsViewCtrl>::ViewCtrl()->View->FindNode("Panel/p_Goals/btn_play"));
    ASSERT_TRUE(RunUntil(EGameState::Running, 20000)) << static_cast<int>(GameState::_RunState());
  }
  tt::ScriptedInput input;
};

TEST_F(MapFlowTest, TheTappedLevelIsPlayedAndItsRetryPlaysItAgain) {
  // The saved level differs from the tapped 3, so a 3 in Playing comes from the tap, and the last
  // check shows the save was left alone.
  JUserDataMgr::Instance().SetLevel(6);
  Boot();
  ASSERT_TRUE(RunUntil(EGameState::Build, 10000));
  ASSERT_TRUE(Settled<MainViewCtrl>());
  Tap(UIManager<MainViewCtrl>::ViewCtrl()->View->FindNode("Btn_Map"));
  ASSERT_TRUE(RunUntil(
      [] {
        auto* m = UIManager<LevelViewCtrl>::ViewCtrl();
        return m && m->_View() && m->_View()->ModelAllReady;
      },
      5000));
  // The map gets time to come to rest before the position of its level 3 node is read for the tap.
  RunFor(1500);
  LevelView* map = UIManager<LevelViewCtrl>::ViewCtrl()->_View();
  ASSERT_NE(map->GetFlyTarget(3), nullptr);
  Tap(map->GetFlyTarget(3));
  Play();
  EXPECT_EQ(Playing(), 3);
  EXPECT_FALSE(UIManager<LevelViewCtrl>::ViewCtrl()->ModelReady()) << "the map closed for the level";

  MessageSend::Send(GameRunMes::ExitClick);
  ASSERT_TRUE(Settled<QuitViewCtrl>());
  Tap(UIManager<QuitViewCtrl>::ViewCtrl()->View->FindNode("Bg/RetryBtn"));
  Play();
  EXPECT_EQ(Playing(), 3) << "the retry plays the tapped level, not the saved one";
  EXPECT_EQ(JUserDataMgr::Instance().GetLevel(), 6);
}

}  // namespace

}  // namespace game
