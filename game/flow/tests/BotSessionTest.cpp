// The bot plays the game as a player does: from the main screen through the
// panels into each level and back, for fixed seeds, and the save afterwards is
// what those levels earned.
#include "Frame/app/CommonRoot.h"
#include "Frame/store/JLevelDataMgr.h"
#include "Frame/store/JTimeDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/app/Engine.h"
#include "engine/app/RunStats.h"
#include "engine/core/Json.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/flow/Bot.h"
#include "game/flow/FlowStats.h"
#include "game/flow/tests/FlowFixture.h"
#include "game/views/MainView.h"

namespace game {

namespace {

class BotSessionTest : public FlowTest {
 protected:
  // Starts a bot session of `levels` levels from the save as it stands.
  void StartSession(int levels, bool waitForHearts = true, uint64_t seed = 3) {
    tt::Launch::Get().levels = levels;
    tt::Launch::Get().waitForHearts = waitForHearts;
    Boot(0, true, seed);
  }
  static tt::Json Part(const char* key) {
    auto it = tt::RunStats::AllJson().find(key);
    return it == tt::RunStats::AllJson().end() ? tt::Json() : tt::Json::parse(it->second);
  }
  static tt::Json Stored(const char* key) { return tt::Json::parse(tt::Prefs::GetString(key, "null")); }
};

TEST_F(BotSessionTest, FiveLevelsFromAFreshSaveThroughTheMenus) {
  StartSession(5);
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 900000)) << static_cast<int>(GameState::_RunState());
  EXPECT_EQ(Result(), "done");
  // It stopped where the next level would start: on the main screen.
  EXPECT_EQ(GameState::_RunState(), EGameState::Build);
  ASSERT_NE(UIManager<MainViewCtrl>::ViewCtrl(), nullptr);
  EXPECT_TRUE(UIManager<MainViewCtrl>::ViewCtrl()->ModelReady());

  const tt::Json levels = Part("levels");
  ASSERT_EQ(levels.size(), 5u) << levels.dump();
  tt::Engine::Get().Quit();
  const tt::Json user = Stored(JUserDataMgr::kPath), stars = Stored(JLevelDataMgr::kPath);
  int wins = 0, best = 0;
  for (size_t i = 0; i < levels.size(); ++i) {
    const tt::Json& e = levels[i];
    EXPECT_EQ(e["level"], wins + 1) << "a won level leads to the next";
    if (e["result"] != "win") continue;
    ++wins;
    EXPECT_GE(e["stars"].get<int>(), 1);
    EXPECT_EQ(e["targets_met"], e["targets"]);
    const tt::Json& entry = stars["Levels"][wins - 1];
    EXPECT_EQ(entry["Level"], wins);
    EXPECT_EQ(entry["Star"], e["stars"]);
    best += e["stars"].get<int>();
  }
  ASSERT_EQ(wins, 5) << "this seed wins them all: " << levels.dump();
  // The save as the next launch finds it.
  EXPECT_EQ(user["Level"], wins + 1);
  EXPECT_EQ(stars["Levels"].size(), static_cast<size_t>(wins));
  EXPECT_EQ(user["Treasure"], best) << "each level's stars credited once";
  EXPECT_EQ(user["PiggyBankNum"], 100 * wins);
  EXPECT_EQ(user["Gold"], 100);
  EXPECT_EQ(user["Power"], JUserDataMgr::kPowerFull) << "a won level gives its heart back";
  EXPECT_EQ(stars["HasSet"], 1);
  EXPECT_FALSE(user["UserID"].get<std::string>().empty());
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

struct HeartsCase {
  const char* name;
  bool wait;
  const char* result;
  int levelsPlayed;
};

class BotHeartsTest : public BotSessionTest, public ::testing::WithParamInterface<HeartsCase> {};

TEST_P(BotHeartsTest, OutOfHeartsTheBotWaitsForOneOrStops) {
  const HeartsCase& c = GetParam();
  // A returning player on level 2 with no heart left, who paused a moment ago.
  JUserDataMgr::Instance().SetLevel(2);
  JUserDataMgr::Instance().SetPowerCount(0);
  JUserDataMgr::Instance().WriteData();
  JTimeDataMgr::Instance().SetTimestamp();
  StartSession(1, c.wait);
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 1200000, 100));
  EXPECT_EQ(Result(), c.result);
  EXPECT_EQ(FlowStats::LevelsEnded(), c.levelsPlayed);
  // A heart comes back every 900 s of play time; the waiting bot spent one.
  if (c.wait) EXPECT_GE(tt::Time::time(), 900);
  else EXPECT_LT(tt::Time::time(), 60);
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Policies, BotHeartsTest,
                         ::testing::Values(HeartsCase{"Wait", true, "done", 1}, HeartsCase{"Stop", false, "out-of-hearts", 0}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(BotSessionTest, ATownStepAddedBeforePlayRunsFirstAndHoldsThePlayPress) {
  StartSession(2);
  Bot* bot = CommonRoot::MainObj->GetComponent<Bot>();
  ASSERT_NE(bot, nullptr);
  // What placing a building will look like: busy for a while on the main screen.
  int busy = 100;
  bot->AddStep(Bot::Screen::Town, {"place building", [&busy](Bot&) { return --busy > 0 ? Bot::Act::Wait : Bot::Act::Pass; }}, "play");
  std::vector<std::string> names;
  for (const Bot::Step& step : bot->Steps(Bot::Screen::Town)) names.push_back(step.name);
  EXPECT_EQ(names, (std::vector<std::string>{"hearts", "goals", "place building", "play"}));
  bool startedWhileBusy = false;
  ASSERT_TRUE(RunUntil(
      [&] {
        startedWhileBusy |= GameState::_RunState() == EGameState::Loading && FlowStats::LevelsEnded() == 1 && busy > 0;
        return !Result().empty();
      },
      900000));
  EXPECT_EQ(Result(), "done");
  EXPECT_LE(busy, 0);
  EXPECT_FALSE(startedWhileBusy);
}

TEST_F(BotSessionTest, NearTheEndOfALevelTheBotStrikesATargetWithAPropItHas) {
  JUserDataMgr& user = JUserDataMgr::Instance();
  user.SetLevel(12);
  user.SetFirstLogin();
  for (int32_t id : {13000, 13001, 13002}) user.AddProp(id, 3);  // as the chest grants them
  user.WriteData();
  StartSession(3, true, 5);
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 900000));
  EXPECT_EQ(Result(), "done");
  const int64_t used = tt::RunStats::GetInt("props_used");
  EXPECT_GE(used, 1);
  EXPECT_EQ(user.GetPropCount(13000) + user.GetPropCount(13001) + user.GetPropCount(13002), 9 - used)
      << "every use spent one from the save";
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

TEST_F(BotSessionTest, PastTheLastLevelTheSessionEnds) {
  JUserDataMgr::Instance().SetLevel(31);  // one past the content
  JUserDataMgr::Instance().WriteData();
  StartSession(0);
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 20000));
  EXPECT_EQ(Result(), "no-level-left");
  EXPECT_EQ(JUserDataMgr::Instance().GetPowerCount(), 5);
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

}  // namespace

}  // namespace game
