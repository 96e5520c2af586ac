// Whole levels played headless by the bot, through touches on the HUD and panel
// buttons, for fixed seeds.
#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "game/flow/tests/FlowFixture.h"
#include "game/hub/GameLogic.h"
#include "game/hub/SceneLogic.h"
#include "game/rules/LevelLogic.h"
#include "game/views/LevelPanels.h"

namespace {
struct BotCase {
  int level;
  uint64_t seed;
  const char* result;
};

class BotLevelTest : public FlowTest, public ::testing::WithParamInterface<BotCase> {};

std::string CaseName(const ::testing::TestParamInfo<BotCase>& info) {
  return "Level" + std::to_string(info.param.level) + "Seed" + std::to_string(info.param.seed);
}
}  // namespace

TEST_P(BotLevelTest, PlaysTheLevelToItsEnd) {
  const BotCase& c = GetParam();
  Boot(c.level, true, c.seed);
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 300000)) << static_cast<int>(GameState::_RunState());
  EXPECT_EQ(Result(), c.result);
  EXPECT_EQ(tt::RunStats::GetInt("level"), c.level);
  EXPECT_GT(tt::RunStats::GetInt("merges"), 0);
  if (Result() == std::string("win")) {
    EXPECT_EQ(tt::RunStats::GetInt("targets_met"), tt::RunStats::GetInt("targets"));
    EXPECT_GE(tt::RunStats::GetInt("stars"), 1);
    EXPECT_EQ(JUserDataMgr::Instance().GetLevel(), c.level + 1);
  }
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, BotLevelTest,
                         ::testing::Values(BotCase{1, 1, "win"}, BotCase{1, 2, "win"}, BotCase{1, 4, "win"},
                                           BotCase{2, 3, "win"}, BotCase{2, 1, "win"}, BotCase{3, 2, "win"},
                                           BotCase{4, 12, "fail"}),
                         CaseName);

TEST_F(FlowTest, TutorialOpensItsStagesWithLocks) {
  Boot(1, true, 1);
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 300000));
  SceneLogic* scene = GameLogic::GetSecneLogic();
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->m_Animators.size(), 3u);
  EXPECT_GE(static_cast<int>(scene->m_GuideLevel), 1);  // at least one lock opened a door
  EXPECT_EQ(scene->_index, static_cast<int>(scene->m_GuideLevel));
}

TEST_F(FlowTest, BotBuysTheExtraBallsWhenTheGoldAllows) {
  // A player with 300 gold: the offer (150 for 5 balls) is affordable once.
  JUserDataMgr::Instance().AddGoldCount(200);
  JUserDataMgr::Instance().WriteData();
  log.Clear();  // the gold message before boot has no listener yet
  Boot(5, true, 27);
  ASSERT_TRUE(RunUntil(EGameState::WaitBuy, 300000));
  ASSERT_TRUE(RunUntil(EGameState::Running, 10000));
  EXPECT_EQ(JUserDataMgr::Instance().GetGoldCount(), 150);
  EXPECT_EQ(GameLogic::GetLevelLogic()->m_Step, 5);
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 300000));
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
  for (const auto& l : log.Lines())
    if (l.level == tt::LogLevel::Error) ADD_FAILURE() << l.text;
}

TEST_F(FlowTest, NewPlayerCannotBuyAndTheBotDeclines) {
  Boot(4, true, 12);
  ASSERT_TRUE(RunUntil(EGameState::WaitBuy, 300000));
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 20000));
  EXPECT_EQ(Result(), "fail");
  EXPECT_EQ(JUserDataMgr::Instance().GetGoldCount(), 100);
}
