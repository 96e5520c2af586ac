#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/rules/HitSorceDataMgr.h"
#include "game/context/tests/StandInContext.h"
#include "game/rules/LevelLogic.h"
#include "game/rules/TScoreStarMgr.h"
#include "testkit/TestKit.h"

namespace game {

using TXTData::TLevels;

namespace {

// A level row with the given text columns; the rest as in a plain level.
struct RowText {
  std::string goal_1, goal_2;
  std::string common = "40_30_20_10", special = "1_1_1_1_1";
  // Two value entries, because a single one makes the value draw give -1.
  std::string holeId = "10001_1", holeValue = "2_1;4_1";
  std::string ready, scale;
  int32_t step = 20, grade = 1000;
};

Utils::Tables::RowPtr<TLevels> MakeRow(const RowText& t) {
  auto row = std::make_shared<TLevels>();
  row->level = 7;
  row->SceneID = 3;
  row->step = t.step;
  row->grade = t.grade;
  row->goal_1 = t.goal_1;
  row->goal_2 = t.goal_2;
  row->CommonBallWeight = t.common;
  row->SpecialBallWeight = t.special;
  row->HoleIDWeight = t.holeId;
  row->HoleValueWeight = t.holeValue;
  row->RedayBall = t.ready;
  row->LevelScale = t.scale;
  // The same value an empty Type cell reads as.
  row->Type = -1;
  return row;
}

// Hands out scripted draws and records every range asked for.
struct ScriptedRandom {
  // Used from the front, one per draw; a value is handed out as it is, without a check against the
  // range asked for.
  std::deque<int32_t> values;
  std::vector<std::pair<int32_t, int32_t>> asked;
  RandomIntSource Source() {
    // The returned function points back at this object, so it must outlive the logic's use of the
    // source. Assigning {} to the object keeps its address and is fine.
    return [this](int32_t lo, int32_t hi) {
      asked.emplace_back(lo, hi);
      // With the script used up, the lowest value of the range is drawn, which is 1 for the
      // weighted walks.
      if (values.empty()) return lo;
      int32_t v = values.front();
      values.pop_front();
      return v;
    };
  }
};

class LevelLogicTest : public tt::test::EngineTest {
 protected:
  // Can be called repeatedly in one test; the same logic object then takes the new row, as the
  // table-driven cases below rely on.
  void Load(const RowText& t) {
    logic.SetLevelID(7, 0);
    logic.ReadLevelCB(MakeRow(t));
  }
  LevelContext Context() {
    LevelContext c;
    stand.FillRest(c);
    return c;
  }
  game::test::StandInContext stand;
  // Members are built in declaration order: Context() reads stand, and logic takes context, so
  // these three must stay in this sequence.
  LevelContext context = Context();
  LevelLogic logic{context};
  ScriptedRandom random;
};

}  // namespace

// Each case: the weights column, the draws the source gives, the results expected.
struct DrawCase {
  const char* weights;
  std::vector<int32_t> draws;
  std::vector<int32_t> expected;
  int32_t sum;  // the draw range is [1, sum + 1); 0: no draw at all
};

TEST_F(LevelLogicTest, CommonBallDrawWalksTheRunningSums) {
  // The walk takes the first running sum that reaches the draw. "0_5_5" has sums 0, 5, 10: draws 1
  // and 5 stop at index 1, draws 6 and 10 at index 2. "40_30_20_10" has sums 40, 70, 90, 100, so
  // 40 still gives 0 and 41 gives 1.
  const DrawCase cases[] = {
      {"0_5_5", {1, 5, 6, 10}, {1, 1, 2, 2}, 10},  // weight 0 is never drawn
      {"7", {1, 7}, {0, 0}, 7},                    // one entry always gives 0
      {"40_30_20_10", {40, 41, 70, 71, 90, 91, 100}, {0, 1, 1, 2, 2, 3, 3}, 100},
      {"3_0", {1, 3}, {0, 0}, 3},
      {"5_0_0", {5}, {0}, 5},
      {"", {}, {-1}, 0},       // empty list: no draw
      {"0_0", {}, {-1}, 0},    // sum 0: no draw
      {"-4_2", {1, 2}, {1, 1}, 2},  // negative weights weigh 0
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.weights);
    RowText t;
    t.common = c.weights;
    Load(t);
    // Clears the script and the recorded ranges of the previous case; without it the check on
    // asked[0] would see an old range.
    random = {};
    random.values.assign(c.draws.begin(), c.draws.end());
    logic.SetRandomSource(random.Source());
    for (int32_t want : c.expected) EXPECT_EQ(logic.RandomCommonBallIndex(), want);
    if (c.sum == 0) {
      // A result of -1 alone would not show this: the table must be refused before the random
      // source is called.
      EXPECT_TRUE(random.asked.empty());
    } else {
      ASSERT_FALSE(random.asked.empty());
      // The upper bound is exclusive, so sum + 1 makes the last unit of weight reachable.
      EXPECT_EQ(random.asked[0], std::make_pair(1, c.sum + 1));
    }
  }
}

TEST_F(LevelLogicTest, SpecialBallDrawNeedsTwoEntries) {
  // "3" has a positive sum and is still refused, because this draw needs two entries. "3_0" passes
  // with sums 3 and 3, and each draw from 1 to 3 stops at index 0.
  const DrawCase cases[] = {
      {"3", {}, {-1}, 0},              // a single entry never yields a special ball
      {"3_0", {1, 2, 3}, {0, 0, 0}, 3},  // always 11001
      {"1_1_1_1_1", {1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}, 5},
      {"0_0_0_0_0", {}, {-1}, 0},
      {"", {}, {-1}, 0},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.weights);
    RowText t;
    t.special = c.weights;
    Load(t);
    random = {};
    random.values.assign(c.draws.begin(), c.draws.end());
    logic.SetRandomSource(random.Source());
    for (int32_t want : c.expected) EXPECT_EQ(logic.RandomSpecialBallIndex(), want);
    EXPECT_EQ(random.asked.empty(), c.sum == 0);
  }
}

TEST_F(LevelLogicTest, HoleDrawsReturnTheKeys) {
  // One script feeds both loops, ID draws first and value draws after them. For "10001_5;10002_3"
  // the sums are 5 and 8, so draw 5 gives 10001 and draw 6 gives 10002; the same two draws then
  // pick 2 and 4 from "2_5;4_3".
  const struct {
    const char* ids;
    const char* values;
    std::vector<int32_t> draws;
    std::vector<int32_t> ids_expected;
    std::vector<int32_t> values_expected;
  } cases[] = {
      {"10003_1", "16_1", {1}, {10003}, {-1}},  // one value entry gives -1
      {"10001_5;10002_3", "2_5;4_3", {5, 6, 5, 6}, {10001, 10002}, {2, 4}},
      {"10001_0;10002_3", "8_0;32_2", {1, 1}, {10002}, {32}},
      {"", "", {}, {-1}, {-1}},
      {"10001_0", "2_0;4_0", {}, {-1}, {-1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.ids) + " / " + c.values);
    RowText t;
    t.holeId = c.ids;
    t.holeValue = c.values;
    Load(t);
    random = {};
    random.values.assign(c.draws.begin(), c.draws.end());
    logic.SetRandomSource(random.Source());
    // The draw yields a position in the pair list, and the result is the key stored there.
    for (int32_t want : c.ids_expected) EXPECT_EQ(logic.RandomHoleBallID(), want);
    for (int32_t want : c.values_expected) EXPECT_EQ(logic.RandomHoleBallValue(), want);
  }
}

TEST_F(LevelLogicTest, MissingHoleIdIsLogged) {
  RowText t;
  t.holeId = "";
  Load(t);
  // Drops what loading the row may have logged, so the match below comes from the draw itself.
  log.Clear();
  EXPECT_EQ(logic.RandomHoleBallID(), -1);
  EXPECT_TRUE(log.Contains("___  key = -1 ", tt::LogLevel::Error));
}

TEST_F(LevelLogicTest, DealingNeverMakesABallOfMinusOne) {
  RowText t;
  t.common = "0_0_0";
  // "x" is unreadable and -2 is not positive, so 4 and 8 remain as scripted values.
  t.ready = "4_x_-2_8";
  Load(t);
  EXPECT_TRUE(log.Contains("RedayBall", tt::LogLevel::Error));
  logic.SetRandomSource(random.Source());
  // Scripted values first (bad entries were dropped at load), then the fallback.
  EXPECT_EQ(logic.DealBallValue(), 4);
  EXPECT_EQ(logic.DealBallValue(), 8);
  log.Clear();
  // The weights sum to 0, so the index is -1. The deal then gives the smallest ball, 2, and names
  // the column in the log.
  EXPECT_EQ(logic.DealBallValue(), 2);
  EXPECT_TRUE(log.Contains("CommonBallWeight", tt::LogLevel::Error));
  EXPECT_TRUE(random.asked.empty());
}

TEST_F(LevelLogicTest, DealingDrawsValuesFromTheIndex) {
  RowText t;
  t.common = "1_1_1_1";
  Load(t);
  // The running sums are 1, 2, 3, 4, so these draws give indexes 0 to 3, and index k becomes 2 to
  // the power k + 1: 2, 4, 8, 16. The row has no scripted values, so dealing goes straight to the
  // draw.
  random.values = {1, 2, 3, 4};
  logic.SetRandomSource(random.Source());
  EXPECT_EQ(logic.DealBallValue(), 2);
  EXPECT_EQ(logic.DealBallValue(), 4);
  EXPECT_EQ(logic.RandomCommonBallValue(), 8);
  EXPECT_EQ(logic.RandomCommonBallValue(), 16);
}

TEST_F(LevelLogicTest, SpecialBallIdOnlyForTheFiveKinds) {
  RowText t;
  t.special = "1_1_1_1_1_1";  // a sixth weight points past the special balls
  Load(t);
  // Draw 2 gives index 1 and so 11001 + 1. Draw 6 gives index 5, which has no special ball and is
  // refused with the index in the log.
  random.values = {2, 6};
  logic.SetRandomSource(random.Source());
  int32_t id = 0;
  EXPECT_TRUE(logic.RandomSpecialBallID(id));
  EXPECT_EQ(id, 11002);
  EXPECT_FALSE(logic.RandomSpecialBallID(id));
  EXPECT_TRUE(log.Contains("    5", tt::LogLevel::Error));

  // A single weight gives index -1, which must be refused as well rather than turned into 11000.
  t.special = "3";
  Load(t);
  log.Clear();
  EXPECT_FALSE(logic.RandomSpecialBallID(id));
  EXPECT_TRUE(log.Contains("    -1", tt::LogLevel::Error));
}

TEST_F(LevelLogicTest, TargetsCountDownToAWin) {
  RowText t;
  t.goal_1 = "10004_3";
  Load(t);
  int32_t index = -1;
  EXPECT_TRUE(logic.ISTarget(10004, index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(logic.ISTarget(10005, index));
  // A miss leaves the index just past the list, here 1 for a list of one target, so the return
  // value has to be checked before the index is used.
  EXPECT_EQ(index, 1);
  for (int i = 0; i < 3; ++i) {
    // Asked before each cut, at 3, 2 and 1 left, so a win reported too early fails here.
    EXPECT_FALSE(logic.CheckWin());
    logic.CutTargetCount(10004);
  }
  EXPECT_TRUE(logic.CheckWin());
  EXPECT_FALSE(logic.ISTarget(10004, index));  // met targets are no targets
  // One cut too many must leave the count at 0, not -1.
  logic.CutTargetCount(10004);
  EXPECT_EQ(logic.m_EliminateTarget[0].second, 0);
  EXPECT_TRUE(logic.CheckWin());
}

TEST_F(LevelLogicTest, TargetsKeepGoalOrderAndFeedTheirHudSlot) {
  RowText t;
  // The empty item between the semicolons takes no slot, so 16003 gets slot 1 and the target of
  // goal_2 follows in slot 2.
  t.goal_1 = "16002_5;;16003_2";
  t.goal_2 = "16001_1";
  Load(t);
  ASSERT_EQ(logic.m_EliminateTarget, (IntPairs{{16002, 5}, {16003, 2}, {16001, 1}}));
  auto& shown = stand.shownTargets;
  logic.CutTargetCount(16003);
  logic.RefeshTargetView(16003);
  logic.CutTargetCount(16001);
  logic.RefeshTargetView(16001);
  // Each pair is the slot and the count left: 16003 went from 2 to 1 in slot 1, and 16001 from 1
  // to 0 in slot 2.
  EXPECT_EQ(shown, (std::vector<std::pair<int32_t, int32_t>>{{1, 1}, {2, 0}}));
  int32_t index = -1;
  EXPECT_TRUE(logic.ISTarget(16003, index));
  EXPECT_EQ(index, 1);
}

// The two goal columns fill one list of at most three targets. In "1_1;2_1;1_4;3_1;4_1" the second
// key 1 is a repeat and is dropped without using up a slot, so 3 still fits and 4 does not.
TEST_F(LevelLogicTest, RepeatedOrExtraTargetsKeepTheFirstThree) {
  const struct {
    const char* goal_1;
    const char* goal_2;
    IntPairs expected;
  } cases[] = {
      {"16002_5;16002_7", "", {{16002, 5}}},
      {"16002_5", "16002_9;16003_1", {{16002, 5}, {16003, 1}}},
      {"1_1;2_1;3_1", "4_1", {{1, 1}, {2, 1}, {3, 1}}},
      {"1_1;2_1;1_4;3_1;4_1", "2_2;5_5", {{1, 1}, {2, 1}, {3, 1}}},
      {"1_x;2;3_1", "", {{3, 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.goal_1) + " | " + c.goal_2);
    log.Clear();
    RowText t;
    t.goal_1 = c.goal_1;
    t.goal_2 = c.goal_2;
    Load(t);
    EXPECT_EQ(logic.m_EliminateTarget, c.expected);
    // At least one, because a case can hold several bad items.
    EXPECT_GE(log.Count(tt::LogLevel::Error), 1);
  }
}

TEST_F(LevelLogicTest, OneGoalPanelOpensOnceWhenOneTargetIsLeft) {
  int& opened = stand.oneGoalBanners;
  RowText t;
  t.goal_1 = "100_2";
  t.goal_2 = "200_1";
  Load(t);
  logic.CutTargetCount(100);
  logic.RefeshTargetView(100);  // both still open
  EXPECT_EQ(opened, 0);
  // Target 100 stands at 1 of 2 and 200 now drops to 0, so the open targets go from two to one,
  // which is what opens the panel.
  logic.CutTargetCount(200);
  logic.RefeshTargetView(200);  // only 100 left
  EXPECT_EQ(opened, 1);
  // OneGoal is true while the panel may still open. It is cleared on opening, so the later refresh
  // for target 100 does not open it again.
  EXPECT_FALSE(logic.OneGoal);
  logic.CutTargetCount(100);
  logic.RefeshTargetView(100);
  EXPECT_EQ(opened, 1);

  // A new attempt re-arms it.
  logic.ReadLevelCB(MakeRow(t));
  logic.RefeshLevel(nullptr);  // resets OneGoal before the row arrives
  EXPECT_TRUE(logic.OneGoal);
}

TEST_F(LevelLogicTest, OneGoalPanelNeverOpensForASingleTarget) {
  int& opened = stand.oneGoalBanners;
  RowText t;
  t.goal_1 = "100_3";
  Load(t);
  for (int i = 0; i < 3; ++i) {
    logic.CutTargetCount(100);
    logic.RefeshTargetView(100);
  }
  EXPECT_EQ(opened, 0);
  // A lone target never passes from two open to one, so the flag is left armed.
  EXPECT_TRUE(logic.OneGoal);
}

TEST_F(LevelLogicTest, StarsAtTheThresholdsAndTheScoreBar) {
  auto star = std::make_shared<TXTData::TScoreStar>();
  star->ID = 1;
  star->OneStar = 0.3f;
  star->TwoStar = 0.6f;
  star->ThreeStar = 1.0f;
  // Handed straight to the singleton, which is where GetStar finds the thresholds.
  TScoreStarMgr::Instance().OnRowRead(star);
  // A reference, so it shows the latest value the logic sent to the score bar.
  float& bar = stand.bar;
  RowText t;
  t.grade = 1000;
  Load(t);
  // The thresholds are fractions of the grade: 0.3 of 1000 is 300, so 299 earns no star and 300
  // earns one. The bar is score / grade and stops at 1, as 5000 shows.
  const struct {
    int32_t score;
    int32_t stars;
    float bar;
  } cases[] = {{0, 0, 0}, {299, 0, 0.299f}, {300, 1, 0.3f}, {599, 1, 0.599f}, {600, 2, 0.6f},
               {999, 2, 0.999f}, {1000, 3, 1}, {5000, 3, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.score);
    // AddScore accumulates, so the score of the previous case has to go first.
    logic.m_Score = 0;
    logic.AddScore(c.score);
    EXPECT_EQ(logic.GetStar(), c.stars);
    EXPECT_FLOAT_EQ(bar, c.bar);
  }
}

TEST_F(LevelLogicTest, ScoreBarWithoutAPositiveGradeIsEmpty) {
  float& bar = stand.bar;
  // Neither grade can be divided by sensibly: 0 has no quotient, and 120 / -50 would give a bar
  // below empty.
  for (int32_t grade : {0, -50}) {
    RowText t;
    t.grade = grade;
    Load(t);
    logic.AddScore(120);
    EXPECT_EQ(bar, 0.0f) << grade;
  }
}

TEST_F(LevelLogicTest, ScoreSaturates) {
  Load({});
  // Leaves room for 5 more points, so adding 100 would overflow a plain sum.
  logic.AddScore(INT32_MAX - 5);
  logic.AddScore(100);
  EXPECT_EQ(logic.m_Score, INT32_MAX);
}

TEST_F(LevelLogicTest, StarsWithoutTheScoreStarRowAreZero) {
  // Load does not touch TScoreStarMgr, so the test needs that singleton to hold no row when it
  // starts.
  Load({});
  logic.AddScore(100000);
  EXPECT_EQ(logic.GetStar(), 0);
  EXPECT_TRUE(log.Contains("GetStar", tt::LogLevel::Error));
}

TEST_F(LevelLogicTest, CutStepCountsAndOpensTheLastTenPanelOnlyWhileRunning) {
  bool& running = stand.running;
  int& lastTen = stand.lastTenBanners;
  std::vector<float>& rolls = stand.rolls;
  RowText t;
  // One cut from 11 lands exactly on 10, the count at which the panel opens.
  t.step = 11;
  Load(t);
  EXPECT_TRUE(logic.CutStep());
  EXPECT_EQ(logic.m_Step, 10);
  EXPECT_EQ(lastTen, 1);
  EXPECT_EQ(rolls, std::vector<float>{500});

  Load(t);
  running = false;
  EXPECT_TRUE(logic.CutStep());
  // The step went from 11 to 10 again, but the count of openings stays at 1 because the game is
  // not running.
  EXPECT_EQ(lastTen, 1);

  logic.SetStep(0);
  rolls.clear();
  // With no steps left both cuts refuse, leave the count at 0 and do not roll the counter.
  EXPECT_FALSE(logic.CutStep());
  EXPECT_FALSE(logic.WinCutStep());
  EXPECT_EQ(logic.m_Step, 0);
  EXPECT_TRUE(rolls.empty());

  logic.SetStep(2);
  EXPECT_TRUE(logic.WinCutStep());
  EXPECT_TRUE(rolls.empty());  // the win sequence rolls the counter itself
  // Stores the steps left at this moment: 2 were set and the win sequence used one.
  logic.SetSurplusStep();
  EXPECT_EQ(logic.SurplusStep, 1);
}

TEST_F(LevelLogicTest, StepsIncludeThePreLevelBonusAndLevelOneCountsDrops) {
  stand.cacheStep = 3;
  RowText t;
  t.step = 19;
  logic.SetLevelID(1, 0);
  logic.ReadLevelCB(MakeRow(t));
  // 19 from the row plus the 3 cached before the level.
  EXPECT_EQ(logic.m_Step, 22);
  logic.CutStep();
  logic.CutStep();
  EXPECT_EQ(logic.Index, 2);
  // Changing the level ID is enough to stop the count; no new row is loaded here.
  logic.SetLevelID(2, 0);
  logic.CutStep();
  EXPECT_EQ(logic.Index, 2);
}

TEST_F(LevelLogicTest, BallScaleAndScriptedValues) {
  const struct {
    const char* scale;
    float expected;
  } cases[] = {{"", 1}, {"1.2", 1.2f}, {" 0.8 ", 0.8f}, {"abc", 1}, {"0", 1}, {"-2", 1}};
  // Blanks around a number are accepted; empty, unreadable, zero and negative scales all fall back
  // to 1.
  for (const auto& c : cases) {
    RowText t;
    t.scale = c.scale;
    t.ready = "2_2_4";
    Load(t);
    EXPECT_FLOAT_EQ(logic.LevelBallScale, c.expected) << c.scale;
    // The same logic is loaded six times, so this also shows that a load replaces the scripted
    // values instead of appending to them. The repeated 2 is kept.
    EXPECT_EQ(logic.ReadyBallVlues, (std::deque<int32_t>{2, 2, 4}));
  }
}

TEST(HitScoreTest, ComboBonusMatchesExactlyExceptTheLastRow) {
  auto row = [](int32_t id, int32_t hit, int32_t score) {
    auto r = std::make_shared<TXTData::THitScore>();
    r->ID = id;
    r->DoubleHit = hit;
    r->GetScore = score;
    return Utils::Tables::RowPtr<TXTData::THitScore>(r);
  };
  HitSorceDataMgr mgr;
  mgr.OnRowsRead({row(4, 2, 20), row(5, 3, 40), row(6, 5, 100)});
  // A combo of 4 has no row of its own and scores 0 although 3 and 5 do score. From the last row
  // on, longer combos keep its bonus, so 7 scores 100 like 5.
  const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 0}, {2, 20}, {3, 40}, {4, 0}, {5, 100}, {7, 100}};
  for (auto [hit, bonus] : cases) EXPECT_EQ(mgr.GetScoreByHit(hit), bonus) << hit;
  // Without rows 1 to 3 merges, specials and leftover steps score nothing.
  EXPECT_EQ(mgr.CompoundScore, 0);
  EXPECT_EQ(mgr.StepScore, 0);
  EXPECT_TRUE(mgr.ModelReady);

  // Rows 1 to 3 carry the fixed scores. ID 1 comes twice and the first row counts, giving 10 and
  // not 99.
  mgr.OnRowsRead({row(1, 0, 10), row(2, 0, 50), row(3, 0, 30), row(1, 9, 99)});
  EXPECT_EQ(mgr.CompoundScore, 10);
  EXPECT_EQ(mgr.SpecailScore, 50);
  EXPECT_EQ(mgr.StepScore, 30);
  mgr.OnRowsRead({});
  // A combo of 3 scored 40 after the first read; a new read must not leave old bonuses behind.
  EXPECT_EQ(mgr.GetScoreByHit(3), 0);
}

}  // namespace game
