// A sample across the level range, each level played by the bot for a fixed
// seed: every one ends in a win or a fail (never a time-out) without an error
// line. The whole range is the lab's job (README, "Levels").
#include "game/flow/tests/FlowFixture.h"

namespace game {

namespace {

class LevelRangeTest : public FlowTest, public ::testing::WithParamInterface<int> {};

std::string LevelName(const ::testing::TestParamInfo<int>& p) { return "Level" + std::to_string(p.param); }

TEST_P(LevelRangeTest, TheBotPlaysTheLevelToAnEndWithoutErrors) {
  const int level = GetParam();
  Boot(level, true, 26000 + static_cast<uint64_t>(level));
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 300000)) << "level " << level << " timed out";
  EXPECT_TRUE(Result() == "win" || Result() == "fail") << Result();
  EXPECT_EQ(tt::RunStats::GetInt("level"), level);
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

// The first level of every band of the curve (the new kinds) and the last one.
INSTANTIATE_TEST_SUITE_P(Bands, LevelRangeTest, ::testing::Values(31, 46, 61, 81, 101, 121, 141, 171, 200), LevelName);

}  // namespace

}  // namespace game
