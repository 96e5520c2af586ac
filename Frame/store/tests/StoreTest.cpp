/*
 * Exercises the stores and the save sequences through their singletons, checking the exact JSON
 * text, tolerant reading, change flags, write order and the limits of the counters. StoreTest
 * fixes the clock so that stamps and ids can be computed, and looks at stored text and log lines
 * to see what was written. Tests of a restart call ProcessState::Reset and reopen the same
 * preference directory, so what they see can only come from the files. Apart from SetTimestamp and
 * SetPiggyBankNum, the setters used here only change memory, so stored text is checked after a
 * write.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "Frame/app/TimestampExt.h"
#include "Frame/messages/MessageCtrl.h"
#include "Frame/messages/MessageIds.h"
#include "Frame/store/JBuildDataMgr.h"
#include "Frame/store/JLevelDataMgr.h"
#include "Frame/store/JLogDataMgr.h"
#include "Frame/store/JPropsDataMgr.h"
#include "Frame/store/JSoundsDataMgr.h"
#include "Frame/store/JTimeDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "Frame/store/SaveAll.h"
#include "engine/core/Random.h"
#include "engine/prefs/Prefs.h"
#include "testkit/TestKit.h"

namespace {

// The 456 ms matter: ids are built from milliseconds, while the time store must drop them and hold
// 1700000000.
constexpr int64_t kNowMs = 1700000000456;  // 2023-11-14 22:13:20.456 UTC

// Pins the clock before a test touches a store; log comes from the base and collects the lines the
// tests inspect.
class StoreTest : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TimestampExt::SetClockOverride([] { return kNowMs; });
  }
  // The placeholder tells an absent key from one that holds an empty text.
  static std::string Stored(const std::string& key) { return tt::Prefs::GetString(key, "<absent>"); }
  JUserDataMgr& user() { return JUserDataMgr::Instance(); }
  // A new player's id: the fixed clock's milliseconds * 1000 plus 0..9998.
  static bool IsNewUserID(const std::string& id) {
    // For kNowMs the accepted ids run from 1700000000456000 to 1700000000465998. stoll throws on
    // text that is not a number, which fails the test too.
    const int64_t extra = std::stoll(id) - kNowMs * 1000;
    return extra >= 0 && extra <= 9998;
  }
  // The next draw of the game's random stream from `seed`, the stream left reseeded.
  static int32_t NextDraw(uint64_t seed) {
    // Seeds before and after the draw, so the caller's next Range gives the same number unless
    // something drew from the stream in between.
    tt::Random::InitState(seed);
    const int32_t next = tt::Random::Range(0, 1 << 30);
    tt::Random::InitState(seed);
    return next;
  }
  // Write lines ("Path :<key>Str:...") seen since the last Clear, by key.
  std::vector<std::string> WrittenKeys() const {
    std::vector<std::string> keys;
    for (const auto& line : log.Lines()) {
      if (line.text.rfind("Path :", 0) != 0) continue;
      size_t str = line.text.find("Str:");
      // The key lies between the 6 characters of "Path :" and "Str:". For the props store's empty
      // key the two touch, and substr gives an empty string.
      keys.push_back(line.text.substr(6, str - 6));
    }
    return keys;
  }
};

// Counts RefeshGold messages, so a test can tell a refused spend, which posts nothing, from a
// successful one.
struct GoldListener : IEventLister {
  int refreshes = 0;
  std::vector<uint16_t> msgIds() const override { return {static_cast<uint16_t>(RefeshMes::RefeshGold)}; }
  void ProcessEvent(const MessageBody&) override { ++refreshes; }
};

// ---- save format -------------------------------------------------------------------

TEST_F(StoreTest, DefaultRecordsHaveTheSaveFormat) {
  // The raw strings pin field names and their order. Renaming or moving an entry in a Fields list
  // changes the stored text and breaks this test; a renamed field would also no longer be found in
  // existing saves.
  EXPECT_EQ(JsonDataTool<JLevelData>::ToJson({}), R"({"HasSet":0,"Levels":[]})");
  EXPECT_EQ(JsonDataTool<JBuildData>::ToJson({}),
            R"({"FirstTypeIndex":0,"SecondTypeIndex":0,"CurrentID":0,"Done":1,"m_BuildData":[{"ID":14900,"I":-1,"J":-1}]})");
  EXPECT_EQ(JsonDataTool<JTimeData>::ToJson({}), R"({"Timestamp":0})");
  EXPECT_EQ(JsonDataTool<JSoundsData>::ToJson({}), R"({"Audio":1,"Music":1})");
  EXPECT_EQ(JsonDataTool<JPropsData>::ToJson({}), R"({"Props":[]})");
  EXPECT_EQ(JsonDataTool<JLogData>::ToJson({}), R"({"LastLevel":0,"LastStep":0,"Guide":0})");

  // The id comes from the manager (a new player's record gets one there).
  EXPECT_EQ(JsonDataTool<JUserData>::ToJson({}),
            R"({"UserID":"","FirstLogin":1,"Level":1,"Gold":100,"Power":5,"Treasure":0,"PiggyBankNum":0,"RewardNum":4,"Props":[]})");
}

TEST_F(StoreTest, FilledRecordsKeepFieldOrderInListsAnd64BitStamps) {
  JUserData u;
  u.UserID = "42";
  u.Props = {{13000, 2}, {11001, 7}};
  EXPECT_EQ(JsonDataTool<JUserData>::ToJson(u),
            R"({"UserID":"42","FirstLogin":1,"Level":1,"Gold":100,"Power":5,"Treasure":0,"PiggyBankNum":0,)"
            R"("RewardNum":4,"Props":[{"ID":13000,"Count":2},{"ID":11001,"Count":7}]})");
  JLevelData l;
  l.Levels = {{1, 3}, {2, 1}};
  EXPECT_EQ(JsonDataTool<JLevelData>::ToJson(l), R"({"HasSet":0,"Levels":[{"Level":1,"Star":3},{"Level":2,"Star":1}]})");
  // Above INT32_MAX (2147483647), so a 32-bit field would lose it.
  JTimeData t{4102444800LL};
  EXPECT_EQ(JsonDataTool<JTimeData>::ToJson(t), R"({"Timestamp":4102444800})");
  JPropsData p{{13000, 11002}};
  EXPECT_EQ(JsonDataTool<JPropsData>::ToJson(p), R"({"Props":[13000,11002]})");
}

TEST_F(StoreTest, ClearDataWritesTheDefaultRecordUnderEachKey) {
  struct Case {
    void (*clear)();
    const char* key;
    const char* text;
  };
  const Case cases[] = {
      {[] { JLevelDataMgr::Instance().ClearData(); }, "json/levelData", R"({"HasSet":0,"Levels":[]})"},
      {[] { JBuildDataMgr::Instance().ClearData(); }, "BuildData",
       R"({"FirstTypeIndex":0,"SecondTypeIndex":0,"CurrentID":0,"Done":1,"m_BuildData":[{"ID":14900,"I":-1,"J":-1}]})"},
      {[] { JTimeDataMgr::Instance().ClearData(); }, "TimeData", R"({"Timestamp":0})"},
      {[] { JSoundsDataMgr::Instance().ClearData(); }, "SoundsData", R"({"Audio":1,"Music":1})"},
      {[] { JPropsDataMgr::Instance().ClearData(); }, "", R"({"Props":[]})"},
      {[] { JLogDataMgr::Instance().ClearData(); }, "logData.json", R"({"LastLevel":0,"LastStep":0,"Guide":0})"},
  };
  // No setter runs before these calls, so ClearData has to write even an unchanged record.
  for (const Case& c : cases) {
    c.clear();
    EXPECT_EQ(Stored(c.key), c.text) << c.key;
  }
  // A store with an added building goes back to the one default entry, and the flag is clear
  // because ClearData has already written.
  JBuildDataMgr::Instance().AddABuild(14001, 1, 2);
  JBuildDataMgr::Instance().ClearData();
  EXPECT_EQ(JBuildDataMgr::Instance().GetAllBuild().size(), 1u);
  EXPECT_FALSE(JBuildDataMgr::Instance().dataChange);
}

// ---- reading -----------------------------------------------------------------------

TEST_F(StoreTest, FirstLaunchGivesDefaultsAndWritesNothing) {
  // Taken before the first user() access, which creates the id; Range must still return this
  // number afterwards.
  const int32_t next = NextDraw(5);
  EXPECT_TRUE(IsNewUserID(user().GetUserID())) << user().GetUserID();
  EXPECT_EQ(tt::Random::Range(0, 1 << 30), next) << "the id does not draw from the game's random stream";
  EXPECT_TRUE(user().ISFirstLogin());
  EXPECT_EQ(user().GetLevel(), 1);
  EXPECT_EQ(user().GetGoldCount(), 100);
  EXPECT_EQ(user().GetPowerCount(), 5);
  EXPECT_EQ(user().GetTreasureCount(), 0);
  EXPECT_EQ(user().GetPiggyBankNum(), 0);
  EXPECT_EQ(user().GetRewardNum(), 4);
  EXPECT_TRUE(user().Data().Props.empty());
  EXPECT_FALSE(JLevelDataMgr::Instance().HasSet());
  EXPECT_TRUE(JLevelDataMgr::Instance().Data().Levels.empty());
  EXPECT_TRUE(JBuildDataMgr::Instance().ISDone());
  EXPECT_EQ(JBuildDataMgr::Instance().GetAllBuild()[0].ID, 14900);
  EXPECT_EQ(JTimeDataMgr::Instance().GetTimestamp(), 0);
  EXPECT_TRUE(JSoundsDataMgr::Instance().GetAudioSwitch());
  EXPECT_TRUE(JSoundsDataMgr::Instance().GetMusicSwitch());
  EXPECT_FALSE(JPropsDataMgr::Instance().HasProp(13000));
  EXPECT_EQ(JLogDataMgr::Instance().GetLastLevel(), 0);

  EXPECT_TRUE(log.Contains("Path :json/userData.jsonStr:", tt::LogLevel::Info));
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
  // The stores have all been read by now, so a read that stored its defaults would show up here;
  // "" is the props store's key.
  for (const char* key : {"json/userData.json", "json/levelData", "BuildData", "TimeData", "SoundsData", "", "logData.json"})
    EXPECT_FALSE(tt::Prefs::HasKey(key)) << key;

  // Writing an unchanged store writes nothing; a new player's record is changed
  // (its id is new), so the first write keeps it.
  JLevelDataMgr::Instance().WriteData();
  // The line reports the change flag; False means that the write was skipped.
  EXPECT_TRUE(log.Contains(" 吊起 写数据 False"));
  EXPECT_FALSE(tt::Prefs::HasKey("json/levelData"));
  user().WriteData();
  EXPECT_NE(Stored("json/userData.json").find(user().GetUserID()), std::string::npos);
}

TEST_F(StoreTest, TwoLaunchesBeforeAnyWinReportOnePlayer) {
  auto dir = std::filesystem::temp_directory_path() / ("tt_store_id_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(tt::Prefs::Open(dir.string()));
  const std::string id = user().GetUserID();
  SaveAll::OnPause();  // nothing but the new record to write

  // Stands for the end of the first process: the managers forget their records, and the next read
  // has to come from the directory.
  tt::ProcessState::Reset();
  // The clock moves on 60 s, so a newly made id would be about 60000000 higher, far beyond the
  // random 0..9998, and could not pass for the old one.
  TimestampExt::SetClockOverride([] { return kNowMs + 60'000; });
  ASSERT_TRUE(tt::Prefs::Open(dir.string()));
  const int32_t next = NextDraw(9);
  EXPECT_EQ(user().GetUserID(), id);
  EXPECT_FALSE(user().dataChange);
  EXPECT_EQ(tt::Random::Range(0, 1 << 30), next) << "reading a stored record draws nothing";
  tt::Prefs::Close();
  std::filesystem::remove_all(dir);
}

TEST_F(StoreTest, ARecordIsReadOnceAndKeptInMemory) {
  tt::Prefs::SetString("SoundsData", R"({"Audio":0,"Music":1})");
  EXPECT_FALSE(JSoundsDataMgr::Instance().GetAudioSwitch());
  // Changes the text behind the manager after its first read; the getters below must still answer
  // from memory.
  tt::Prefs::SetString("SoundsData", R"({"Audio":1,"Music":0})");
  EXPECT_FALSE(JSoundsDataMgr::Instance().GetAudioSwitch());
  EXPECT_TRUE(JSoundsDataMgr::Instance().GetMusicSwitch());
}

TEST_F(StoreTest, ReadingIsTolerantFieldByField) {
  struct Case {
    const char* text;
    int32_t gold, level;
    size_t props;
    const char* userId;
  };
  // Missing fields and fields of the wrong type keep defaults, unknown keys are
  // ignored, integers outside 32 bits saturate, bad list elements are dropped.
  const Case cases[] = {
      {R"({"Gold":250})", 250, 1, 0, nullptr},
      {R"({"Gold":"250","Level":7})", 100, 7, 0, nullptr},
      {R"({"Gold":12.5,"Level":null})", 100, 1, 0, nullptr},
      {R"({"Nope":1,"Level":3,"Gold":5})", 5, 3, 0, nullptr},
      {R"({"Gold":99999999999})", INT32_MAX, 1, 0, nullptr},
      {R"({"Gold":-99999999999})", INT32_MIN, 1, 0, nullptr},
      {R"({"Gold":18446744073709551615})", INT32_MAX, 1, 0, nullptr},
      {R"({"Props":{"ID":1}})", 100, 1, 0, nullptr},
      {R"({"Props":[{"ID":1,"Count":2},3,"x",{"ID":4}]})", 100, 1, 2, nullptr},
      {R"({"UserID":"u-1","Level":2})", 100, 2, 0, "u-1"},
      {R"({"UserID":17})", 100, 1, 0, nullptr},
      {R"({})", 100, 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    JUserData d;
    // FromJson starts from a copy of d, so the preset id shows whether the text left the field
    // alone.
    d.UserID = "default";
    std::string error;
    // This is the codec alone, without the manager's clamping, so Gold may come out as INT32_MIN.
    // 18446744073709551615 is parsed as unsigned and saturates at INT32_MAX instead of turning
    // negative.
    ASSERT_TRUE(JsonDataTool<JUserData>::FromJson(c.text, d, error)) << c.text << ": " << error;
    EXPECT_EQ(d.Gold, c.gold) << c.text;
    EXPECT_EQ(d.Level, c.level) << c.text;
    EXPECT_EQ(d.Props.size(), c.props) << c.text;
    EXPECT_EQ(d.UserID, c.userId ? c.userId : "default") << c.text;
    EXPECT_EQ(d.Power, 5) << c.text;
  }
  JUserData d;
  std::string error;
  // The second element has no Count; it is kept, with the 0 of a fresh PropData.
  JsonDataTool<JUserData>::FromJson(R"({"Props":[{"ID":1,"Count":2},{"ID":4}]})", d, error);
  EXPECT_EQ(d.Props[1].ID, 4);
  EXPECT_EQ(d.Props[1].Count, 0);

  JTimeData t;
  JsonDataTool<JTimeData>::FromJson(R"({"Timestamp":4102444800})", t, error);
  EXPECT_EQ(t.Timestamp, 4102444800LL);
  JPropsData p;
  // "2" is a string and 3.5 a float, neither an integer to the decoder, so both elements are
  // dropped.
  JsonDataTool<JPropsData>::FromJson(R"({"Props":[1,"2",3.5,4]})", p, error);
  EXPECT_EQ(p.Props, (std::vector<int32_t>{1, 4}));
}

TEST_F(StoreTest, StoredValuesAreReadWithinWhatTheGameCanReach) {
  struct Case {
    const char* text;
    int32_t level, gold, power, treasure, piggy, reward, propCount;
  };
  // Level 1000000 is read as 201, which is kStoredLevelMax, levels 0 and -7 as 1, and 5000 in the
  // piggy bank as 1000. Power 12 stays 12: reading gives hearts a floor of 0 but does not apply
  // kPowerFull.
  const Case cases[] = {
      {R"({"Level":1000000})", 201, 100, 5, 0, 0, 4, 0},
      {R"({"Level":2147483647,"Gold":-1,"Power":-3})", 201, 0, 0, 0, 0, 4, 0},
      {R"({"Level":201,"Gold":2147483647})", 201, INT32_MAX, 5, 0, 0, 4, 0},
      {R"({"Level":0,"Treasure":-2147483648,"PiggyBankNum":5000,"RewardNum":-1})", 1, 100, 5, 0, 1000, 0, 0},
      {R"({"Level":-7,"PiggyBankNum":-1,"Props":[{"ID":13000,"Count":-9}]})", 1, 100, 5, 0, 0, 4, 0},
      {R"({"Level":57,"Power":12,"Props":[{"ID":13000,"Count":3}]})", 57, 100, 12, 0, 0, 4, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each row needs a fresh manager, because a record is clamped only on its first read; the text
    // is set after the reset and before the first access.
    tt::ProcessState::Reset();
    tt::Prefs::SetString(JUserDataMgr::kPath, c.text);
    EXPECT_EQ(user().GetLevel(), c.level);
    EXPECT_EQ(user().GetGoldCount(), c.gold);
    EXPECT_EQ(user().GetPowerCount(), c.power);
    EXPECT_EQ(user().GetTreasureCount(), c.treasure);
    EXPECT_EQ(user().GetPiggyBankNum(), c.piggy);
    EXPECT_EQ(user().GetRewardNum(), c.reward);
    EXPECT_EQ(user().GetPropCount(13000), c.propCount);
  }
  // Only the read is clamped: what the game does afterwards follows its own rules.
  user().SetPowerCount(-1);
  EXPECT_EQ(user().GetPowerCount(), -1);
}

TEST_F(StoreTest, AStoredStarOutOfRangeCreditsNoAbsurdTreasure) {
  tt::Prefs::SetString(JLevelDataMgr::kPath, R"({"HasSet":1,"Levels":[{"Level":3,"Star":-2147483648},{"Level":4,"Star":99}]})");
  // With the player at level 6, levels 3 and 4 count as passed, so GetStarByLevel shows their
  // stars: the huge negative one as 0 and 99 as 3.
  tt::Prefs::SetString(JUserDataMgr::kPath, R"({"Level":6,"Treasure":5})");
  auto& levels = JLevelDataMgr::Instance();
  EXPECT_EQ(levels.GetStarByLevel(3), 0);
  EXPECT_EQ(levels.GetStarByLevel(4), 3);
  EXPECT_TRUE(log.Contains("level 3 Star -2147483648 is out of range, read as 0", tt::LogLevel::Warning));
  levels.SetOrAddLevel(3, 3);
  levels.SetOrAddLevel(4, 3);
  // 5 stars to begin with, plus 3 - 0 for level 3 and 3 - 3 for level 4, make 8. Both differences
  // start from the clamped stars, not the stored ones.
  EXPECT_EQ(user().GetTreasureCount(), 8);
}

TEST_F(StoreTest, GrantingPassedLevelsIsLinearKeepsBetterRecordsAndStopsWhenAsked) {
  auto& levels = JLevelDataMgr::Instance();
  user().SetLevel(6);
  levels.SetOrAddLevel(2, 1);
  levels.SetOrAddLevel(3, 3);
  // SetOrAddLevel has credited 1 + 3 stars by now; clearing them leaves the sum below to
  // GrantPassedLevels alone.
  user().ResetTreasureCount();
  ASSERT_TRUE(levels.GrantPassedLevels(6, nullptr));
  ASSERT_EQ(levels.Data().Levels.size(), 5u);
  for (int32_t level = 1; level <= 5; ++level) EXPECT_EQ(levels.GetStarByLevel(level), 3) << level;
  // By level: 1 is new, 2 rises from 1 star to 3, 3 is already full, 4 and 5 are new; 11 in all.
  EXPECT_EQ(user().GetTreasureCount(), 3 + 2 + 0 + 3 + 3);
  // Again: nothing left to credit.
  ASSERT_TRUE(levels.GrantPassedLevels(6, nullptr));
  EXPECT_EQ(user().GetTreasureCount(), 11);

  // A walk that searched the records per level would not finish a million levels;
  // a stop ends it part-way.
  int asked = 0;
  // The callback returns false 500000 times and true on call 500001. Asked once before each level,
  // it lets exactly 500000 levels be recorded.
  EXPECT_FALSE(levels.GrantPassedLevels(1000000, [&] { return ++asked > 500000; }));
  EXPECT_EQ(levels.Data().Levels.size(), 500000u);
}

TEST_F(StoreTest, LargeRecordsAreLoggedAsTheirBeginningAndTheirSize) {
  // A record of a few kilobytes, its text cut inside a two-byte character.
  std::string id(1000, 'u');
  // The text opens with the 11 bytes {"UserID":" and 1000 letters, so the two-byte characters
  // start at offset 1011 and byte 1024 is the second half of one. Logged therefore steps back and
  // cuts at 1023.
  for (int i = 0; i < 300; ++i) id += "\xC3\xA9";  // é
  user().Data().UserID = id;
  for (int32_t prop = 0; prop < 300; ++prop) user().AddProp(prop, 1);
  const std::string stored = JsonDataTool<JUserData>::ToJson(user().Data());
  log.Clear();
  user().WriteData();
  ASSERT_EQ(Stored(JUserDataMgr::kPath), stored);
  const std::string* line = nullptr;
  for (const auto& l : log.Lines())
    if (l.text.rfind("Path :json/userData.jsonStr:", 0) == 0) line = &l.text;
  ASSERT_TRUE(line);
  EXPECT_LE(line->size(), 1100u);
  EXPECT_NE(line->find("... (" + std::to_string(stored.size()) + " bytes)"), std::string::npos) << *line;
  EXPECT_EQ(line->find("\xC3..."), std::string::npos) << "no half character before the cut";
  // Small records are logged whole.
  log.Clear();
  JSoundsDataMgr::Instance().SetAudioSwitch(false);
  JSoundsDataMgr::Instance().WriteData();
  EXPECT_TRUE(log.Contains(R"(Path :SoundsDataStr:{"Audio":0,"Music":1})"));
}

TEST_F(StoreTest, UnparseableTextFallsBackAndIsKeptForRecovery) {
  // Cut off inside the object, so the parser throws and even the complete UserID and Level fields
  // are not used.
  const std::string bad = R"({"UserID":"7","Level":57,"Gold":)";
  tt::Prefs::SetString("json/userData.json", bad);
  EXPECT_EQ(user().GetLevel(), 1);
  EXPECT_EQ(user().GetGoldCount(), 100);
  EXPECT_TRUE(log.Contains(" 错误的字符串解析 :\n" + bad, tt::LogLevel::Error));
  EXPECT_TRUE(log.Contains("parse error"));  // the exception text comes first
  EXPECT_EQ(Stored("json/userData.json.bad"), bad);
  // The bad text stays under its key until the next write replaces it.
  EXPECT_EQ(Stored("json/userData.json"), bad);
  user().AddGoldCount(1);
  user().WriteData();
  EXPECT_NE(Stored("json/userData.json"), bad);
  EXPECT_EQ(Stored("json/userData.json.bad"), bad);
}

TEST_F(StoreTest, AnEarlierRecoveryCopyIsNotReplaced) {
  // ReadJson makes its copy only if the .bad key is absent, so the text already there wins over
  // the newer "[1,2]".
  tt::Prefs::SetString("json/levelData.bad", "first damage");
  tt::Prefs::SetString("json/levelData", "[1,2]");  // JSON, but not a record
  EXPECT_FALSE(JLevelDataMgr::Instance().HasSet());
  EXPECT_TRUE(log.Contains(" 错误的字符串解析 :\n[1,2]", tt::LogLevel::Error));
  EXPECT_EQ(Stored("json/levelData.bad"), "first damage");

  // The props store lives under the empty key; its copy under ".bad".
  tt::Prefs::SetString("", "not json");
  EXPECT_FALSE(JPropsDataMgr::Instance().HasProp(1));
  EXPECT_EQ(Stored(".bad"), "not json");
}

TEST_F(StoreTest, ProgressSurvivesARestartThroughTheFile) {
  auto dir = std::filesystem::temp_directory_path() / ("tt_store_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(tt::Prefs::Open(dir.string()));
  user().SetLevel(12);
  user().AddProp(13000, 2);
  // Recording level 11 with 2 stars also credits the 2 in Treasure checked after the restart; its
  // stars show because the player stands at level 12.
  JLevelDataMgr::Instance().SetOrAddLevel(11, 2);
  JBuildDataMgr::Instance().AddABuild(14001, 2, -3);
  JSoundsDataMgr::Instance().SetMusicSwitch(false);
  SaveAll::OnPause();
  std::string id = user().GetUserID();

  tt::ProcessState::Reset();
  TimestampExt::SetClockOverride([] { return kNowMs + 60'000; });
  ASSERT_TRUE(tt::Prefs::Open(dir.string()));
  EXPECT_EQ(user().GetUserID(), id);
  EXPECT_EQ(user().GetLevel(), 12);
  EXPECT_EQ(user().GetTreasureCount(), 2);
  EXPECT_EQ(user().GetPropCount(13000), 2);
  EXPECT_TRUE(JPropsDataMgr::Instance().HasProp(13000));
  EXPECT_EQ(JLevelDataMgr::Instance().GetStarByLevel(11), 2);
  EXPECT_EQ(JBuildDataMgr::Instance().GetAllBuild().back().J, -3);
  EXPECT_FALSE(JSoundsDataMgr::Instance().GetMusicSwitch());
  EXPECT_EQ(JTimeDataMgr::Instance().GetTimestamp(), kNowMs / 1000);
  tt::Prefs::Close();
  std::filesystem::remove_all(dir);
}

// ---- writing -----------------------------------------------------------------------

TEST_F(StoreTest, WriteDataWritesOnlyAChangedStoreAndClearsTheFlag) {
  auto& sounds = JSoundsDataMgr::Instance();
  sounds.WriteData();
  EXPECT_TRUE(log.Contains(" 吊起 写数据 False", tt::LogLevel::Info));
  EXPECT_FALSE(tt::Prefs::HasKey("SoundsData"));

  log.Clear();
  sounds.SetAudioSwitch(false);
  EXPECT_TRUE(sounds.dataChange);
  sounds.WriteData();
  EXPECT_TRUE(log.Contains(" 吊起 写数据 True"));
  EXPECT_TRUE(log.Contains(R"(Path :SoundsDataStr:{"Audio":0,"Music":1})"));
  EXPECT_EQ(Stored("SoundsData"), R"({"Audio":0,"Music":1})");
  EXPECT_FALSE(sounds.dataChange);
}

TEST_F(StoreTest, PauseWritesTheStoresInOrder) {
  // Touch every store first so the read lines are out of the way.
  JBuildDataMgr::Instance().SetDone(false);
  user().SetFirstLogin();
  JPropsDataMgr::Instance().AddProp(13000);
  JSoundsDataMgr::Instance().SetMusicSwitch(false);
  JLevelDataMgr::Instance().SetHasSet();
  JTimeDataMgr::Instance().GetTimestamp();
  SaveAll::SetPlayLogSaver([] { Log::Debug("play log saved"); });
  log.Clear();

  SaveAll::OnPause();

  // The empty string is the props store, written by JUserDataMgr::WriteData just before its own
  // record.
  EXPECT_EQ(WrittenKeys(), (std::vector<std::string>{"BuildData", "", "json/userData.json", "TimeData", "SoundsData",
                                                      "json/levelData"}));
  // The play log goes between the sounds and the level store.
  std::vector<std::string> order;
  for (const auto& line : log.Lines())
    if (line.text == "play log saved" || line.text.rfind("Path :SoundsData", 0) == 0 ||
        line.text.rfind("Path :json/levelData", 0) == 0)
      order.push_back(line.text.substr(0, 16));
  // The lines were cut to 16 characters, which keeps "Path :SoundsData" whole, ends the level
  // store's line at "json/level" and leaves the shorter play log line as it is.
  EXPECT_EQ(order, (std::vector<std::string>{"Path :SoundsData", "play log saved", "Path :json/level"}));
  EXPECT_EQ(JsonDataTool<JTimeData>::ToJson(JTimeDataMgr::Instance().Data()), R"({"Timestamp":1700000000})");

  // A second pause with nothing changed writes only the time stamp.
  log.Clear();
  SaveAll::OnPause();
  // The earlier pause cleared the flags, but SetTimestamp marks its store each time, even when the
  // second is the same.
  EXPECT_EQ(WrittenKeys(), std::vector<std::string>{"TimeData"});
}

TEST_F(StoreTest, AKillDuringTheWinWritesNeverCreditsStarsWithoutTheirLevel) {
  auto dir = std::filesystem::temp_directory_path() / ("tt_store_kill_" + std::to_string(::getpid()));
  for (int round = 0; round < 3; ++round) {
    std::filesystem::remove_all(dir);
    // A child wins level after level with one star each, saving as a win does,
    // and is killed somewhere in the middle.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // The child loops until it is killed, so it never reaches the checks below or the test
    // framework's own exit.
    if (pid == 0) {
      tt::Logger::SetEnabled(false);
      tt::Prefs::Open(dir.string());
      for (int32_t level = 1;; ++level) {
        // Each win leaves Level at level + 1 and adds one star to Treasure and one record to
        // Levels, which is what the parent compares.
        user().AddLevel(level);
        JLevelDataMgr::Instance().SetOrAddLevel(level, 1);
        SaveAll::OnLevelWon();
      }
    }
    // The child gets about 100, 137 or 174 ms, so the kill falls at a different point in each
    // round.
    usleep(100 * 1000 + round * 37 * 1000);
    kill(pid, SIGKILL);
    int status = 0;
    // Makes sure the child is gone before its files are opened, and leaves no zombie behind.
    waitpid(pid, &status, 0);

    tt::ProcessState::Reset();
    ASSERT_TRUE(tt::Prefs::Open(dir.string()));
    // The stored texts themselves: the child goes past the levels a read keeps.
    JUserData stored;
    JLevelData won;
    std::string error;
    ASSERT_TRUE(JsonDataTool<JUserData>::FromJson(Stored(JUserDataMgr::kPath), stored, error)) << error;
    ASSERT_TRUE(JsonDataTool<JLevelData>::FromJson(Stored(JLevelDataMgr::kPath), won, error)) << error;
    const auto levels = static_cast<int32_t>(won.Levels.size());
    // One star per level, so equal numbers mean that the stars and the level records come from the
    // same transaction: after 40 saved wins, Treasure is 40 and Level 41.
    EXPECT_EQ(stored.Treasure, levels) << "round " << round;
    EXPECT_EQ(stored.Level, levels + 1) << "round " << round;
    tt::Prefs::Close();
  }
  std::filesystem::remove_all(dir);
}

TEST_F(StoreTest, PauseOnAFreshInstallWritesOnlyTheTimeStamp) {
  SaveAll::OnPause();  // no play-log saver set: nothing for it
  EXPECT_EQ(Stored("TimeData"), R"({"Timestamp":1700000000})");
  // Nobody has asked for the user record yet, so no id was made and its flag is still false. After
  // a first read this pause would write it too, as TwoLaunchesBeforeAnyWinReportOnePlayer relies
  // on.
  for (const char* key : {"json/userData.json", "json/levelData", "BuildData", "SoundsData", ""})
    EXPECT_FALSE(tt::Prefs::HasKey(key)) << key;
}

TEST_F(StoreTest, SoundsToggledOffArePausedToTheStore) {
  JSoundsDataMgr::Instance().SetAudioSwitch(false);
  JSoundsDataMgr::Instance().SetMusicSwitch(false);
  SaveAll::OnPause();
  EXPECT_EQ(Stored("SoundsData"), R"({"Audio":0,"Music":0})");
}

// ---- user store --------------------------------------------------------------------

TEST_F(StoreTest, LevelBounds) {
  user().SetLevel(250);
  EXPECT_EQ(user().GetLevel(), 200);
  user().SetLevel(1);
  user().SubLevel();
  EXPECT_EQ(user().GetLevel(), 1);
  user().AddLevel(5);
  EXPECT_EQ(user().GetLevel(), 6);
  user().AddLevel(3);  // replaying an old level keeps the highest
  EXPECT_EQ(user().GetLevel(), 6);
  // INT32_MAX + 1 saturates, and AddLevel does not apply LevelLimt, so the value stays. SubLevel
  // then takes one step down from there.
  user().AddLevel(INT32_MAX);
  EXPECT_EQ(user().GetLevel(), INT32_MAX);
  user().SubLevel();
  EXPECT_EQ(user().GetLevel(), INT32_MAX - 1);
}

TEST_F(StoreTest, HeartsCapAtFiveAndRefuseOverdraw) {
  user().SetPowerCount(4);
  user().AddPowerCount(3);
  EXPECT_EQ(user().GetPowerCount(), 5);
  user().SetPowerCount(0);
  EXPECT_FALSE(user().UsePower(1));
  EXPECT_EQ(user().GetPowerCount(), 0);
  user().AddPowerCount(2);
  EXPECT_TRUE(user().UsePower(2));
  EXPECT_EQ(user().GetPowerCount(), 0);
  EXPECT_FALSE(user().UsePower(-3));
  EXPECT_EQ(user().GetPowerCount(), 0);
}

TEST_F(StoreTest, GoldPostsRefreshAndNeverWraps) {
  GoldListener listener;
  listener.RegistEventListen(&listener);

  user().AddGoldCount(50);
  EXPECT_EQ(user().GetGoldCount(), 150);
  EXPECT_EQ(listener.refreshes, 1);
  // 150 is all there is, so 151 is refused and posts nothing: the count stays at 1.
  EXPECT_FALSE(user().UseGold(151));
  EXPECT_EQ(listener.refreshes, 1);
  EXPECT_FALSE(user().UseGold(-10));  // not a hidden credit
  EXPECT_TRUE(user().UseGold(150));
  EXPECT_EQ(user().GetGoldCount(), 0);
  EXPECT_EQ(listener.refreshes, 2);

  // Gold is 0 here, so 2147483642 + 100 would pass the limit and stops at INT32_MAX.
  user().AddGoldCount(INT32_MAX - 5);
  user().AddGoldCount(100);
  EXPECT_EQ(user().GetGoldCount(), INT32_MAX);
  // Undoes the registration before the local listener goes out of scope.
  listener.UnRegistEventListen(&listener);
}

TEST_F(StoreTest, CountersClampAndSaturate) {
  user().AddTreasureCount(-5);
  EXPECT_EQ(user().GetTreasureCount(), 0);
  user().SetTreasureCount(INT32_MAX - 1);
  user().AddTreasureCount(3);
  EXPECT_EQ(user().GetTreasureCount(), INT32_MAX);
  user().ResetTreasureCount();
  EXPECT_EQ(user().GetTreasureCount(), 0);

  user().AddPiggyBankNum(990);
  user().AddPiggyBankNum(50);
  EXPECT_EQ(user().GetPiggyBankNum(), 1000);
  // SetPiggyBankNum stores the number as given; the next AddPiggyBankNum saturates the sum and
  // then cuts it to 1000.
  user().SetPiggyBankNum(INT32_MAX);
  user().AddPiggyBankNum(INT32_MAX);
  EXPECT_EQ(user().GetPiggyBankNum(), 1000);

  user().SubRewardNumTime(3);
  EXPECT_EQ(user().GetRewardNum(), 1);
  user().SubRewardNumTime(3);
  EXPECT_EQ(user().GetRewardNum(), 0);
  // Subtracting INT32_MIN from 0 gives 2147483648, one more than fits, so the result is cut to
  // INT32_MAX.
  user().SubRewardNumTime(INT32_MIN);
  EXPECT_EQ(user().GetRewardNum(), INT32_MAX);

  user().AddProp(11001, INT32_MAX);
  user().AddProp(11001, 1);
  EXPECT_EQ(user().GetPropCount(11001), INT32_MAX);
}

TEST_F(StoreTest, SetPiggyBankNumWritesAtOnce) {
  user().SetPiggyBankNum(300);
  EXPECT_FALSE(user().dataChange);
  EXPECT_NE(Stored("json/userData.json").find(R"("PiggyBankNum":300)"), std::string::npos);
}

TEST_F(StoreTest, PropsAreCountedAndRememberedInThePropsStore) {
  EXPECT_EQ(user().GetPropCount(13000), 0);
  user().AddProp(13000, 2);
  user().AddProp(13000, 1);
  EXPECT_EQ(user().GetPropCount(13000), 3);
  EXPECT_TRUE(JPropsDataMgr::Instance().HasProp(13000));
  JPropsDataMgr::Instance().AddProp(13000);
  EXPECT_EQ(JPropsDataMgr::Instance().Data().Props.size(), 1u);

  EXPECT_TRUE(user().UseProp(13000, 3));
  EXPECT_EQ(user().GetPropCount(13000), 0);
  EXPECT_FALSE(user().UseProp(13000, 1));

  // Asking for an absent prop adds an empty entry but marks nothing.
  user().WriteData();
  EXPECT_FALSE(user().UseProp(13005, 1));
  EXPECT_FALSE(user().dataChange);
  EXPECT_EQ(user().Data().Props.back().ID, 13005);
  EXPECT_EQ(user().Data().Props.back().Count, 0);
  // Only AddProp registers an id; asking does not.
  EXPECT_FALSE(JPropsDataMgr::Instance().HasProp(13005));
}

TEST_F(StoreTest, RestoreBringsTheSnapshotBackAndKeepsPurchases) {
  user().AddProp(13000, 2);
  user().AddProp(13001, 1);
  user().SetLevel(9);
  user().SetPowerCount(3);
  user().SetTreasureCount(7);
  user().CopyData();

  EXPECT_TRUE(user().UseProp(13000, 1));
  // Buy only notes the purchase for RestoreData; the prop itself is given by AddProp, so both are
  // called.
  user().Buy(13001, 3);
  user().AddProp(13001, 3);
  user().UsePower(1);
  user().AddLevel(9);
  user().AddTreasureCount(2);
  user().UseGold(30);
  user().BuyGold(500);
  // Storing the changed state does not touch the snapshot, which lives only in memory.
  user().WriteData();

  user().RestoreData();
  EXPECT_TRUE(user().dataChange);
  EXPECT_EQ(user().GetPropCount(13000), 2);
  // 1 in the snapshot plus 3 bought; the 4 held before the restore are not added on top.
  EXPECT_EQ(user().GetPropCount(13001), 4);
  EXPECT_EQ(user().GetLevel(), 9);
  EXPECT_EQ(user().GetPowerCount(), 3);
  EXPECT_EQ(user().GetTreasureCount(), 7);
  EXPECT_EQ(user().GetGoldCount(), 100 - 30 + 500);  // gold is never rolled back
  ASSERT_EQ(user().Data().Props.size(), 2u);
  EXPECT_EQ(user().Data().Props[0].ID, 13000);

  // The purchases and the cached gold were consumed by that restore.
  user().RestoreData();
  // The snapshot itself is still there, so this restore gives its 1 without the 3 bought.
  EXPECT_EQ(user().GetPropCount(13001), 1);
  EXPECT_EQ(user().GetGoldCount(), 570);
}

TEST_F(StoreTest, RestoreWithoutASnapshotLeavesTheSaveAlone) {
  user().SetLevel(40);
  user().AddProp(13000, 2);
  user().RestoreData();
  EXPECT_EQ(user().GetLevel(), 40);
  EXPECT_EQ(user().GetPropCount(13000), 2);
  // The default number of hearts; restoring from the empty snapshot fields would have put 0 here.
  EXPECT_EQ(user().GetPowerCount(), 5);
  EXPECT_TRUE(log.Contains("RestoreData", tt::LogLevel::Warning));
}

// ---- level, build, time, log stores -----------------------------------------------

TEST_F(StoreTest, ReplayingALevelCreditsOnlyNewStars) {
  auto& levels = JLevelDataMgr::Instance();
  user().SetLevel(5);
  levels.SetOrAddLevel(3, 2);
  EXPECT_EQ(user().GetTreasureCount(), 2);
  SaveAll::OnPause();
  log.Clear();

  levels.SetOrAddLevel(3, 3);
  EXPECT_EQ(levels.GetStarByLevel(3), 3);
  // Only the step from 2 to 3 stars is credited: 2 + 1 = 3, not 2 + 3.
  EXPECT_EQ(user().GetTreasureCount(), 3);
  EXPECT_TRUE(levels.dataChange);
  SaveAll::OnPause();
  EXPECT_NE(Stored("json/levelData").find(R"({"Level":3,"Star":3})"), std::string::npos);
  EXPECT_NE(Stored("json/userData.json").find(R"("Treasure":3)"), std::string::npos);

  // Fewer or equal stars change nothing, so the flag stays false after the last pause.
  levels.SetOrAddLevel(3, 1);
  levels.SetOrAddLevel(3, 3);
  EXPECT_FALSE(levels.dataChange);
  EXPECT_EQ(levels.GetStarByLevel(3), 3);
  EXPECT_EQ(user().GetTreasureCount(), 3);
}

TEST_F(StoreTest, StarsShowOnlyForPassedLevels) {
  auto& levels = JLevelDataMgr::Instance();
  levels.SetOrAddLevel(4, 2);
  user().SetLevel(4);
  EXPECT_EQ(levels.GetStarByLevel(4), 0);  // the current level is not passed yet
  user().SetLevel(6);
  EXPECT_EQ(levels.GetStarByLevel(4), 2);
  EXPECT_EQ(levels.GetStarByLevel(5), 0);  // passed, never recorded
  EXPECT_FALSE(levels.HasSet());
  levels.SetHasSet();
  EXPECT_TRUE(levels.HasSet());
}

TEST_F(StoreTest, BuildStoreQueuesAndSizesTheGrid) {
  auto& build = JBuildDataMgr::Instance();
  int hor = 0, ver = 0;
  build.GetNeedGridCount(hor, ver);
  EXPECT_EQ(hor, 5);  // the centre piece at (-1, -1)
  EXPECT_EQ(ver, 5);
  build.AddABuild(14001, -6, 2);
  // The negative of INT32_MIN does not fit in 32 bits; the size has to stop at INT32_MAX and not
  // wrap.
  build.AddABuild(14002, 3, INT32_MIN);
  build.GetNeedGridCount(hor, ver);
  EXPECT_EQ(hor, 10);
  EXPECT_EQ(ver, INT32_MAX);

  build.SetCurrentID(14003);
  EXPECT_EQ(build.GetCurrentID(), 14003);
  // A new record counts as done, so it is SetCurrentID that has cleared this.
  EXPECT_FALSE(build.ISDone());
  build.SetDone(true);
  EXPECT_TRUE(build.ISDone());
  build.SetFirstIndex(3);
  build.SetSecondIndex(11);
  EXPECT_EQ(build.GetFirstIndex(), 3);
  EXPECT_EQ(build.GetSecondIndex(), 11);
}

TEST_F(StoreTest, TimestampIsTheCurrentUtcSecondWrittenAtOnce) {
  // An offset of eight hours must not reach the stamp: 1700000000 is the UTC second, not
  // 1700028800.
  TimestampExt::SetUtcOffsetOverride(8 * 3600);
  JTimeDataMgr::Instance().SetTimestamp();
  EXPECT_EQ(JTimeDataMgr::Instance().GetTimestamp(), 1700000000);
  EXPECT_EQ(Stored("TimeData"), R"({"Timestamp":1700000000})");
  EXPECT_FALSE(JTimeDataMgr::Instance().dataChange);
}

TEST_F(StoreTest, LogStoreSettersAndGetters) {
  auto& logs = JLogDataMgr::Instance();
  logs.SetLastLevel(12);
  logs.SetLastStep(3);
  logs.SetLastGuide();
  EXPECT_EQ(logs.GetLastLevel(), 12);
  EXPECT_EQ(logs.GetLastStep(), 3);
  EXPECT_EQ(logs.GetLastGuide(), 1);
  logs.WriteData();
  EXPECT_EQ(Stored("logData.json"), R"({"LastLevel":12,"LastStep":3,"Guide":1})");
}

}  // namespace
