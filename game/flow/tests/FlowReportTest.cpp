// A first session of two levels, played by the bot through the menus, reports its
// moments through the desktop plug-in: the event log in the data directory holds
// them, and neither it nor the engine log holds the publisher's app key.
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <unistd.h>

#include "engine/app/Engine.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Settings.h"
#include "game/flow/tests/FlowFixture.h"

namespace game {

namespace fs = std::filesystem;

namespace {
constexpr const char* kAppKey = "APPKEY-0d6f2b91c4";

class FlowReportTest : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    dir_ = fs::temp_directory_path() / ("tt-flow-report-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    tt::Files::SetDataDir(dir_.string());
    tt::Settings::Set("publisher.appKey", kAppKey);
  }
  void TearDown() override {
    FlowTest::TearDown();
    tt::Settings::Clear();
    fs::remove_all(dir_);
  }
  fs::path dir_;
};
}  // namespace

TEST_F(FlowReportTest, AFirstSessionReportsItsMomentsAndNoSecret) {
  tt::Launch::Get().levels = 2;
  Boot(0, true, 3);  // a first launch goes straight into level 1, then the main screen
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 600000));
  ASSERT_EQ(Result(), "done");
  tt::Engine::Get().Quit();

  const std::string text = tt::Files::ReadFile((dir_ / "analytics" / "events.jsonl").string()).value_or("");
  EXPECT_EQ(text.find(kAppKey), std::string::npos);
  std::vector<std::string> events, views;
  std::vector<tt::Json> starts, completes;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    tt::Json j = tt::Json::parse(line, nullptr, false);
    ASSERT_TRUE(j.is_object()) << line;
    events.push_back(j["event"].get<std::string>());
    if (events.back() == "game_start") starts.push_back(j["properties"]);
    if (events.back() == "game_complete") completes.push_back(j["properties"]);
    if (events.back() == "ui_open") views.push_back(j["properties"]["ui_name"].get<std::string>());
  }
  auto position = [&](const std::string& e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
  for (const char* e : {"start_first", "start", "mode_start", "ui_open", "guide_start", "guide_step", "guide_complete",
                        "game_start", "levelFirststarttimes_DefaultGame", "game_complete", "mode_gaming"})
    EXPECT_LT(position(e), static_cast<long>(events.size())) << e;
  EXPECT_LT(position("start_first"), position("game_start"));
  EXPECT_LT(position("game_start"), position("game_complete"));
  ASSERT_EQ(starts.size(), 2u);
  ASSERT_EQ(completes.size(), 2u);
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(starts[level - 1]["mode_level"], level);
    const tt::Json& c = completes[level - 1];
    EXPECT_EQ(c["game_name"], "DefaultGame");
    EXPECT_EQ(c["mode_level"], level);
    EXPECT_GT(c["_duration"].get<int>(), 3);            // seconds of play
    EXPECT_GE(c["mode_level_progress"].get<int>(), 1);  // the stars
  }
  for (const char* view : {"GameRunView", "GoalsLandView", "LevelCompleteView", "WinView", "MainView"})
    EXPECT_NE(std::find(views.begin(), views.end(), view), views.end()) << view;

  // The guide counters were kept for the next launch.
  EXPECT_TRUE(fs::exists(dir_ / "LocalFile" / "UserData" / "DefaultGameCashData.txt"));
  for (const tt::LogLine& l : log.Lines()) EXPECT_EQ(l.text.find(kAppKey), std::string::npos) << l.text;
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

}  // namespace game
