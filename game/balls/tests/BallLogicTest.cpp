// Dealing, the drop and its cool-down, the last step, ball creation limits, the
// choice of a ball to turn special, combos and their banners, and the aim guide.
#include <gtest/gtest.h>

#include "Frame/pools/PoolMgr.h"
#include "game/balls/tests/BallFixture.h"

namespace game::test {
namespace {

class BallLogicTest : public BallFixture {
 protected:
  // Deals and lets the pipeline glide until the current ball waits at the drop row.
  void DealAndSettle() {
    logic->StartDeal();
    // Each round runs an engine frame so models can arrive and then 25 ms of logic so the ball
    // glides. The bound of 60 rounds, 1500 ms, turns a stuck pipeline into a failed check instead
    // of an endless loop.
    for (int i = 0; i < 60 && !(logic->m_CurrentBall && logic->m_CurrentBall->State() == BallState::BallReadyDown); ++i) {
      RunFrames(1);
      Tick(25);
    }
    ASSERT_TRUE(logic->m_CurrentBall);
    ASSERT_EQ(logic->m_CurrentBall->State(), BallState::BallReadyDown);
  }
};

// Weights {0, 5} add up to {0, 5}, so the 2 has no share and every random draw gives a 4.
// StartDeal uses up 4 and 8, leaving 16 as the last scripted value.
TEST_F(BallLogicTest, DealsScriptedValuesFirstThenTheLevelWeights) {
  level->ReadyBallVlues = {4, 8, 16};
  SetWeights({0, 5});  // only 4s
  logic->StartDeal();
  ASSERT_TRUE(logic->m_CurrentBall && logic->m_NextBall);
  EXPECT_EQ(logic->m_CurrentBall->m_Value, 4);
  EXPECT_EQ(logic->m_CurrentBall->State(), BallState::BallOutPipeline);
  EXPECT_TRUE(Near(logic->m_CurrentBall->m_EndPos, {0, 5.5f, 0}));
  EXPECT_EQ(logic->m_NextBall->m_Value, 8);
  EXPECT_EQ(logic->m_NextBall->State(), BallState::BallReadyPipeline);
  EXPECT_TRUE(Near(logic->m_NextBall->Pos(), {0, 9.2f, 0}));
  EXPECT_TRUE(logic->m_HelpBall);
  std::vector<int32_t> dealt;
  // Each drop moves the next ball up and draws a new one, so the value read afterwards is the
  // fresh draw. No time passes between the calls: UndoBall itself doesn't wait for the cool-down.
  for (int i = 0; i < 6; ++i) {
    logic->UndoBall();
    dealt.push_back(logic->m_NextBall->m_Value);
  }
  EXPECT_EQ(dealt, (std::vector<int32_t>{16, 4, 4, 4, 4, 4}));
}

TEST_F(BallLogicTest, PreparedSpecialBallIsDealtUnlessItIsExtraSteps) {
  stand.prepared = {11006, 0};
  logic->StartDeal();  // the first draw hands out "Step": a numbered ball
  EXPECT_EQ(logic->m_CurrentBall->PoolType(), ::PoolType::CommonBall);
  // 10001 is the row of the value 2, the only value the default weights can give.
  EXPECT_EQ(logic->m_CurrentBall->m_ID, 10001);
}

TEST_F(BallLogicTest, PipelineSnapsOnALongFrameAndNeverOvershoots) {
  logic->StartDeal();
  Ball& next = *logic->m_NextBall;
  Tick(400);  // f = 2: would jump past the slot
  EXPECT_TRUE(Near(next.Pos(), {0, 7.2f, 0}));
  EXPECT_EQ(next.State(), BallState::BallIdlePipeline);
}

// 4 x 100 + 99 = 499 ms keeps the drop closed, and one more millisecond opens it. The HUD's flag
// has to change together with the logic's own.
TEST_F(BallLogicTest, DropCoolDownEndsExactlyAt500Ms) {
  DealAndSettle();
  logic->UndoBall();
  EXPECT_FALSE(logic->canDrop);
  EXPECT_FALSE(hudCanDrop);
  Tick(100, 4);
  Tick(99);
  EXPECT_FALSE(logic->canDrop);
  Tick(1);
  EXPECT_TRUE(logic->canDrop);
  EXPECT_TRUE(hudCanDrop);
}

TEST_F(BallLogicTest, DropLaunchesDownAndClampsTheNextRowToTheNextBall) {
  DealAndSettle();
  // The raw pointer stays usable after the drop because the ball moves from the slot into the box
  // of its value, which then holds it.
  Ball* current = logic->m_CurrentBall.get();
  logic->m_NextBall->Setm_BallRadiu(0.9f);
  current->SetMeshPosition({4.3f, 5.5f, 0});
  const int stepsBefore = level->m_Step;
  logic->UndoBall();
  // The row is limited by the ball that will hang there next, not by the one dropped: 4.4 - 0.9 =
  // 3.5, although the current ball fell at 4.3.
  EXPECT_FLOAT_EQ(logic->m_CurrentBallPos.x, 3.5f);
  EXPECT_EQ(level->m_Step, stepsBefore - 1);
  EXPECT_EQ(current->State(), BallState::BallIdle);
  EXPECT_TRUE(logic->GetBallBox(current->m_Value)->Contains(current));
  ASSERT_TRUE(current->m_Rigidbody);
  EXPECT_FLOAT_EQ(current->m_Rigidbody->velocity().y, -18);
  EXPECT_NE(logic->m_CurrentBall.get(), current);
  EXPECT_TRUE(Near(logic->m_CurrentBall->m_EndPos, {3.5f, 5.5f, 0}));
}

TEST_F(BallLogicTest, DragClampsToTheWalls) {
  DealAndSettle();
  Ball& b = *logic->m_CurrentBall;
  const float r = b.m_BallRadiu();
  // The result tells whether the offset was within the walls; an offset outside still moves the
  // ball, to the nearest allowed x. Touching the wall exactly, at 4.4 - r, counts as inside.
  struct Case {
    float offset;
    bool inside;
    float x;
  } cases[] = {{4.4f - r, true, 4.4f - r}, {4.0f, false, 4.4f - r}, {-6, false, r - 4.4f}, {1, true, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(logic->UpdateCurrentBallPos(c.offset), c.inside) << c.offset;
    EXPECT_FLOAT_EQ(b.m_MeshPos().x, c.x) << c.offset;
  }
  EXPECT_EQ(b.State(), BallState::BallReadyDown);
  logic->m_CurrentBall.reset();
  logic->m_NextBall.reset();
  // With both slots empty a drag is refused rather than reaching for a ball.
  EXPECT_FALSE(logic->UpdateCurrentBallPos(1));
}

TEST_F(BallLogicTest, LastStepEntersLastStepAndEmptiesTheSlotWithoutTheOffer) {
  for (bool offer : {true, false}) {
    SCOPED_TRACE(offer);
    // Both rounds share one fixture, so the board and the recorded requests are cleared first;
    // otherwise the second round would count the first one's LastStep too.
    logic->ResetAllBalls();
    stand.requests.clear();
    level->m_Step = 1;
    level->FirstAddStep = offer;
    logic->StartDeal();
    logic->UndoBall();
    EXPECT_EQ(level->m_Step, 0);
    EXPECT_EQ(LastStepCalls(), 1);
    // With FirstAddStep set the next slot stays filled at zero steps; without it the slot is
    // emptied. The current slot is filled either way.
    EXPECT_EQ(logic->m_NextBall != nullptr, offer);
    EXPECT_TRUE(logic->m_CurrentBall);
  }
}

TEST_F(BallLogicTest, NoStepLeftDropsNothing) {
  level->m_Step = 0;
  logic->StartDeal();
  Ball* current = logic->m_CurrentBall.get();
  logic->UndoBall();
  EXPECT_EQ(logic->m_CurrentBall.get(), current);
  EXPECT_EQ(logic->BallCount(), 0);
  // The refused drop still asks for LastStep, so running out is reported even when no ball falls.
  EXPECT_EQ(LastStepCalls(), 1);
}

// No frame runs here, so value, radius and scale must already be right when CreateABall returns,
// before any model arrives.
TEST_F(BallLogicTest, CreateABallCapsAndNeverMakesANegativeBall) {
  auto big = logic->CreateABall(4096);
  EXPECT_EQ(big->m_Value, 2048);
  EXPECT_EQ(big->m_ID, 10011);
  EXPECT_FLOAT_EQ(big->m_BallRadiu(), 1.1f);
  EXPECT_EQ(CountLog("______  Id 為-1了 值為： 2048"), 1);

  auto odd = logic->CreateABall(3);  // no row: the nearest smaller ball
  EXPECT_EQ(odd->m_Value, 2);
  EXPECT_GT(odd->m_BallRadiu(), 0);
  EXPECT_GT(odd->LocalScale().x, 0);

  auto zero = logic->CreateABall(0, 1);  // below every row: the smallest ball
  EXPECT_EQ(zero->m_Value, 2);
  EXPECT_GT(zero->m_BallRadiu(), 0);

  level->LevelBallScale = 1.2f;
  auto scaled = logic->CreateABall(8);
  // The level scale multiplies the diameter: 1.16 x 1.2 = 1.392 is the local scale, and half of
  // it, 0.696, the radius.
  EXPECT_NEAR(scaled->m_BallRadiu(), 1.16f * 1.2f * 0.5f, 1e-5f);
  EXPECT_NEAR(scaled->LocalScale().x, 1.16f * 1.2f, 1e-5f);
  for (auto* b : {&big, &odd, &zero, &scaled}) PoolMgr::Reset(*b);
}

TEST_F(BallLogicTest, MassFromTheTableOnArrival) {
  auto b = Spawn(64, {0, 0, 0});
  EXPECT_FLOAT_EQ(b->m_Rigidbody->mass(), 2.25f);
}

TEST_F(BallLogicTest, NeedSpecialBallLooksAtIdleNumberedBallsUpTo32) {
  auto b64 = Spawn(64, {-3, 0, 0});
  auto b128 = Spawn(128, {0, 0, 0});
  EXPECT_EQ(logic->GetNeedSpecialBall(), nullptr);
  auto b32 = Spawn(32, {3, 0, 0});
  auto moving = Spawn(2, {3, 3, 0});
  moving->SetFSMState(BallState::CompoundBall);
  Ball* pick = logic->GetNeedSpecialBall();
  EXPECT_EQ(pick, b32.get());
  // Picking also marks the ball ISChange. That takes it out of the idle ones, so a second call
  // can't choose it again.
  EXPECT_EQ(b32->State(), BallState::ISChange);
  EXPECT_EQ(logic->GetNeedSpecialBall(), nullptr);  // nothing idle left among 2 ... 32
}

TEST_F(BallLogicTest, ComboBannerTable) {
  struct Row {
    int32_t n, banner, sound;
  } rows[] = {{0, 0, 0},         {1, 0, 0},         {2, 15001, 30071}, {3, 15004, 30072},
              {4, 15005, 30073}, {5, 15003, 30074}, {6, 15000, 30074}, {9, 15000, 30074}};
  for (const auto& r : rows) {
    // Starting from -1 shows that both outputs are written even when there is no banner, where
    // they become 0.
    int32_t banner = -1, sound = -1;
    BallLogic::DoubleHitCelebration(r.n, banner, sound);
    EXPECT_EQ(banner, r.banner) << r.n;
    EXPECT_EQ(sound, r.sound) << r.n;
  }
}

// On the logic's clock the merges come at 0 and 900 ms, the payment is in by 1900 ms and the next
// combo starts at 2000 ms. Combo energy is the number of merges, not their values.
TEST_F(BallLogicTest, ComboCountsMergesWithin1000MsAndPaysWhenQuiet) {
  logic->StartDoubleHit({1, 2, 0}, 4, 10, true);
  Tick(100, 9);
  logic->StartDoubleHit({2, 2, 0}, 8, 10, true);  // 900 ms later: same combo
  EXPECT_EQ(logic->m_DoubleHit, 2);
  EXPECT_TRUE(Near(logic->m_LastCompoundPos, {2, 2, 0}));
  Tick(100, 10);  // quiet for 1000 ms: paid
  EXPECT_EQ(comboEnergy, std::vector<int32_t>{2});
  EXPECT_EQ(banners, std::vector<int32_t>{15001});
  EXPECT_EQ(logic->m_DoubleHit, 0);
  Tick(100);
  logic->StartDoubleHit({0, 0, 0}, 2, 10, false);  // 1100 ms after the second: a new combo
  EXPECT_EQ(logic->m_DoubleHit, 1);
  // The third merge passed false, so its 2 adds no energy; only 4 and 8 were recorded.
  EXPECT_EQ(energy, (std::vector<int32_t>{4, 8}));
  running = false;  // paid while not Running: energy, no banner
  Tick(1000);
  EXPECT_EQ(comboEnergy, (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(banners, std::vector<int32_t>{15001});
}

TEST_F(BallLogicTest, AimGuideLandsOnTheFloorOrOnTheHeap) {
  BuildWalls();
  DealAndSettle();
  Ball& cur = *logic->m_CurrentBall;
  const float r = cur.m_BallRadiu();
  Tick(25);
  ASSERT_TRUE(logic->m_HelpBall);
  EXPECT_NEAR(logic->m_HelpBall->Pos().y, -6.5f + r + 0.1f, 0.02f);  // within the collision skin
  EXPECT_NEAR(logic->m_HelpBall->Pos().x, cur.m_MeshPos().x, 1e-4f);
  // A 64 resting at the bottom (r 0.775): the ghost sits on top of it.
  Spawn(64, {0, -6.5f + 0.775f, 0});
  Tick(25);
  // The 64's top is at -6.5 + 1.55 = -4.95, and the ghost's centre lies its own radius plus 0.1
  // above that. Spawning the 64 at x = 0 puts it straight below the current ball.
  EXPECT_NEAR(logic->m_HelpBall->Pos().y, -6.5f + 2 * 0.775f + r + 0.1f, 2e-2f);
  // The line is stretched along its local z to span the gap between the two ball centres.
  EXPECT_NEAR(logic->m_HelpLine->LocalScale().z, cur.m_MeshPos().y - logic->m_HelpBall->Pos().y, 1e-3f);
  // Not while the game is not Running.
  running = false;
  // A place the guide would not choose: if the ghost is still there after a tick, the guide was
  // not updated.
  logic->m_HelpBall->SetPosition({9, 9, 0});
  Tick(25);
  EXPECT_TRUE(Near(logic->m_HelpBall->Pos(), {9, 9, 0}));
}

TEST_F(BallLogicTest, GuideLineTemplatePointsDown) {
  // The line's template runs along its local +z; its arrival rotation turns that down.
  const tt::Vector3 dir = tt::Quaternion::Euler(-270, -90, 90) * tt::Vector3::forward();
  // Taken in the order z, x, y, only the x turn matters: -270 degrees equals +90, which tips +z to
  // -y, and the other two turn about the direction itself.
  EXPECT_TRUE(Near(dir, {0, -1, 0})) << dir.x << " " << dir.y << " " << dir.z;
}

TEST_F(BallLogicTest, NumberedBallBecomesTwiceItsValueWhenHitByAStar) {
  auto b = Spawn(1024, {0, 0, 0});
  auto star = std::make_shared<CommonBall>();  // any ball typed as a star will do here
  star->m_BallType = static_cast<int32_t>(BallType::StarBall);
  b->BeAttack(star.get(), 0);
  // The new value is looked for after a tick, when the ball must have left the 1024 box for the
  // 2048 box.
  Tick(25);
  EXPECT_EQ(BoxSize(1024), 0);
  ASSERT_EQ(BoxSize(2048), 1);
  EXPECT_EQ(logic->GetBallBox(2048)->GetAllActiveBall()[0]->State(), BallState::BallIdle);
  auto other = Spawn(8, {2, 0, 0});
  other->BeAttack(nullptr, 1);  // other attackers do nothing
  EXPECT_EQ(BoxSize(8), 1);
}

TEST_F(BallLogicTest, MergedBallThatIsALevelTargetFliesAndCountsDown) {
  // 10003 is the row of the value 8, which two 4s make, and one such ball is wanted.
  level->m_EliminateTarget = {{10003, 1}};
  stand.slotPos = {-3, 9, 0};
  auto a = Spawn(4, {0, 0.6f, 0});
  auto b = Spawn(4, {0.9f, 0, 0});
  logic->OnPhysicsStep();
  // 500 ms of logic alone finish the merge, and the new 8 is caught before it flies off.
  for (int i = 0; i < 20; ++i) Tick(25);
  ASSERT_EQ(BoxSize(8), 1);
  Ball* made = logic->GetBallBox(8)->GetAllActiveBall()[0].get();
  EXPECT_EQ(made->State(), BallState::NeedFly);
  for (int i = 0; i < 70; ++i) {
    RunFrames(1);
    Tick(25);
  }
  EXPECT_EQ(BoxSize(8), 0);
  int32_t index = 0;
  // Arrival takes the ball off the board and brings the wanted count from 1 to 0, so the row is no
  // longer a target.
  EXPECT_FALSE(level->ISTarget(10003, index));
}

TEST_F(BallLogicTest, ResetAllBallsEmptiesTheBoardAndThePipeline) {
  logic->StartDeal();
  Spawn(2, {0, 0, 0});
  logic->StartDoubleHit({}, 2, 0, false);
  logic->ResetAllBalls();
  EXPECT_EQ(logic->BallCount(), 0);
  EXPECT_FALSE(logic->m_CurrentBall);
  EXPECT_FALSE(logic->m_NextBall);
  EXPECT_FALSE(logic->m_HelpBall);
  EXPECT_EQ(logic->m_DoubleHit, 0);
  // BallCount leaves out balls in the pipeline slots, so the pool's count is what shows that those
  // went back as well.
  EXPECT_EQ(PoolMgr::Instance().Find(::PoolType::CommonBall)->ActiveCount(), 0);
}

}  // namespace
}  // namespace game::test
