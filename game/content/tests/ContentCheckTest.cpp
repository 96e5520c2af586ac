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
  append("DataTables/Tables/Items.txt", "77778|2|Obstacles/Rock|aim_nothing\n");
  {
    // A view naming a sprite its atlas does not have.
    std::ifstream in(dst / "Views/QuitView.prefab");
    std::string view((std::istreambuf_iterator<char>(in)), {});
    view.replace(view.find("Atlas_Common/btn_red"), 20, "Atlas_Common/btn_ree");
    std::ofstream(dst / "Views/QuitView.prefab") << view;
  }
  tt::Files::SetAssetRoot(dst.string());
  std::ostringstream out;
  EXPECT_GT(RunContentCheck(out), 0);
  const std::string report = out.str();
  EXPECT_NE(report.find("special ball 11002 is not in the game yet"), std::string::npos) << report;
  EXPECT_NE(report.find("ice holds special ball 11003"), std::string::npos) << report;
  EXPECT_NE(report.find("item 77777"), std::string::npos) << report;
  EXPECT_NE(report.find("item 77778: no sprite Aims/aim_nothing"), std::string::npos) << report;
  EXPECT_NE(report.find("no sprite Atlas_Common/btn_ree"), std::string::npos) << report;
  EXPECT_NE(report.find("TBalls  里的字段 ：float Scale"), std::string::npos) << report;
  fs::remove_all(dst);
}

TEST_F(ContentTest, CheckerReportsBrokenLayouts) {
  namespace fs = std::filesystem;
  fs::path src = tt::Files::AssetRoot();
  fs::path dst = fs::temp_directory_path() / ("tt_layouts_" + std::to_string(::getpid()));
  fs::remove_all(dst);
  fs::copy(src, dst, fs::copy_options::recursive);
  auto write = [&](const char* rel, const std::string& text) { std::ofstream(dst / rel) << text; };
  const std::string head = "Index|ID|HP|ObstacleType|Pos|Euler|Relevance\n";
  write("DataTables/MapDataTables/DLevel_3.txt",
        head + "1|16002|1|12002|0,0,0|0,0,0|\n"
               "2|16009|1|12009|1,0,0|0,0,0|16002_1\n"  // content listed first: entities 1 and 2
               "9|16007|1|12007|0,2,0|0,0,0|2_3;16016_0,2,0_0,0,0\n"  // entity 3: itself
               "3|16007|1|12007|0,1,0|0,0,0|0_20;16016_0,1,0_0,0,0\n"
               "4|16007|1|12007|0,1,0|0,0,0|0_1\n"
               "5|16005|1|12005|2,0,0|0,0,0|16\n"
               "6|16004|2|12004|-2,0,0|0,0,0|16015_0,0\n"
               "7|16009|1|12009|3,0,0|0,0,0|17777_1\n"
               "8|16008|3|12008|-3,0,0|0,0,0|\n"
               "10|16009|1|12009|-1,2,0|0,0,0|16003_8\n"   // a bucket level 3 does not count
               "11|16009|1|12009|-1,3,0|0,0,0|13000_8\n"   // a prop: neither ball nor obstacle
               "12|16009|1|12009|-2,3,0|0,0,0|16012_8\n");  // a bomb: fine without a goal
  // Level 4: a chain listed before the entities it holds.
  write("DataTables/MapDataTables/DLevel_4.txt",
        head + "1|16007|1|12007|0,1,0|0,0,0|1_2;16016_0,1,0_0,0,0\n"
               "2|16002|1|12002|-1,0,0|0,0,0|\n"
               "3|16001|1|12001|1,0,0|0,0,0|\n");
  // Level 3: an uncountable target, a rock target beyond what the rock can yield,
  // four targets in all.
  auto levels = [&] {
    std::ifstream in(dst / "DataTables/Tables/Levels.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }();
  const std::string row3 = levels.substr(levels.find("\n3|") + 1, levels.find('\n', levels.find("\n3|") + 1) - levels.find("\n3|") - 1);
  std::string bad3 = "3|3|21|860|16001_1;16008_5|16002_1;16009_1|40_30_20_10|0|10001_5;10002_3|2_5;4_3|2|1|-1|level_icon_0";
  levels.replace(levels.find(row3), row3.size(), bad3);
  write("DataTables/Tables/Levels.txt", levels);
  tt::Files::SetAssetRoot(dst.string());
  std::ostringstream out;
  EXPECT_GT(RunContentCheck(out), 0);
  const std::string report = out.str();
  for (const char* expected :
       {"level 3 layout row 3: anchor 20 is outside the entity list (15 entities)",
        "level 3 layout row 9: anchor 3 cannot hold a chain", "level 3 layout row 4: iron chain",
        "level 3 layout row 5: lock needs a ball number", "level 3 layout row 6: malformed flowerpot part",
        "level 3 layout row 7 ice content: item 17777", "level 3: goal asks 1 of item 16001, the layout can count 0",
        "level 3: goal asks 5 of item 16008, the layout can count 4", "level 3: 4 targets, at most 3",
        "level 3: SpecialBallWeight needs at least two entries",
        "level 3 layout row 2: ice content 16002 has no size (value 1 is no ball of Tables/Balls)",
        "level 3 layout row 10: ice holds item 16003, which level 3 does not count as a target",
        "level 3 layout row 11: ice holds item 13000, neither a ball nor an obstacle"})
    EXPECT_NE(report.find(expected), std::string::npos) << expected << "\n" << report;
  EXPECT_EQ(report.find("item 16002, the layout"), std::string::npos) << "a crate in ice counts: " << report;
  for (const char* clean : {"row 12", "ice holds item 16002", "level 4 layout"})
    EXPECT_EQ(report.find(clean), std::string::npos) << clean << "\n" << report;
  fs::remove_all(dst);
}
