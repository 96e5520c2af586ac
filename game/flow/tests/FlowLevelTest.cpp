// Whole levels played headless by the bot, through touches on the HUD and panel
// buttons, for fixed seeds.
#include <cmath>

#include "Frame/app/CommonRoot.h"
#include "Frame/store/JPropsDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/core/Json.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "game/balls/Ball.h"
#include "game/balls/BallLogic.h"
#include "game/balls/HelpBall.h"
#include "game/flow/tests/FlowFixture.h"
#include "game/hub/GameLogic.h"
#include "game/hub/SceneLogic.h"
#include "game/rules/LevelLogic.h"
#include "game/views/GameRunView.h"

namespace game {

namespace {
// A level and a seed that together fix the bot's game, and the text the run stats must hold under
// "result" at its end.
struct BotCase {
  int level;
  uint64_t seed;
  const char* result;
};

class BotLevelTest : public FlowTest, public ::testing::WithParamInterface<BotCase> {};

// Test names may hold letters, digits and underscores and must differ within the suite, so a level
// and seed pair can be listed once, as in Level1Seed4.
std::string CaseName(const ::testing::TestParamInfo<BotCase>& info) {
  return "Level" + std::to_string(info.param.level) + "Seed" + std::to_string(info.param.seed);
}
}  // namespace

TEST_P(BotLevelTest, PlaysTheLevelToItsEnd) {
  const BotCase& c = GetParam();
  Boot(c.level, true, c.seed);
  // The limit is game time: 300000 ms is five minutes, or 12000 frames of 25 ms. On a timeout the
  // message shows the state the flow was stuck in.
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 300000)) << static_cast<int>(GameState::_RunState());
  EXPECT_EQ(Result(), c.result);
  EXPECT_EQ(tt::RunStats::GetInt("level"), c.level);
  EXPECT_GT(tt::RunStats::GetInt("merges"), 0);
  // A win must have met its targets, earned a star and moved the saved level on by one. A failed
  // level is not held to these.
  if (Result() == std::string("win")) {
    EXPECT_EQ(tt::RunStats::GetInt("targets_met"), tt::RunStats::GetInt("targets"));
    EXPECT_GE(tt::RunStats::GetInt("stars"), 1);
    EXPECT_EQ(JUserDataMgr::Instance().GetLevel(), c.level + 1);
  }
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

// The outcomes belong to these seeds. A change to the physics, the tuning or the order of random
// draws may turn a win into a fail without a fault in the flow.
INSTANTIATE_TEST_SUITE_P(Seeds, BotLevelTest,
                         ::testing::Values(BotCase{1, 1, "win"}, BotCase{1, 2, "win"}, BotCase{1, 4, "win"},
                                           BotCase{2, 3, "win"}, BotCase{2, 1, "win"}, BotCase{3, 2, "win"},
                                           BotCase{4, 7, "fail"}),
                         CaseName);

namespace {
// The kind serves both as the key in the run stats and as part of the test name, so it has to be
// spelled as the stats spell it.
struct SpecialCase {
  int level;
  uint64_t seed;
  const char* kind;  // set off at least once in the level
};
class SpecialLevelTest : public FlowTest, public ::testing::WithParamInterface<SpecialCase> {};
std::string SpecialCaseName(const ::testing::TestParamInfo<SpecialCase>& info) {
  return "Level" + std::to_string(info.param.level) + info.param.kind;
}
}  // namespace

// The feature levels of the energy meter and of each kind it brings.
TEST_P(SpecialLevelTest, TheLevelsSpecialBallsGoOffWithoutAnError) {
  const SpecialCase& c = GetParam();
  Boot(c.level, true, c.seed);
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 300000));
  auto it = tt::RunStats::AllJson().find("specials");
  ASSERT_NE(it, tt::RunStats::AllJson().end());
  // The stat is itself JSON text: an object keyed by kind, with a set_off count inside each entry.
  const tt::Json specials = tt::Json::parse(it->second);
  ASSERT_TRUE(specials.contains(c.kind)) << specials.dump();
  EXPECT_GT(specials[c.kind]["set_off"].get<int>(), 0) << specials.dump();
  // Adding each error line as its own failure puts its text in the report, which a bare count
  // would not.
  for (const auto& l : log.Lines())
    if (l.level == tt::LogLevel::Error) ADD_FAILURE() << l.text;
}

// Level 5 is played twice with the same seed, once to look for each of its two kinds.
INSTANTIATE_TEST_SUITE_P(Kinds, SpecialLevelTest,
                         ::testing::Values(SpecialCase{5, 7, "BombBall"}, SpecialCase{5, 7, "GoldBall"},
                                           SpecialCase{8, 7, "MissileBall"}, SpecialCase{11, 7, "StarBall"},
                                           SpecialCase{14, 7, "BottleBall"}),
                         SpecialCaseName);

TEST_F(FlowTest, TutorialOpensItsStagesWithLocks) {
  Boot(1, true, 1);
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 300000));
  SceneLogic* scene = GameLogic::Instance().GetSecneLogic();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->m_Animators.size(), 3u);
  EXPECT_GE(static_cast<int>(scene->m_GuideLevel), 1);  // at least one lock opened a door
  // The scene's index and the guide level have to advance together as the locks open.
  EXPECT_EQ(scene->_index, static_cast<int>(scene->m_GuideLevel));
}

// A new player starts with 100 gold, so 200 more gives the 300. One purchase at 150 leaves the 150
// checked below.
TEST_F(FlowTest, BotBuysTheExtraBallsWhenTheGoldAllows) {
  // A player with 300 gold: the offer (150 for 5 balls) is affordable once.
  JUserDataMgr::Instance().AddGoldCount(200);
  // Stored before Boot, so that the launch finds the gold in the save.
  JUserDataMgr::Instance().WriteData();
  JPropsDataMgr::Instance().AddProp(90005);  // the energy guide of level 5 was seen before
  log.Clear();  // the gold message before boot has no listener yet
  Boot(25, true, 2);  // a level this seed runs out of balls in
  ASSERT_TRUE(RunUntil(EGameState::WaitBuy, 300000));
  ASSERT_TRUE(RunUntil(EGameState::Running, 10000));
  EXPECT_EQ(JUserDataMgr::Instance().GetGoldCount(), 150);
  // Read in the frame that play resumes, before the bot drops one of the five bought balls.
  EXPECT_EQ(GameLogic::Instance().GetLevelLogic()->m_Step, 5);
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 300000));
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
  for (const auto& l : log.Lines())
    if (l.level == tt::LogLevel::Error) ADD_FAILURE() << l.text;
}

// The 100 gold of a new player does not cover the price of 150, so the level fails and the gold
// must be untouched.
TEST_F(FlowTest, NewPlayerCannotBuyAndTheBotDeclines) {
  Boot(4, true, 7);
  ASSERT_TRUE(RunUntil(EGameState::WaitBuy, 300000));
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 20000));
  EXPECT_EQ(Result(), "fail");
  EXPECT_EQ(JUserDataMgr::Instance().GetGoldCount(), 100);
}

TEST_F(FlowTest, TheGuideStaysVisibleWhileTheBallIsPushedAgainstAWall) {
  Boot(2, false, 5);
  ASSERT_TRUE(RunUntil(EGameState::Running, 60000));
  BallLogic* balls = GameLogic::Instance().GetBallLogic();
  GameRunViewCtrl* hud = UIManager<GameRunViewCtrl>::ViewCtrl();
  // The ball and the ghost are dereferenced below, so both have to exist before the drag starts.
  ASSERT_TRUE(RunUntil([&] { return hud->AllReady() && balls->canDrop && balls->m_CurrentBall && balls->m_HelpBall; }, 10000));
  tt::Vector3 c[4];
  static_cast<tt::RectTransform*>(hud->_View()->FindNode("Raycast"))->GetWorldCorners(c);
  // Corners 0 and 2 lie opposite each other, so half their sum is the middle of the touch area.
  // The scripted input takes screen pixels, hence the conversion through the UI camera.
  const tt::Vector2 press = tt::RectTransformUtility::WorldToScreenPoint(CommonRoot::UICamera.get(), (c[0] + c[2]) * 0.5f);
  tt::ScriptedInput input;
  // The right wall first, then the left.
  for (float side : {1.0f, -1.0f}) {
    SCOPED_TRACE(side);
    input.Press(press);
    RunFrames(1);
    for (int i = 1; i <= 10; ++i) {  // 600 px: far past the wall
      input.MoveTo({press.x + side * 60.0f * i, press.y});
      RunFrames(1);
    }
    RunFrames(3);
    const Ball& ball = *balls->m_CurrentBall;
    const tt::Vector3 at = ball.m_MeshPos();
    // The ball's edge touches the wall at 4.4, so a ball of radius 0.5 would be held with its
    // centre at 3.9. The absolute value serves both sides.
    ASSERT_NEAR(std::fabs(at.x), 4.4f - ball.m_BallRadiu(), 1e-3f) << "held at the wall";
    // A ghost caught beside the ball at the wall would not be two units below it.
    EXPECT_LT(balls->m_HelpBall->Pos().y, at.y - 2) << "the ghost sits down on the heap";
    EXPECT_GT(balls->m_HelpLine->LocalScale().z, 2) << "and the line reaches it";
    // Back to the middle, without dropping, for the other wall.
    input.MoveTo(press);
    RunFrames(2);
    // Cancelling ends the touch without a release, so the same ball is still held for the second
    // wall.
    input.Cancel();
    RunFrames(2);
  }
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

}  // namespace game
