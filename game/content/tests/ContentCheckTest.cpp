#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Frame/tables/TXTReadMgr.h"
#include "engine/core/Files.h"
#include "game/content/ContentCheck.h"
#include "testkit/TestKit.h"

namespace {
class ContentTest : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (const char* root = std::getenv("TT_ASSET_ROOT")) tt::Files::SetAssetRoot(root);
  }
};
}  // namespace

TEST_F(ContentTest, ShippedContentIsClean) {
  std::ostringstream out;
  EXPECT_EQ(RunContentCheck(out), 0) << out.str();
}

// Every row type reads its shipped table through the asynchronous path.
TEST_F(ContentTest, EveryRowTypeParsesItsContentFile) {
  using namespace Utils::Tables;
  int answered = 0;
  auto load = [&](auto tag, const char* key) {
    using T = decltype(tag);
    TXTReadMgr<T>::GetData(key, [&](const std::vector<RowPtr<T>>& rows) { answered += !rows.empty(); });
  };
  load(TXTData::TItems{}, "Tables/Items");
  load(TXTData::TSounds{}, "Tables/Sounds");
  load(TXTData::TVideos{}, "Tables/Videos");
  load(TXTData::TBalls{}, "Tables/Balls");
  load(TXTData::TLevels{}, "Tables/Levels");
  load(TXTData::TLevelPos{}, "MapDataTables/DLevel_1");
  load(TXTData::TObstacle{}, "Tables/Obstacles");
  load(TXTData::TRockData{}, "Tables/Rocks");
  load(TXTData::THitScore{}, "Tables/HitScore");
  load(TXTData::TScoreStar{}, "Tables/ScoreStar");
  load(TXTData::TSystem{}, "Tables/System");
  load(TXTData::TTreeLevelPos{}, "Tables/TreeLevelPos");
  load(TXTData::TChest{}, "Tables/Chest");
  load(TXTData::TShop{}, "Tables/Shop");
  load(TXTData::TShopIcon{}, "Tables/ShopIcon");
  load(TXTData::TCommodits{}, "Tables/Commodit");
  load(TXTData::TBuilds{}, "Tables/Builds");
  load(TXTData::TLogData{}, "Tables/LogData");
  RunFrames(1);
  EXPECT_EQ(answered, 18);
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
  auto level = TXTReadMgr<TXTData::TLevels>::Cached("Tables/Levels")->Find(1);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->Icon.empty(), false);
}

TEST_F(ContentTest, CheckerReportsBrokenContent) {
  // A scratch copy of the content with one fault of each family.
  namespace fs = std::filesystem;
  fs::path src = tt::Files::AssetRoot();
  fs::path dst = fs::temp_directory_path() / ("tt_content_" + std::to_string(::getpid()));
  fs::remove_all(dst);
  fs::copy(src, dst, fs::copy_options::recursive);
  auto append = [&](const char* rel, const char* text) { std::ofstream(dst / rel, std::ios::app) << text; };
  append("DataTables/MapDataTables/DLevel_2.txt", "90|11002|1|12015|0,0,0|0,0,0|0_2\n91|16009|1|12009|1,1,0|0,0,0|11003_0\n");
  append("DataTables/Tables/Items.txt", "77777|0|Nowhere/Missing|x\n");
  append("DataTables/Tables/Balls.txt", "99|4|abc|1|1|1|1|1\n");
  tt::Files::SetAssetRoot(dst.string());
  std::ostringstream out;
  EXPECT_GT(RunContentCheck(out), 0);
  const std::string report = out.str();
  EXPECT_NE(report.find("special ball 11002 is not in the game yet"), std::string::npos) << report;
  EXPECT_NE(report.find("ice holds special ball 11003"), std::string::npos) << report;
  EXPECT_NE(report.find("item 77777"), std::string::npos) << report;
  EXPECT_NE(report.find("TBalls  里的字段 ：float Scale"), std::string::npos) << report;
  fs::remove_all(dst);
}
