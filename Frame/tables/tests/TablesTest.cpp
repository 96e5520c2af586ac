/*
 * Checks the table reader at two levels. The ParseTest cases hand text straight to ReadTextAssset
 * and compare rows and log counts. The TableFilesTest cases write files, request them through
 * TXTReadMgr and run frames so that the asynchronous loads can finish. Callbacks capture locals by
 * reference, so a test has to run its frames before those locals go out of scope.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Frame/tables/TXTReadMgr.h"
#include "engine/core/Files.h"
#include "testkit/TestKit.h"

using namespace Utils::Tables;
using TXTData::TBalls;
using TXTData::TItems;
using TXTData::TLevelPos;

namespace {

// A scratch asset root with table files written by the test.
class TableFilesTest : public tt::test::ScratchAssetsTest {
 protected:
  // Follows the layout of TableAssetKey: the key "Tables/Items" becomes
  // DataTables/Tables/Items.txt.
  void Write(const std::string& tableKey, const std::string& text) { WriteAsset("DataTables/" + tableKey + ".txt", text); }
};

using ParseTest = tt::test::EngineTest;

}  // namespace

// A lone header and a wholly empty text both give an empty table, not a null one.
TEST_F(ParseTest, HeaderOnlyYieldsNoRows) {
  EXPECT_TRUE(ReadTextAssset<TItems>("id|Type|AssetPath|SpritePath\n", "Tables/Items")->rows.empty());
  EXPECT_TRUE(ReadTextAssset<TItems>("", "Tables/Items")->rows.empty());
}

// Row 3 fails to convert "abc", so Type keeps its default 0 with one error. Row 4 has an empty
// cell, which ParseInt turns into -1 without an error, hence a count of 1 for both rows.
TEST_F(ParseTest, BadIntCellLogsOneErrorAndLeavesZeroEmptyCellGivesMinusOne) {
  auto t = ReadTextAssset<TItems>("h\n3|abc|Balls/Ball|x\n4||Balls/Ball|y\n", "Tables/Items");
  ASSERT_EQ(t->rows.size(), 2u);
  EXPECT_EQ(t->Find(3)->Type, 0);
  EXPECT_EQ(t->Find(4)->Type, -1);
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 1);
  EXPECT_TRUE(log.Contains("报错信息: ", tt::LogLevel::Error));
  EXPECT_TRUE(log.Contains("  --》 \r\n  TItems  里的字段 ：int Type类型  对应不上值 abc", tt::LogLevel::Error));
}

// Row 2 is well formed but follows the bad ID "x1", so its absence shows that the read ends there
// and does not merely skip a line.
TEST_F(ParseTest, UnparseableIdStopsTheRead) {
  auto t = ReadTextAssset<TItems>("h\n1|0|a|b\nx1|0|a|b\n2|0|a|b\n", "Tables/Items");
  ASSERT_EQ(t->rows.size(), 1u);
  EXPECT_EQ(t->rows[0]->id, 1);
  ASSERT_EQ(log.Count(tt::LogLevel::Error), 1);
  // rfind with position 0 can match only at the start, so this checks that the message begins with
  // the table key.
  EXPECT_EQ(log.Lines()[0].text.rfind("Tables/Items:", 0), 0u);
}

TEST_F(ParseTest, DuplicateIdFirstWins) {
  auto t = ReadTextAssset<TItems>("h\n7|1|first|a\n7|2|second|b\n", "Tables/Items");
  ASSERT_EQ(t->rows.size(), 1u);
  EXPECT_EQ(t->Find(7)->AssetPath, "first");
  EXPECT_TRUE(log.Contains("表 Tables/Items第一列数据（ID）重复", tt::LogLevel::Error));
}

// The same two rows are written with LF, with CR LF plus blank lines, and with bare CR and no
// final terminator.
TEST_F(ParseTest, LineEndingsAndBlankLinesAreEquivalent) {
  auto a = ReadTextAssset<TBalls>("h\n1|2|1|1|0|1|1|1\n2|4|1.1|1|0|1|1|1\n", "Tables/Balls");
  auto b = ReadTextAssset<TBalls>("h\r\n\r\n1|2|1|1|0|1|1|1\r\n\r\n\r\n2|4|1.1|1|0|1|1|1\r\n", "Tables/Balls");
  auto c = ReadTextAssset<TBalls>("h\r1|2|1|1|0|1|1|1\r2|4|1.1|1|0|1|1|1", "Tables/Balls");
  for (auto* t : {b.get(), c.get()}) {
    ASSERT_EQ(t->rows.size(), a->rows.size());
    for (size_t i = 0; i < a->rows.size(); ++i) {
      EXPECT_EQ(t->rows[i]->Value, a->rows[i]->Value);
      EXPECT_FLOAT_EQ(t->rows[i]->Scale, a->rows[i]->Scale);
    }
  }
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

// Short rows, short vectors and bad numbers: each field takes its default with one
// error line, the row is kept, nothing is read past the row.
TEST_F(ParseTest, MalformedCellsFallBackToDefaults) {
  struct Case {
    const char* line;
    int errors;
    int infos;
  } cases[] = {
      {"5|10001|3|12002|1,2|0,0,0|x", 1, 0},      // short vector
      {"5|10001|3|12002|1,2,3|0,0,0", 1, 1},      // Relevance missing
      {"5", 6, 6},                                 // only the ID
      {"5|10001|3|12002|1,e,3|0,0,0|", 1, 0},     // bad number inside a vector
      {"5|10001|3|12002||0,0,0|", 1, 0},          // empty vector
      {"5|99999999999|3|12002|0,0,0|0,0,0|", 1, 0},  // int overflow
      {"5|10001|3|12002|1,2,3,4|0,0,0|", 0, 0},   // extra components ignored
  };
  for (auto& c : cases) {
    // Cleared per case, since the counts below are for one line alone.
    log.Clear();
    auto t = ReadTextAssset<TLevelPos>(std::string("h\n") + c.line + "\n", "MapDataTables/DLevel_1");
    SCOPED_TRACE(c.line);
    ASSERT_EQ(t->rows.size(), 1u);
    EXPECT_EQ(log.Count(tt::LogLevel::Error), c.errors);
    // A missing cell logs the whole row at info level besides its error, while a cell that is
    // present but bad logs the error only. The line "5" fills the first of seven fields, so six
    // are missing and both counts are 6.
    EXPECT_EQ(log.Count(tt::LogLevel::Info), c.infos);
  }
  auto t = ReadTextAssset<TLevelPos>("h\n5|10001|3|12002|1,2\n", "MapDataTables/DLevel_1");
  EXPECT_EQ(t->rows[0]->Pos, (tt::Vector3{0, 0, 0}));
  EXPECT_EQ(t->rows[0]->Relevance, "");
  // The dump is the table key, the row ID and the cells rejoined with "|", separated by two
  // spaces.
  EXPECT_TRUE(log.Contains("MapDataTables/DLevel_1  5  5|10001|3|12002|1,2", tt::LogLevel::Info));
}

TEST_F(ParseTest, FloatCellsRejectEmptyAndNonFinite) {
  auto t = ReadTextAssset<TBalls>("h\n1|2||1|0|nan|inf| 2.5 \n", "Tables/Balls");
  // The three errors are the empty cell, "nan" and "inf"; " 2.5 " is trimmed and converts.
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 3);
  EXPECT_FLOAT_EQ(t->rows[0]->Scale, 0);
  EXPECT_FLOAT_EQ(t->rows[0]->MissileRange, 2.5f);
}

TEST_F(TableFilesTest, FirstLoadIsLaterFrameThenCachedAnswersInTheSameCall) {
  Write("Tables/Items", "id|Type|AssetPath|SpritePath\n1|0|Balls/Ball|a\n2|0|Balls/Ball|b\n");
  int calls = 0;
  size_t n = 0;
  TXTReadMgr<TItems>::GetData("Tables/Items", [&](const std::vector<RowPtr<TItems>>& rows) {
    ++calls;
    n = rows.size();
  });
  // The request only starts the load, so the callback has not run before the first frame.
  EXPECT_EQ(calls, 0);
  RunFrames(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(n, 2u);
  RowPtr<TItems> single;
  bool answered = false;
  // No frame is run here: the cache is filled, so the callback runs inside GetSingleData.
  TXTReadMgr<TItems>::GetSingleData("Tables/Items", 2, [&](RowPtr<TItems> r) { single = r, answered = true; });
  EXPECT_TRUE(answered);
  ASSERT_TRUE(single);
  EXPECT_EQ(single->SpritePath, "b");
  answered = false;
  // An unknown ID is answered with null. The answered flag tells that apart from no answer, and
  // single still held row 2 before the call.
  TXTReadMgr<TItems>::GetSingleData("Tables/Items", 99, [&](RowPtr<TItems> r) { single = r, answered = true; });
  EXPECT_TRUE(answered);
  EXPECT_FALSE(single);
}

// The single request starts the load itself and picks its row when the table arrives. The load of
// Tables/Nope yields no asset and returns before CallBack, so only one of the two requests is
// answered.
TEST_F(TableFilesTest, SingleRequestBeforeCacheAndMissingTableNeverCallsBack) {
  Write("Tables/Items", "h\n1|0|Balls/Ball|a\n");
  int answers = 0;
  RowPtr<TItems> got;
  TXTReadMgr<TItems>::GetSingleData("Tables/Items", 1, [&](RowPtr<TItems> r) { got = r, ++answers; });
  TXTReadMgr<TItems>::GetData("Tables/Nope", [&](auto&) { ++answers; });
  RunFrames(3);
  EXPECT_EQ(answers, 1);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->AssetPath, "Balls/Ball");
  EXPECT_TRUE(log.Contains("Tables/Nope", tt::LogLevel::Error));
}

TEST_F(TableFilesTest, TwoLoadsInFlightKeepHandedOutRowsValid) {
  Write("Tables/Items", "h\n1|0|first|a\n");
  std::vector<RowPtr<TItems>> kept;
  // Copying the vector copies the shared pointers, which is what keeps these rows alive once the
  // cache is replaced.
  TXTReadMgr<TItems>::GetData("Tables/Items", [&](const std::vector<RowPtr<TItems>>& rows) { kept = rows; });
  // The second load is issued before the first completes; it reads the newer file.
  RunFrames(1);
  Write("Tables/Items", "h\n1|0|second|a\n");
  ASSERT_EQ(kept.size(), 1u);
  // Force a second in-flight load by asking a fresh cache slot's loader directly.
  auto tools = std::make_shared<TXTDataTools<TItems>>();
  // GetData would answer from the filled cache without reading the file again, so the loader is
  // driven directly and its store callback overwrites the cached table.
  tools->ReadTxtData(
      "Tables/Items", [](const std::shared_ptr<const TXTTable<TItems>>& t) { TXTReadMgr<TItems>::Instance().Cache("Tables/Items").Datas = t; },
      nullptr);
  RunFrames(1);
  EXPECT_EQ(TXTReadMgr<TItems>::Cached("Tables/Items")->Find(1)->AssetPath, "second");
  EXPECT_EQ(kept[0]->AssetPath, "first");  // still alive and unchanged
}

// Both requests find the cache empty because no frame has run between them, so each creates its
// own TXTDataTools and parses the file separately.
TEST_F(TableFilesTest, ConcurrentFirstRequestsEachGetTheirOwnLoadLastOneIsCached) {
  Write("Tables/Items", "h\n1|0|a|a\n");
  std::vector<RowPtr<TItems>> first, second;
  TXTReadMgr<TItems>::GetData("Tables/Items", [&](auto& rows) { first = rows; });
  TXTReadMgr<TItems>::GetData("Tables/Items", [&](auto& rows) { second = rows; });
  RunFrames(1);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_NE(first[0], second[0]);  // two loads, two row sets
  // Each load stores its table over the previous one, so the cache ends with the rows of the load
  // that finished last.
  EXPECT_EQ(TXTReadMgr<TItems>::Cached("Tables/Items")->rows[0], second[0]);
}
