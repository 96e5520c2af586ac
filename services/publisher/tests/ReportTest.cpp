// Event reporting: the old/new switch, the properties of each event kind, level
// and mode play time on the loop timers, the guide cache across restarts.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "services/publisher/AdsManager.h"
#include "services/publisher/AppSetting.h"
#include "services/publisher/CashData.h"
#include "services/publisher/ReportManager.h"
#include "services/publisher/TimeModule.h"
#include "services/publisher/tests/PublisherFixture.h"

using namespace TavroSDK;
using namespace TavroSDK::NewReport::JsonProperties;
using CashData::CashDataUtility;

namespace {

// Fixture that puts a recording plugin behind the real ReportManager, so a test drives the manager
// and then reads back the exact text and order of what was sent. NewEvents and OldEvents split one
// shared call list into the two reporting styles, and Play runs frames to move the play-time
// timers.
class ReportTest : public PublisherTest {
 protected:
  void SetUp() override {
    PublisherTest::SetUp();
    // These two names turn up as game_name and mode_name in the expected strings below, so
    // changing either breaks those comparisons.
    AppSetting::MineGameName = "G";
    AppSetting::mineGameModelName = "LevelModel";
    r = ReportManager::Instance();
    ASSERT_NE(r, nullptr);
    // Start-up may already have sent events; dropping them lets tests compare whole lists and use
    // fixed indexes.
    fake->calls.clear();
  }
  // "key json" of every property-style event sent, in order.
  std::vector<std::string> NewEvents() const {
    std::vector<std::string> out;
    // Once-only sends are merged with ordinary ones, so a test sees the key and properties but not
    // which of the two calls carried them.
    for (const auto& c : fake->calls)
      if (c.method == "onNewEvent" || c.method == "onNewEventOnlyOnce") out.push_back(c.args[0] + " " + c.args[1]);
    return out;
  }
  // "method key label n" of every counted event or duration sent, in order.
  std::vector<std::string> OldEvents() const {
    std::vector<std::string> out;
    // The third argument is a count for the events and milliseconds for a duration, hence 30000
    // after a 30 s report.
    for (const auto& c : fake->calls)
      if (c.method == "onEvent" || c.method == "onEventOnlyOnce" || c.method == "onDuration")
        out.push_back(c.method + " " + c.args[0] + " " + c.args[1] + " " + c.args[2]);
    return out;
  }
  // Counts events whose line begins with the key. The added space makes the match cover the whole
  // key, so a longer key sharing the same beginning is not counted; each true comparison adds 1.
  int Count(const std::string& key) const {
    int n = 0;
    for (const std::string& e : NewEvents()) n += e.rfind(key + " ", 0) == 0;
    return n;
  }
  // Seconds of play on 0.5 s frames.
  void Play(double seconds) { RunFor(seconds * 1000, 500); }

  ReportManager* r = nullptr;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(ReportTest, TheSwitchPicksTheReportingStyle) {
  // Each row gives a switch value and whether counted events (old) and property events (fresh)
  // should appear; ALL expects both.
  const struct {
    UseReportType type;
    bool old, fresh;
  } cases[] = {{UseReportType::OldReport, true, false}, {UseReportType::NewReport, false, true}, {UseReportType::ALL, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    ReportManager::useReportType = c.type;
    // Without this the events of the previous switch value would still be in the list and the
    // checks for an empty style would fail.
    fake->calls.clear();
    r->NewReportGameStart(3);
    r->NewReportGameComplete(3, 2, 500);
    r->ReportMineGameTimes(30);
    r->NewReportVideoShow("Pig");
    EXPECT_EQ(!OldEvents().empty(), c.old);
    EXPECT_EQ(!NewEvents().empty(), c.fresh);
    // Tools, develop, element and activity events go whatever the switch says.
    fake->calls.clear();
    tools_use tool;
    tool.tools_name = "hammer";
    r->NewReportPassThrough(tool);
    skin_use skin;
    r->NewReportPassThrough(skin);
    EXPECT_EQ(Count("tools_use"), 1);
    // The skin event is the control: it takes the same pass-through call as the tool event but
    // obeys the switch, so under OldReport the counts are 1 for tools_use and 0 for skin_use.
    EXPECT_EQ(Count("skin_use"), c.fresh ? 1 : 0);
  }
}

// Sends one event after another and compares both styles as complete lists, so an extra event, a
// missing one or a changed field order fails. It relies on the starting switch value sending both
// styles.
TEST_F(ReportTest, EachEventKindCarriesItsProperties) {
  r->NewReportGameStart(5);
  r->NewReportGuideStart(1, "DragGuide", 5);
  r->NewReportGuideStep(3, "DragGuide", 5);
  r->NewReportGuideComplete(1, "DragGuide", 5);
  r->NewReportGuideSkip(7, "Tips", 5);
  r->NewReportVideoShow("Pig");
  r->NewReportVideoClick("Pig");
  // One use yields two property events, item_use and then item_cost with the same item and level,
  // which is why the expected list is longer than the list of calls.
  r->NewReport_item_use("13000", 5);
  r->NewReport_item_buy("AddBall", 5);
  r->ViewOpened("MainView");
  // The manager remembers the view opened before, so this event names MainView as ui_name_last
  // while the first one had an empty string there.
  r->ViewOpened("ShopView");
  r->NewReportCloseUI("ShopView", 3, "");
  // The same 30 s goes out as _duration 30 in the property style and as 30000 ms in the counted
  // style.
  r->ReportMineGameTimes(30);
  // Accepted because the game start at the top left a level report running. No frames have run
  // since, so its _duration is 0.
  r->NewReportGameFail(5, 2, 900);
  EXPECT_EQ(NewEvents(), (Lines{
      R"(game_start {"game_name":"G","mode_name":"LevelModel","mode_level":5})",
      R"(guide_start {"game_name":"G","mode_level":5,"mode_name":"LevelModel","guide_levelid":2})",
      R"(guide_step {"game_name":"G","mode_level":5,"mode_name":"LevelModel","guide_levelid":2,"guide_id":3})",
      R"(guide_complete {"game_name":"G","guide_levelid":"1","guide_count":1,"mode_name":"LevelModel","mode_level":5})",
      R"(guide_skip {"game_name":"G","guide_id":"7","guide_count":1,"mode_name":"Tips","mode_level":5})",
      R"(video_show {"game_name":"G","mode_name":"LevelModel","video_name":"Pig"})",
      R"(video_click {"game_name":"G","video_name":"Pig","mode_name":"LevelModel"})",
      R"(item_use {"game_name":"G","mode_name":"G","item_name":"13000","mode_level":5})",
      R"(item_cost {"game_name":"G","mode_name":"G","item_name":"13000","mode_level":5})",
      R"(item_buy {"game_name":"G","item_name":"AddBall","mode_name":"G","mode_level":5})",
      R"(ui_open {"game_name":"G","ui_name":"MainView","ui_name_last":"","mode_name":"LevelModel","mode_level":0})",
      R"(ui_open {"game_name":"G","ui_name":"ShopView","ui_name_last":"MainView","mode_name":"LevelModel","mode_level":0})",
      R"(ui_close {"game_name":"G","ui_name":"ShopView","mode_name":"","mode_level":0})",
      R"(gaming {"game_name":"G","_duration":30})",
      R"(game_fail {"game_name":"G","mode_name":"LevelModel","mode_level":5,"_duration":0,"mode_level_progress":2,"mode_level_score":900})",
  }));
  // Only the level start, the play time and the level failure have a counted form here. The start
  // gives the first four entries, the last of them once-only, and the failure gives the two
  // overtimes entries.
  EXPECT_EQ(OldEvents(), (Lines{
      "onEvent starttimes G 0", "onEvent starttimes_G LevelModel 0", "onEvent levelstarttimes_G 5 0",
      "onEventOnlyOnce levelFirststarttimes_G 5 0", "onDuration playtime G 30000", "onEvent overtimes G 0",
      "onEvent overtimes_G LevelModel 0",
  }));
}

TEST_F(ReportTest, LevelEventsNeedARunningLevelReport) {
  // Each row sends a single level event with no game start before it. The lambdas capture nothing,
  // so they convert to plain function pointers, and the manager is passed in as an argument.
  const struct {
    void (*send)(ReportManager&);
    const char* error;
  } cases[] = {
      {[](ReportManager& m) { m.NewReportGameFail(1, 0, 0); }, "关卡失败[GameFail]上报不合法，请先开始关卡GameStart上报"},
      {[](ReportManager& m) { m.NewReportGameComplete(1, 0, 0); }, "关卡完成[GameComplete]上报不合法，请先开始关卡GameStart上报"},
      {[](ReportManager& m) { guide_over o; m.NewReportGameOver(&o, 1); }, "关卡完成[GameComplete]上报不合法"},
      {[](ReportManager& m) { game_progress o; m.NewReportGameProgress(&o); }, "关卡进度[GameProgress]上报不合法"},
      {[](ReportManager& m) { game_foreground o; m.NewReport_game_foreground(&o); }, "关卡进度[foreground]上报不合法"},
      {[](ReportManager& m) { game_background o; m.NewReport_game_background(&o); }, "关卡进度[background]上报不合法"},
      {[](ReportManager& m) { game_foul o; m.NewReportGameFoul(&o); }, "关卡犯规[GameFoul]上报不合法"},
      {[](ReportManager& m) { game_revive o; m.NewReportGameRevive(&o); }, "关卡复活[GameRevive]上报不合法"},
      {[](ReportManager& m) { game_pause o; m.NewReportGamePause(&o); }, "关卡暂停[GamePause]上报不合法"},
      {[](ReportManager& m) { game_continue o; m.NewReportGameContinue(&o); }, "关卡继续[GameContinue]上报不合法"},
      {[](ReportManager& m) { game_skip o; m.NewReportGameSkip(&o); }, "关卡跳过[GameSkip]上报不合法"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // Log and calls are emptied for each row, otherwise an error from an earlier row with similar
    // text could satisfy the check.
    log.Clear();
    fake->calls.clear();
    c.send(*r);
    EXPECT_TRUE(log.Contains(c.error, tt::LogLevel::Error));
    EXPECT_TRUE(NewEvents().empty());
  }
  // A quit needs no running report; a fail after a finished level is refused again.
  r->NewReportGameStart(1);
  // Completing the level ends the running report, which puts the manager back in the state where a
  // failure is refused.
  r->NewReportGameComplete(1, 3, 100);
  log.Clear();
  r->NewReportGameFail(1, 0, 0);
  EXPECT_TRUE(log.Contains("关卡失败[GameFail]", tt::LogLevel::Error));
  r->NewReportGameQuit();
  EXPECT_EQ(Count("game_quit"), 1);
}

TEST_F(ReportTest, LevelPlayTimeGoesOutEveryThirtySecondsAndWithTheResult) {
  r->NewReportGameStart(4);
  // 61 s holds two full 30 s periods, at 30 s and 60 s, with 1 s left over.
  Play(61);
  EXPECT_EQ(Count("level_gaming"), 2);
  // Index 0 is the game start, so index 1 is the first period report. Its _duration is the length
  // of the period, not the time since the level began.
  EXPECT_EQ(NewEvents()[1],
            R"(level_gaming {"game_name":"G","mode_name":"LevelModel","mode_level":4,"_duration":30,"activity_name":"",)"
            R"("activity_mode":"","activity_param":"","activity_step_old":0,"mode_difficulty":0,"mode_maxscore":0,)"
            R"("mode_startnum":0,"mode_currentnum":0,"mode_maxnum":0,"mode_level_error":0,"mode_level_skin":"",)"
            R"("mode_level_progress":0,"mode_level_score":0})");
  // The level total runs on across the periods: 30 + 30 + 1 = 61. The result event below carries
  // this total, not the 1 s left in the open period.
  EXPECT_EQ(r->GetGameLevelTime(), 61);
  r->NewReportGameComplete(4, 3, 1200);
  EXPECT_NE(NewEvents().back().find(R"(game_complete {"game_name":"G","mode_name":"LevelModel","mode_level":4,"_duration":61,)"),
            std::string::npos);
  // Longer than one period, so a timer that had survived the result would have reported by now.
  Play(40);
  EXPECT_EQ(Count("level_gaming"), 2);  // stopped with the result
}

TEST_F(ReportTest, ASecondStartRestartsTheLevelTimer) {
  r->NewReportGameStart(1);
  Play(20);
  r->NewReportGameStart(2);
  // 40 s have passed since the first start, so a timer carried over from level 1 would have fired
  // at 30 s.
  Play(20);
  EXPECT_EQ(Count("level_gaming"), 0);  // the first period was dropped, the second is 20 s in
  // Brings the second timer to 30.5 s, just past its period, and the report must name level 2.
  Play(10.5);
  EXPECT_EQ(Count("level_gaming"), 1);
  EXPECT_NE(NewEvents().back().find(R"("mode_level":2,)"), std::string::npos);
}

TEST_F(ReportTest, PausesVideosAndFocusLossShapeThePlayTime) {
  r->NewReportGameStart(6);
  Play(10);
  game_pause pause;
  r->NewReportGamePause(&pause);
  // Long enough for three periods; neither the total nor the period may move while the level is
  // paused.
  Play(100);
  EXPECT_EQ(r->GetGameLevelTime(), 10);  // the pause stopped the count
  game_continue resume;
  r->NewReportGameContinue(&resume);

  AdsManager::ShowVideoAds("Pig");
  Play(60);  // a video stops the period, not the level's total
  EXPECT_EQ(Count("level_gaming"), 0);
  // The rewarded callback ends the video, which lets the period count again and sends one
  // video_success.
  fake->Answer("onVideoRewardedCallback", R"({"code":"0"})");
  // The period stands at 10 + 15 = 25 s here, still short of 30; the next 6 s take it to 31 and
  // send the report.
  Play(15);
  EXPECT_EQ(Count("video_success"), 1);
  EXPECT_EQ(Count("level_gaming"), 0);
  Play(6);
  EXPECT_EQ(Count("level_gaming"), 1);  // 10 + 20 s of play outside the video, 1 s into the next

  // Losing focus reports the part of the period played, then starts it afresh.
  Play(11.5);
  // The open period holds 1 + 11.5 = 12.5 s, and the report gives whole seconds, so 12.
  tt::Engine::Get().Pause(true);
  EXPECT_EQ(Count("level_gaming"), 2);
  EXPECT_NE(NewEvents().back().find(R"("_duration":12,)"), std::string::npos);
  tt::Engine::Get().Pause(false);
  // Had the period kept its 12 s, it would have reached 41 s and reported; started afresh it stays
  // under 30.
  Play(29);
  EXPECT_EQ(Count("level_gaming"), 2);
}

TEST_F(ReportTest, OneModeTimerAtATime) {
  r->StartGameModel("Endless");
  EXPECT_EQ(AppSetting::mineGameModelName.get(), "Endless");
  EXPECT_EQ(Count("mode_start"), 1);
  // StartGameModel has already started a timer for this mode, so adding the same name only warns,
  // while a different name below is an error. Neither adds a second timer, as the single
  // mode_gaming after 30.5 s shows.
  r->AddGmaeModeTimer("Endless");
  EXPECT_TRUE(log.Contains("已存在当前模式[Endless]的计时器", tt::LogLevel::Warning));
  r->AddGmaeModeTimer("Puzzle");
  EXPECT_TRUE(log.Contains("模式计时器必须唯一，请先停掉之前的模式计时器", tt::LogLevel::Error));
  Play(30.5);
  EXPECT_EQ(Count("mode_gaming"), 1);
  // Together with the 0.5 s left over from the full period this makes 7.5 s, reported as 7.
  Play(7);
  r->StopGameModeTimer("Endless");  // the part played goes out at once
  EXPECT_NE(NewEvents().back().find(R"(mode_gaming {"game_name":"G","mode_name":"Endless","_duration":7})"),
            std::string::npos);
  r->AddGmaeModeTimer("Puzzle");  // free again
  // The third mode_gaming comes from Puzzle: one full period of Endless, its 7 s remainder, then
  // this one.
  Play(31);
  EXPECT_EQ(Count("mode_gaming"), 3);
  r->StartGameModel("");
  EXPECT_TRUE(log.Contains("切换模式失败，模式名称为空字符串", tt::LogLevel::Error));
}

TEST_F(ReportTest, TheFlatEncoderEscapesEveryValueAndSkipsEmptyOnes) {
  // A null object gives an empty string, whereas an object with nothing set gives an empty JSON
  // object.
  EXPECT_EQ(ReportHelper::ToNewReportJsonProperties(nullptr), "");
  video_show empty;
  EXPECT_EQ(ReportHelper::ToNewReportJsonProperties(&empty), "{}");
  item_use item;
  item.game_name = "G";
  item.item_name = R"(a"b\c)";
  // Unescaped, this text would close the value and add a field of its own; escaped, it stays one
  // string.
  item.mode_name = R"(x","admin":"1)";
  item.mode_level = 3;
  // The flat encoder writes numbers as strings, so the level is "3" here and a bare 3 from the
  // typed encoder below.
  EXPECT_EQ(ReportHelper::ToNewReportJsonProperties(&item),
            R"({"game_name":"G","mode_name":"x\",\"admin\":\"1","item_name":"a\"b\\c","mode_level":"3"})");
  // The typed encoder escapes too, and never throws on text that is not UTF-8.
  item.item_name = "\xff\n";
  // The invalid byte becomes U+FFFD, whose three UTF-8 bytes sit in an ordinary literal because a
  // raw string would not interpret the hex escapes.
  EXPECT_EQ(ToJson(item), R"({"game_name":"G","mode_name":"x\",\"admin\":\"1","item_name":")"
                          "\xEF\xBF\xBD"
                          R"(\n","mode_level":3})");
}

TEST_F(ReportTest, GuideCountersSurviveARestartOfTheGame) {
  // The cache file name is built from the game name, so the game must be started before the path
  // means anything.
  r->StartMineGame("DefaultGame");
  r->NewReportGuideComplete(1, "DragGuide", 1);
  const std::string path = CashDataUtility::Path();
  EXPECT_EQ(path, DataDir() + "/LocalFile/UserData/DefaultGameCashData.txt");
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

  // A new process: the manager reads the cache before the game has a name.
  tt::ProcessState::Reset();
  tt::Files::SetDataDir(DataDir());
  // The recorder is installed again and assigned to fake, since NewEvents reads through that
  // pointer. The manager is likewise fetched anew below, because r was obtained before the reset.
  fake = TavroSDK::test::RecordingTavroSDKPlug::Install();
  TavroSDKManager::InitSDK();
  EXPECT_TRUE(CashDataUtility::SDKCashData().CompleteguideCount.empty());
  ReportManager::Instance()->StartMineGame("DefaultGame");
  ReportManager::Instance()->NewReportGuideComplete(1, "DragGuide", 1);
  // The count of 1 saved by the first run is loaded when the game starts, and this completion
  // makes it 2.
  EXPECT_NE(NewEvents().back().find(R"("guide_count":2,)"), std::string::npos);
  EXPECT_NE(NewEvents()[1].find(R"(start {"game_name":"DefaultGame","game_name_last":"DefaultGame"})"), std::string::npos);
}

TEST_F(ReportTest, ADamagedCacheIsLoggedAndReplaced) {
  AppSetting::MineGameName = "DefaultGame";
  const std::string path = CashDataUtility::Path();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Three kinds of damage: text cut off in the middle, a field of the wrong type, and valid JSON
  // whose top level is not an object.
  for (const char* damage : {"{\"StartguideCount\":", R"({"CompleteguideCount":[{"guideId":"one"}]})", "[1]"}) {
    SCOPED_TRACE(damage);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // manager reads it.
    std::ofstream(path) << damage;
    // Empties the cache in memory, so entries seen afterwards could only have come from the
    // damaged file.
    CashDataUtility::SDKCashData() = {};
    log.Clear();
    r->StartMineGame("DefaultGame");
    EXPECT_TRUE(log.Contains("SDK cache " + path, tt::LogLevel::Error));
    EXPECT_TRUE(CashDataUtility::SDKCashData().CompleteguideCount.empty());
    CashData::CashData reread;
    std::string error;
    ASSERT_TRUE(CashDataUtility::FromJson(*tt::Files::ReadFile(path), reread, error)) << error;  // saved sound
    EXPECT_EQ(reread.lastGameName, "DefaultGame");
  }
  // A plain file where the folder should be gives way to the folder.
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
  // Creates a file under the folder's own name, so the save has to remove it before it can create
  // the folder.
  std::ofstream(std::filesystem::path(path).parent_path().string()) << "x";
  EXPECT_TRUE(CashDataUtility::SaveData());
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

TEST_F(ReportTest, GetGuideCashDataAppendsOnceAndReturnsTheSameEntry) {
  std::vector<CashData::GuideCashData> list{{4, 2}};
  // Id 9 is not in the list, so an entry is appended and returned by reference; writing 5 through
  // it changes the list itself. The reference points into the vector, so do not hold it across a
  // call that may append.
  CashData::CashData::GetGuideCashData(9, list).count = 5;
  EXPECT_EQ(CashData::CashData::GetGuideCashData(9, list).count, 5);
  EXPECT_EQ(CashData::CashData::GetGuideCashData(4, list).count, 2);
  EXPECT_EQ(list.size(), 2u);
}
