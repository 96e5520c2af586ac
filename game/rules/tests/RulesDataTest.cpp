/*
 * Checks that the rule tables load into their managers and that LevelLogic fetches its row through
 * them. One fixture reads the shipped tables; the other writes small tables of its own to reach
 * cases such as a missing feature or row. A first read is answered on a later frame, so the tests
 * call ReadyData or RefeshLevel, run some frames and then look at the result. The managers are
 * mostly used as singletons, as the game does.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "game/rules/HitSorceDataMgr.h"
#include "game/rules/LevelDataMgr.h"
#include "game/context/tests/StandInContext.h"
#include "game/rules/LevelLogic.h"
#include "game/rules/SystemDataMgr.h"
#include "game/rules/TScoreStarMgr.h"
#include "testkit/TestKit.h"

namespace game {

namespace {

bool AllReady() {
  return LevelDataMgr::Instance().ModelReady && HitSorceDataMgr::Instance().ModelReady &&
         TScoreStarMgr::Instance().ModelReady && SystemDataMgr::Instance().ModelReady;
}

void ReadyAll() {
  LevelDataMgr::Instance().ReadyData();
  HitSorceDataMgr::Instance().ReadyData();
  TScoreStarMgr::Instance().ReadyData();
  SystemDataMgr::Instance().ReadyData();
}

class ShippedContentTest : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Filled before a test body runs; the tests build their LevelLogic from it afterwards.
    stand.FillRest(context);
  }
  game::test::StandInContext stand;
  LevelContext context;
};

// A scratch asset root whose tables the test writes.
class TableFilesTest : public tt::test::ScratchAssetsTest {
 protected:
  // The key keeps its own folder: "Tables/Levels" is written to DataTables/Tables/Levels.txt.
  void Write(const std::string& tableKey, const std::string& text) { WriteAsset("DataTables/" + tableKey + ".txt", text); }
};

// The cells that LevelLine writes must follow this order; a new column needs a change in both.
constexpr const char* kHeader =
    "level|SceneID|step|grade|goal_1|goal_2|CommonBallWeight|SpecialBallWeight|HoleIDWeight|HoleValueWeight|"
    "RedayBall|LevelScale|Type|Icon\n";

// Fills 14 cells to match the header, with goal_2 and RedayBall left empty. The type is text so
// that a test can leave that cell empty too.
std::string LevelLine(int level, const std::string& type, const std::string& icon = "icon") {
  return std::to_string(level) + "|1|20|1000|16002_5||40_30_20_10|0_0_0_0_0|10001_5|2_5;4_3||1|" + type + "|" +
         icon + "\n";
}

}  // namespace

TEST_F(ShippedContentTest, DataManagersBecomeReadyFromTheShippedTables) {
  ReadyAll();
  EXPECT_FALSE(AllReady());  // the first load of a table answers on a later frame
  RunFrames(3);
  ASSERT_TRUE(AllReady());
  auto& levels = LevelDataMgr::Instance();
  EXPECT_GT(levels.EnergyLevel, 0);
  EXPECT_GT(levels.MissileLevel, 0);
  EXPECT_GT(levels.StarLevel, 0);
  EXPECT_GT(levels.BottleLevel, 0);
  EXPECT_GT(HitSorceDataMgr::Instance().CompoundScore, 0);
  EXPECT_GT(SystemDataMgr::Instance().FinalyBallLevel(), 0);
  // The shipped tables must also load without a single logged error, not just end up ready.
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

TEST_F(ShippedContentTest, RefeshLevelLoadsTheRowOrReportsItMissing) {
  LevelLogic logic(context);
  logic.SetLevelID(1, 0);
  int calls = 0;
  bool loaded = false;
  logic.RefeshLevel([&](bool ok) { ++calls, loaded = ok; });
  // The request has been made but no frame has run, so the callback must still be waiting.
  EXPECT_EQ(calls, 0);
  RunFrames(3);
  ASSERT_EQ(calls, 1);
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(logic.HasLevel());
  EXPECT_EQ(logic.m_TLevels->level, 1);
  EXPECT_GT(logic.m_Step, 0);
  EXPECT_FALSE(logic.m_EliminateTarget.empty());
  EXPECT_FALSE(logic.CheckWin());

  // The table is cached now: a missing level answers at once, with failure.
  logic.SetLevelID(9999, 0);
  logic.RefeshLevel([&](bool ok) { ++calls, loaded = ok; });
  // No frames were run since the second request, so the answer came from inside the call.
  EXPECT_EQ(calls, 2);
  EXPECT_FALSE(loaded);
  // The failed request also drops level 1, which was loaded before; the old row is not kept under
  // the new ID.
  EXPECT_FALSE(logic.HasLevel());
  EXPECT_TRUE(log.Contains("9999", tt::LogLevel::Error));
}

TEST_F(ShippedContentTest, OnlyTheLatestRefeshLevelIsAnswered) {
  LevelLogic logic(context);
  int first = 0, second = 0;
  logic.SetLevelID(1, 0);
  logic.RefeshLevel([&](bool) { ++first; });
  logic.SetLevelID(2, 0);
  logic.RefeshLevel([&](bool) { ++second; });
  RunFrames(3);
  // The first request is dropped without any answer, not even a failure, so a caller must not wait
  // for one after asking again.
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  EXPECT_EQ(logic.m_TLevels->level, 2);
}

TEST_F(ShippedContentTest, ALoadArrivingAfterTheLogicIsGoneIsDropped) {
  {
    // The block ends with the request still pending, which destroys the logic before its row
    // arrives.
    LevelLogic logic(context);
    logic.SetLevelID(1, 0);
    logic.RefeshLevel([](bool) { ADD_FAILURE() << "answered a destroyed logic"; });
  }
  // Lets the row arrive now; the callback reports a failure if it is called.
  RunFrames(3);
}

TEST_F(TableFilesTest, FeatureLevelsAreTheFirstOfEachType) {
  // Types 2, 3, 4 and 5 mark the energy, missile, star and bottle levels. Type 2 stands at levels
  // 3 and 5, and the lower one counts; type 4 comes after type 5, so the order of the types is
  // free.
  Write("Tables/Levels", std::string(kHeader) + LevelLine(1, "1") + LevelLine(2, "") + LevelLine(3, "2", "e") +
                             LevelLine(4, "3") + LevelLine(5, "2") + LevelLine(6, "5") + LevelLine(7, "4"));
  auto& mgr = LevelDataMgr::Instance();
  mgr.ReadyData();
  RunFrames(2);
  ASSERT_TRUE(mgr.ModelReady);
  EXPECT_EQ(mgr.EnergyLevel, 3);
  EXPECT_EQ(mgr.MissileLevel, 4);
  EXPECT_EQ(mgr.StarLevel, 7);
  EXPECT_EQ(mgr.BottleLevel, 6);

  int32_t type = 0;
  std::string sprite;
  EXPECT_TRUE(mgr.NeedShow(3, type, sprite));
  EXPECT_EQ(type, 2);
  EXPECT_EQ(sprite, "e");
  EXPECT_FALSE(mgr.NeedShow(2, type, sprite));  // an empty Type cell is -1
  EXPECT_EQ(type, -1);
  log.Clear();
  // There is no row for level 40, which is an error, unlike a level that just has no feature.
  EXPECT_FALSE(mgr.NeedShow(40, type, sprite));
  EXPECT_TRUE(log.Contains("  Level  Out Limit  ", tt::LogLevel::Error));
}

TEST_F(TableFilesTest, AMissingFeatureKeepsTheLevelDataNotReady) {
  const struct {
    const char* types[3];
    const char* error;
  } cases[] = {
      {{"3", "4", "5"}, "No Energy Level In Levels.xlsx"},
      {{"2", "4", "5"}, "No Missile Level In Levels.xlsx"},
      {{"2", "3", "5"}, "No Star  Level In Levels.xlsx"},
      {{"2", "3", "4"}, "No Bottole Level In Levels.xlsx"},
      {{"1", "", "4"}, "No Energy Level In Levels.xlsx"},  // the first missing one is named
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // A fresh manager for each case, so a feature level found in one case cannot help the next.
    LevelDataMgr mgr;
    auto row = [](int level, const char* type) {
      auto r = std::make_shared<TXTData::TLevels>();
      r->level = level;
      // Mirrors how the table reader gives an empty Type cell, since these rows bypass it.
      r->Type = *type ? std::stoi(type) : -1;
      return Utils::Tables::RowPtr<TXTData::TLevels>(r);
    };
    log.Clear();
    mgr.OnLevelsRead({row(1, c.types[0]), row(2, c.types[1]), row(3, c.types[2])});
    EXPECT_FALSE(mgr.ModelReady);
    // Exactly one, even for the last case, which lacks types 2, 3 and 5.
    EXPECT_EQ(log.Count(tt::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains(c.error, tt::LogLevel::Error));
  }
}

TEST_F(TableFilesTest, SingleRowTablesWithoutRowOneStayNotReady) {
  // Has a valid row, but with ID 2; the managers ask for ID 1 and do not settle for another.
  Write("Tables/ScoreStar", "ID|OneStar|TwoStar|ThreeStar\n2|0.3|0.6|1\n");
  Write("Tables/System", "ID|NoReady|FinalyBallLevel\n1|3|20\n");
  TScoreStarMgr::Instance().ReadyData();
  SystemDataMgr::Instance().ReadyData();
  RunFrames(2);
  EXPECT_FALSE(TScoreStarMgr::Instance().ModelReady);
  EXPECT_TRUE(log.Contains("Tables/ScoreStar has no row 1", tt::LogLevel::Error));
  // The two managers are independent: one without its row does not hold back the other.
  ASSERT_TRUE(SystemDataMgr::Instance().ModelReady);
  EXPECT_EQ(SystemDataMgr::Instance().NoReady(), 3);
  EXPECT_EQ(SystemDataMgr::Instance().FinalyBallLevel(), 20);
}

}  // namespace game
