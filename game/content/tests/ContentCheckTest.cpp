/*
 * Runs the content checker over the shipped assets and over scratch copies damaged on purpose, and
 * compares its text report with the faults planted there. A damage test copies the current asset
 * root, edits tables, views, materials or sounds in the copy, then points the root at it and
 * collects the report. The copy has to be made before the root moves, since it is taken from
 * whatever root is set. One further test skips the checker and loads each table through its typed
 * reader.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Frame/tables/TXTReadMgr.h"
#include "engine/core/Files.h"
#include "game/content/ContentCheck.h"
#include "testkit/TestKit.h"

namespace fs = std::filesystem;

namespace {
class ContentTest : public tt::test::EngineTest {
 protected:
  // The base sets up first so that TT_ASSET_ROOT has the last word on the root. Without the
  // variable the root stays as the base left it.
  void SetUp() override {
    EngineTest::SetUp();
    if (const char* root = std::getenv("TT_ASSET_ROOT")) tt::Files::SetAssetRoot(root);
  }
  void TearDown() override {
    // The error_code overload of remove_all reports failure through ec instead of throwing, so one
    // copy that can't be deleted stops neither the loop nor the base teardown.
    std::error_code ec;
    for (const fs::path& p : scratch_) fs::remove_all(p, ec);
    EngineTest::TearDown();
  }
  // A scratch copy of the shipped content, removed after the test.
  fs::path Scratch(const std::string& name) {
    // The process id keeps test processes running side by side out of each other's copies; the
    // name separates the tests within one process.
    fs::path dst = fs::temp_directory_path() / ("tt_" + name + "_" + std::to_string(::getpid()));
    // A leftover directory under the same name would make the copy below throw on the first file
    // that already exists.
    fs::remove_all(dst);
    fs::copy(tt::Files::AssetRoot(), dst, fs::copy_options::recursive);
    scratch_.push_back(dst);
    return dst;
  }
  // Leaves the asset root on the given directory for the rest of the test. The checker's return
  // value is dropped because callers judge the text alone.
  static std::string Check(const fs::path& root) {
    tt::Files::SetAssetRoot(root.string());
    std::ostringstream out;
    RunContentCheck(out);
    return out.str();
  }
  static size_t Count(const std::string& report, const std::string& what) {
    size_t n = 0;
    // Each search resumes one character past the last hit, so overlapping matches count too.
    for (size_t at = report.find(what); at != std::string::npos; at = report.find(what, at + 1)) ++n;
    return n;
  }

 private:
  std::vector<fs::path> scratch_;
};
}  // namespace

TEST_F(ContentTest, ShippedContentIsClean) {
  std::ostringstream out;
  EXPECT_EQ(RunContentCheck(out), 0) << out.str();
}

// Every row type reads its shipped table through the asynchronous path.
TEST_F(ContentTest, EveryRowTypeParsesItsContentFile) {
  using namespace Utils::Tables;
  // Counts the tables that delivered at least one row: the bool adds 0 or 1 per callback. The
  // callbacks hold it by reference, so they must run before the test returns.
  int answered = 0;
  // The tag's value is unused; it only carries the row type into the generic lambda.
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
  // The callbacks need a frame to arrive, so the count is read only after this.
  RunFrames(1);
  // One for each load call above; adding a table means raising this number.
  EXPECT_EQ(answered, 18);
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
  auto level = TXTReadMgr<TXTData::TLevels>::Cached("Tables/Levels")->Find(1);
  // A fatal check, because the next line dereferences the row.
  ASSERT_TRUE(level);
  EXPECT_EQ(level->Icon.empty(), false);
}

TEST_F(ContentTest, CheckerReportsEachFaultOnceWhereverItIsUsed) {
  // One fault of each family, in a scratch copy of the content.
  const fs::path dst = Scratch("content");
  // Text lands directly behind the file's last byte, so the shipped table must end in a newline
  // for the first added row to stand alone.
  auto append = [&](const char* rel, const std::string& text) { std::ofstream(dst / rel, std::ios::app) << text; };
  // Replaces the whole file; binary mode keeps the PNG and WAV bytes unchanged on every platform.
  auto write = [&](const char* rel, const std::string& text) { std::ofstream(dst / rel, std::ios::binary) << text; };
  auto read = [&](const char* rel) {
    std::ifstream in(dst / rel, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  append("DataTables/MapDataTables/DLevel_2.txt", "90|11002|1|12015|0,0,0|0,0,0|0_2\n91|16009|1|12009|1,1,0|0,0,0|11003_0\n");
  append("DataTables/Tables/Items.txt", "77777|0|Nowhere/Missing|x\n77778|2|Obstacles/Rock|aim_nothing\n");
  // Row 99 has its eight cells but a word as the third; row 98 stops after four.
  append("DataTables/Tables/Balls.txt", "99|4|abc|1|1|1|1|1\n98|4|1|1\n");
  std::string layout = "Index|ID|HP|ObstacleType|Pos|Euler|Relevance\n";
  // 101 rows are one more than a board holds, the smallest layout that breaks the limit.
  for (int i = 1; i <= 101; ++i) layout += std::to_string(i) + "|16002|1|12002|0,0,0|0,0,0|\n";
  write("DataTables/MapDataTables/DLevel_5.txt", layout);
  // Files every level or many templates use: a number material of the wrong type,
  // a truncated view, a missing and a garbage texture, a PNG declaring an absurd
  // size, a broken atlas, WAV files with bad bodies.
  write("Materials/8.mat", R"({"shader":"Lit","color":"#F0A030","tiling":["a","b"]})");
  // The first 300 bytes end before the JSON does.
  write("Views/GameRunView.prefab", read("Views/GameRunView.prefab").substr(0, 300));
  std::string quit = read("Views/QuitView.prefab");  // a sprite its atlas does not have
  // The 20 is the length of the old name. If the view stopped naming this sprite, find would give
  // npos and replace would throw, so the test can't pass unnoticed without its fault.
  quit.replace(quit.find("Atlas_Common/btn_red"), 20, "Atlas_Common/btn_ree");
  write("Views/QuitView.prefab", quit);
  write("Materials/Board/Panel.mat", R"({"shader":"Unlit","texture":"Materials/Textures/nope.png"})");
  write("Materials/Textures/board_backdrop.png", "garbage");
  write("Materials/Textures/board_panel.png", tt::test::PngDeclaring(8192, 8192));
  std::string atlas = read("Atlas/Aims.spriteatlas");
  // Puts a bad rect in front and renames the original key to "old", which takes over the original
  // value. The file stays valid JSON, so the report concerns the rect and not the syntax.
  atlas.replace(atlas.find("\"rect\""), 6, R"("rect": ["x", 0, 1, 1], "old")");
  write("Atlas/Aims.spriteatlas", atlas);
  const std::string wav = read("Sounds/30001.wav");
  // The first half keeps the header, whose data chunk still declares the full length.
  write("Sounds/30001.wav", wav.substr(0, wav.size() / 2));
  // The explicit length is needed because the literal contains zero bytes: 4 for RIFF, 4 for the
  // size, 8 for WAVEjunk.
  write("Sounds/30002.wav", std::string("RIFF\x04\x00\x00\x00WAVEjunk", 16));
  // Teardown deletes the link itself, as remove_all does not follow symlinks.
  fs::create_symlink("/etc/passwd", dst / "DataTables/Tables/Escape.txt");
  std::string levels = read("DataTables/Tables/Levels.txt");  // level 8's hint names no sprite
  // The leading bar and the newline tie the match to a whole last cell; together with the name
  // they make 14 characters.
  levels.replace(levels.find("|level_icon_3\n"), 14, "|level_icon_9\n");
  write("DataTables/Tables/Levels.txt", levels);

  const std::string report = Check(dst);
  for (const char* expected : {
           "item 77777: no file Assets/AAAssets/Prefabs/Nowhere/Missing.prefab",
           "item 77778: no sprite Aims/aim_nothing",
           "level 8: no sprite Aims/level_icon_9 for its map hint",
           "no sprite Atlas_Common/btn_ree",
           "Tables/Balls row 99: Scale (float) input \"abc\" is not a finite decimal number",
           "Tables/Balls row 98: 4 cells, 8 needed (no Force, BombRange, StarRange, MissileRange)",
           "level 5: the layout has 101 rows, a board holds at most 100",
           "Materials/8.mat: tiling must be two numbers",
           "Views/GameRunView.prefab: malformed JSON",
           "Materials/Board/Panel.mat: no texture Materials/Textures/nope.png",
           "Materials/Textures/board_backdrop.png: not a usable PNG",
           "Materials/Textures/board_panel.png: not a usable PNG (image size 8192x8192 out of range",
           "Atlas/Aims.spriteatlas: atlas Aims sprite ball_2: bad \"rect\"",
           "Sounds/30001.wav: the data chunk is cut short",
           "Sounds/30002.wav: audio clip \"30002\": no fmt chunk",
           "DataTables/Tables/Escape.txt: a link that leads out of the asset root",
       })
    EXPECT_EQ(Count(report, expected), 1u) << expected << "\n" << report;
  // Each fault once: not again through the templates and scenes that use the
  // file, nor as a follow-up of a bad cell.
  // A layout may place special balls (row 90, a rocket).
  for (const char* echo : {"Ball_8.prefab", "Scene_", "Tables/Balls 99", "TBalls", "\n\n", "row 90"})
    EXPECT_EQ(report.find(echo), std::string::npos) << echo << "\n" << report;
}

TEST_F(ContentTest, CheckerReportsBrokenLayouts) {
  const fs::path dst = Scratch("layouts");
  auto write = [&](const char* rel, const std::string& text) { std::ofstream(dst / rel) << text; };
  const std::string head = "Index|ID|HP|ObstacleType|Pos|Euler|Relevance\n";
  // Anchors count entities from 0, not Index cells. Row 1 is entity 0 and row 2 takes 1 and 2, so
  // row 9, listed third, is entity 3 and its anchors 2_3 include itself. Reports name rows by
  // their Index cell.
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
  // Searching with the leading newline finds 3 only as the first cell of a row. With newlines at
  // 50 and 90 this takes 39 characters from 51, leaving both newlines in place.
  const std::string row3 = levels.substr(levels.find("\n3|") + 1, levels.find('\n', levels.find("\n3|") + 1) - levels.find("\n3|") - 1);
  // Two goals in each of two cells make the four targets. No row of the layout is a 16001, and its
  // single 16008 has HP 3, which counts as 4 against the 5 asked.
  std::string bad3 = "3|3|21|860|16001_1;16008_5|16002_1;16009_1|40_30_20_10|0|10001_5;10002_3|2_5;4_3|2|1|-1|level_icon_0";
  levels.replace(levels.find(row3), row3.size(), bad3);
  write("DataTables/Tables/Levels.txt", levels);
  const std::string report = Check(dst);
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
  // The goal of one 16002 can be met, so no line comparing that goal with the layout may appear.
  EXPECT_EQ(report.find("item 16002, the layout"), std::string::npos) << "a crate in ice counts: " << report;
  // Sound parts must stay silent beside the faulty ones. Level 4's chain is entity 0 and its
  // anchors 1_2 point forward to later rows, which is allowed.
  for (const char* clean : {"row 12", "ice holds item 16002", "level 4 layout"})
    EXPECT_EQ(report.find(clean), std::string::npos) << clean << "\n" << report;
}
