#include <gtest/gtest.h>

#include <cmath>

#include "engine/scene/Camera.h"
#include "game/views/GameRunView.h"
#include "game/views/BuyViews.h"
#include "game/views/PanelStubs.h"
#include "game/views/PropView.h"
#include "game/views/QuitView.h"
#include "game/views/tests/ViewsFixture.h"

namespace game {

namespace views_test {
namespace {

// A ball on the drop row between walls at +-3 (reference x 0), like the ball logic.
// The current ball as the HUD moves it: a reference x, clamped to +-3.
struct StandInBall : IBallPipeline {
  // x is where the ball is now; ref is the point that offsets are measured from.
  float ref = 0, x = 0;
  int drops = 0, rebases = 0;
  // Returns false when a wall stopped the ball: with ref 0, an offset of 5 gives x 3 and false, an
  // offset of 2 gives x 2 and true.
  bool UpdateCurrentBallPos(float offset) override {
    float want = ref + offset;
    x = std::fmax(-3.f, std::fmin(3.f, want));
    // The exact comparison is sound because fmin and fmax return one of their arguments unchanged,
    // so x differs from want only when it was clamped.
    return x == want;
  }
  // Makes the current position the new reference, so the next offset counts from where the ball
  // stands, for instance at the wall.
  void ResetBallStartPos() override {
    ref = x;
    ++rebases;
  }
  // This is the call the HUD makes on a release, so the tests count it as a drop.
  void UndoBall() override { ++drops; }
  void StartDeal() override {}
  void HideBall() override {}
  void ShowHelpBall() override {}
};

class HudTest : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    // The context keeps a pointer to this fixture's member, and it has to be set before the HUD
    // opens and is used.
    context.pipeline = &ball;
    level->m_LevelID = 7;
    level->m_EliminateTarget = {{16002, 5}, {16003, 2}};
    // The first open leaves the side bands off screen. Tests that need them in place open the HUD
    // a second time with the first flag true.
    UIManager<GameRunViewCtrl>::OpenFrom({false, true});
    RunFrames(3);
    hud = UIManager<GameRunViewCtrl>::ViewCtrl();
    ASSERT_TRUE(hud && hud->ModelReady());
    v = hud->_View();
  }
  // Press, then move in `steps` frames, holding the finger down.
  void PressAndMove(tt::Vector2 from, tt::Vector2 to, int steps = 4) {
    // The press gets a frame of its own, so the HUD records the starting point before the finger
    // moves.
    input.Press(from);
    RunFrames(1);
    for (int i = 1; i <= steps; ++i) {
      input.MoveTo(from + (to - from) * (float(i) / steps));
      RunFrames(1);
    }
  }
  void Release() {
    input.Release();
    RunFrames(2);
  }
  static constexpr tt::Vector2 kBoard{540, 900};
  StandInBall ball;
  GameRunViewCtrl* hud = nullptr;
  GameRunView* v = nullptr;
};

// The offset of 2 units stays inside the walls at 3, so neither clamping nor rebasing takes part
// here.
TEST_F(HudTest, DragAimsTheBallAndReleaseDropsIt) {
  PressAndMove(kBoard, {kBoard.x + 100, kBoard.y});
  EXPECT_TRUE(hud->MouseDown);
  EXPECT_NEAR(ball.x, 2.0f, 0.05f);  // 100 px x 0.02
  Release();
  EXPECT_EQ(ball.drops, 1);
  EXPECT_FALSE(hud->MouseDown);
}

// At 0.02 units a pixel, the drag wants 5 units and stops at 3. The rebase makes the wall the new
// start, so moving back 50 px takes off 1 unit and gives 2. Without it, the remaining 200 px would
// still ask for 4 units and the ball would stay stuck at the wall.
TEST_F(HudTest, PushingPastAWallRebasesSoMovingBackMovesAtOnce) {
  PressAndMove(kBoard, {kBoard.x + 250, kBoard.y});  // 5 units wanted, wall at 3
  EXPECT_FLOAT_EQ(ball.x, 3);
  EXPECT_GE(ball.rebases, 1);
  input.MoveTo({kBoard.x + 200, kBoard.y});  // back by 50 px
  RunFrames(1);
  EXPECT_NEAR(ball.x, 2.0f, 0.05f);
  Release();
}

// Since the ignored release leaves MouseDown set, the next press arrives with the flag already
// true. It must still start a fresh drag: 50 px to the left gives -1, measured from the new press
// and not from the old one.
TEST_F(HudTest, AReleaseDuringTheCoolDownIsNotForwardedAndTheNextDragStillAims) {
  hud->SetCanDrop(false);  // the ball logic just dropped a ball
  PressAndMove(kBoard, {kBoard.x + 50, kBoard.y});
  Release();
  EXPECT_EQ(ball.drops, 0);
  EXPECT_TRUE(hud->MouseDown) << "the press flag survives the ignored release";
  hud->SetCanDrop(true);
  PressAndMove(kBoard, {kBoard.x - 50, kBoard.y});
  EXPECT_NEAR(ball.x, -1.0f, 0.05f);
  Release();
  EXPECT_EQ(ball.drops, 1);
}

// A limited HUD neither aims nor drops, so x stays at 0. The second half lifts the limit and
// changes only the game state, to show that the state alone also blocks a drop.
TEST_F(HudTest, TouchesAreIgnoredWhileOperationIsLimitedAndDropsOutsideRunning) {
  hud->LimitOperation = true;
  PressAndMove(kBoard, {kBoard.x + 100, kBoard.y});
  Release();
  EXPECT_EQ(ball.x, 0);
  EXPECT_EQ(ball.drops, 0);
  hud->LimitOperation = false;
  state = "GameWin";
  input.Tap(kBoard);
  RunFrames(3);
  EXPECT_EQ(ball.drops, 0);
}

TEST_F(HudTest, TargetSlotsShowTheLevelsTargetsAndIgnoreSlotsBeyondThree) {
  RunFrames(3);  // items table and atlas
  EXPECT_EQ(v->m_LevelText->text(), "关卡 7");
  EXPECT_TRUE(v->m_targetIcon[0]->gameObject()->activeSelf());
  EXPECT_TRUE(v->m_targetIcon[1]->gameObject()->activeSelf());
  EXPECT_FALSE(v->m_targetIcon[2]->gameObject()->activeSelf());
  EXPECT_EQ(v->m_targetIcon[0]->spriteName(), "aim_woodencase");
  EXPECT_EQ(v->m_targetIcon[1]->spriteName(), "aim_bucket");
  EXPECT_EQ(v->m_targetNum[1]->text(), "2");

  // A remaining count of 0 swaps the number for the finish mark.
  hud->RefeshEliminateTarget(1, 0);
  EXPECT_TRUE(v->m_targetFinish[1]->enabled());
  EXPECT_FALSE(v->m_targetNum[1]->enabled());
  log.Clear();
  // Slots run from 0 to 2. An index just past either end must give one error each and touch no
  // array.
  hud->RefeshEliminateTarget(3, 1);
  hud->RefeshEliminateTarget(-1, 1);
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 2);

  // A level row with four targets: three slots, one log line, nothing indexed.
  level->m_EliminateTarget = {{16002, 1}, {16003, 1}, {16001, 1}, {16008, 1}};
  hud->isFirstClick = true;
  log.Clear();
  UIManager<GameRunViewCtrl>::OpenFrom({false, true});
  RunFrames(3);
  EXPECT_TRUE(v->m_targetIcon[2]->gameObject()->activeSelf());
  EXPECT_TRUE(log.Contains("4 targets, only 3 slots"));
}

// Prop types do not follow the order of the buttons: gloves are 2 and the drum is 1. Each request
// reaches the prop logic even with no stock, and only then does the shortage message and the
// matching shop follow.
TEST_F(HudTest, APropOutOfStockOffersItsShopAndOneInStockStartsAim) {
  struct Case {
    uint16_t msg;
    int32_t type;
    const char* shortage;
  };
  const Case cases[] = {{GameRunMes::HammerClick, 0, "锤子数量不足"},
                        {GameRunMes::GlovesClick, 2, "拳套数量不足"},
                        {GameRunMes::DrumClick, 1, "鼓数量不足"},
                        {GameRunMes::MagicClick, 3, "魔法棒数量不足"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shortage);
    stand.propRequests.clear();
    MessageSend::Send(c.msg);
    RunFrames(3);
    EXPECT_EQ(stand.propRequests, (std::vector<int32_t>{c.type}));
    EXPECT_TRUE(log.Contains(c.shortage));
    EXPECT_EQ(stand.propType, c.type) << "the shop sells the prop asked for";
    ASSERT_NE(UIManager<BuyPropViewCtrl>::ViewCtrl(), nullptr);
    // Closes the shop so that the next case has to open its own.
    UIManager<BuyPropViewCtrl>::DisposeFrom();
  }
  // With stock, a refusal (here: the prop logic's) offers no shop.
  JUserDataMgr::Instance().AddProp(13000, 1);
  log.Clear();
  MessageSend::Send(GameRunMes::HammerClick);
  RunFrames(3);
  EXPECT_FALSE(log.Contains("锤子数量不足"));
  EXPECT_EQ(UIManager<BuyPropViewCtrl>::ViewCtrl(), nullptr);
  // While a prop is in use, or outside play, nothing is asked.
  stand.propInUse = true;
  stand.propRequests.clear();
  MessageSend::Send(GameRunMes::GlovesClick);
  RunFrames(3);
  EXPECT_TRUE(stand.propRequests.empty());
  stand.propInUse = false;
  world.state = "GameWin";
  stand.propRequests.clear();
  MessageSend::Send(GameRunMes::DrumClick);
  RunFrames(3);
  EXPECT_TRUE(stand.propRequests.empty());
}

// After the second open the bands need more than 300 ms and at most 700 ms to arrive. AllReady()
// must stay false until then.
TEST_F(HudTest, BandsSlideInOnTheSecondOpenAndOnlyThenIsTheHudReady) {
  EXPECT_FALSE(hud->AllReady());
  EXPECT_FLOAT_EQ(v->targetland->anchoredPosition().x, 450);
  UIManager<GameRunViewCtrl>::OpenFrom({true, true});
  RunFor(300);
  EXPECT_FALSE(hud->ComeBackOK);
  RunFor(400);
  EXPECT_TRUE(hud->AllReady());
  EXPECT_EQ(v->targetland->anchoredPosition(), v->targetPos);
}

// setclicked is true while the settings bar is closed, the reverse of what its name suggests.
TEST_F(HudTest, ExitOpensTheQuitPanelAndTheSettingsBarOnlyWhileRunning) {
  state = "GameOver";
  tt::Vector2 exit = At(v, "P_SetBar/Btn_Setting");
  input.Tap(exit);
  RunFrames(3);
  EXPECT_TRUE(v->setclicked) << "the bar stays closed outside play";
  state = "Running";
  input.Tap(exit);
  RunFrames(3);
  EXPECT_FALSE(v->setclicked);
  // Lets the bar finish opening, as the exit button tapped next belongs to it.
  RunFor(600);
  Tap(v, "P_SetBar/Btn_Exit");
  ASSERT_NE(UIManager<QuitViewCtrl>::ViewCtrl(), nullptr);
}

TEST_F(HudTest, APressOnTheDropRowAimsWhereverItLandsAndNoControlSitsThere) {
  // The strip a finger aims in: the drop row as a level's camera shows it, as tall
  // as the largest ball, across the whole screen (a press anywhere aims).
  tt::GameObject* camObj = tt::GameObject::Create("Board Camera");
  camObj->transform()->setPosition({0, 0.5f, -30});
  auto* cam = camObj->AddComponent<tt::Camera>();
  cam->fieldOfView = 42;
  const float maxRadius = 1.1f;
  // The row lies at height 5.5, so the strip is the projection of 4.4 to 6.6 in world units.
  const float top = cam->WorldToScreenPoint({0, 5.5f + maxRadius, 0}).y;
  const float bottom = cam->WorldToScreenPoint({0, 5.5f - maxRadius, 0}).y;
  const float row = cam->WorldToScreenPoint({0, 5.5f, 0}).y;
  UIManager<GameRunViewCtrl>::OpenFrom({true, true});  // the bands at home
  RunFor(700);
  ASSERT_TRUE(hud->AllReady());

  std::vector<tt::Button*> buttons;
  v->_ui->gameObject()->GetComponentsInChildren(buttons);
  // With no buttons found, the loop below would pass without checking anything.
  ASSERT_FALSE(buttons.empty());
  for (tt::Button* button : buttons) {
    auto* graphic = button->gameObject()->GetComponent<tt::Graphic>();
    // Hidden buttons and those whose graphic takes no raycasts cannot catch a press, so they may
    // overlap the row.
    if (!button->gameObject()->activeInHierarchy() || !graphic || !graphic->raycastTarget) continue;
    tt::Vector3 c[4];
    static_cast<tt::RectTransform*>(button->transform())->GetWorldCorners(c);
    // A null camera treats the corners as screen positions already. Corners 0 and 2 are diagonal
    // opposites, so their y values span the button's height.
    const float y0 = tt::RectTransformUtility::WorldToScreenPoint(nullptr, c[0]).y;
    const float y1 = tt::RectTransformUtility::WorldToScreenPoint(nullptr, c[2]).y;
    // Two ranges are apart when one ends before the other begins. Taking the minimum and maximum
    // of each pair keeps this right whichever end is the higher.
    const bool apart = std::fmax(y0, y1) < std::fmin(top, bottom) || std::fmin(y0, y1) > std::fmax(top, bottom);
    EXPECT_TRUE(apart) << button->gameObject()->name() << " takes presses on the drop row";
  }
  // Tapping at either edge of the row drops; pressing there and dragging aims.
  for (float edge : {60.0f, 1020.0f}) {
    SCOPED_TRACE(edge);
    const int drops = ball.drops;
    input.Tap({edge, row});
    RunFrames(3);
    EXPECT_EQ(ball.drops, drops + 1);
    EXPECT_TRUE(v->setclicked) << "the settings bar stayed closed";
    const float before = ball.x;
    // Both drags cover 480 px towards the middle, or 9.6 units, which is more than the 6 units
    // between the walls, so the ball is pushed to a wall on the far side of its start.
    PressAndMove({edge, row}, {540, row});
    EXPECT_NE(ball.x, before);
    Release();
  }
}

TEST_F(HudTest, TheBackKeyLeavesLikeTheExitButtonWhereThatButtonCanBePressed) {
  // Presses and releases the key, then reports whether the quit panel is really open. A controller
  // may exist without a view or with a closed one, so all three conditions are tested.
  auto back = [this] {
    tt::Input::KeyDown(tt::KeyCode::Escape);
    RunFrames(1);
    tt::Input::KeyUp(tt::KeyCode::Escape);
    RunFrames(2);
    auto* quit = UIManager<QuitViewCtrl>::ViewCtrl();
    return quit && quit->View && quit->View->IsOpen();
  };
  state = "GameOver";
  EXPECT_FALSE(back()) << "only in play";
  state = "Running";
  level->m_LevelID = 1;
  // Applies the level number just set, as changing the field alone does not update the HUD's
  // buttons.
  hud->CheckCurrentLevel();  // the tutorial hides the exit button
  EXPECT_FALSE(back()) << "not where the exit button is hidden";
  level->m_LevelID = 7;
  hud->CheckCurrentLevel();
  EXPECT_TRUE(back());
  // The back key opens the quit panel directly, without unfolding the settings bar on the way.
  EXPECT_TRUE(v->setclicked);
  EXPECT_TRUE(v->mask->enabled()) << "the board dims as for the exit button";
}

}  // namespace
}  // namespace views_test

}  // namespace game
