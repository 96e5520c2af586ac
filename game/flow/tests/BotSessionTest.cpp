// The bot plays the game as a player does: from the main screen through the
// panels into each level and back, for fixed seeds, and the save afterwards is
// what those levels earned.
#include <unistd.h>

#include <filesystem>

#include "Frame/app/CommonRoot.h"
#include "Frame/store/JBuildDataMgr.h"
#include "Frame/store/JLevelDataMgr.h"
#include "Frame/store/JPropsDataMgr.h"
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
#include "game/hub/BuildLogic.h"
#include "game/hub/GameLogic.h"
#include "game/views/MainView.h"
#include "game/views/TownViews.h"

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
  // A step busy for a while on the main screen.
  int busy = 100;
  bot->AddStep(Bot::Screen::Town, {"busy", [&busy](Bot&) { return --busy > 0 ? Bot::Act::Wait : Bot::Act::Pass; }}, "play");
  std::vector<std::string> names;
  for (const Bot::Step& step : bot->Steps(Bot::Screen::Town)) names.push_back(step.name);
  EXPECT_EQ(names, (std::vector<std::string>{"reward", "chest", "place building", "hearts", "goals", "busy", "play"}));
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
  user.SetLevel(18);  // levels where the balls run low with a target left
  user.SetFirstLogin();
  for (int32_t id : {13000, 13001, 13002}) user.AddProp(id, 3);  // as the chest grants them
  user.WriteData();
  // No stars migrated to the earlier levels: no chest fills to add props of its own.
  JLevelDataMgr::Instance().SetHasSet();
  JLevelDataMgr::Instance().WriteData();
  StartSession(3, true, 5);
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 900000));
  EXPECT_EQ(Result(), "done");
  const int64_t used = tt::RunStats::GetInt("props_used");
  EXPECT_GE(used, 1);
  EXPECT_EQ(user.GetPropCount(13000) + user.GetPropCount(13001) + user.GetPropCount(13002), 9 - used)
      << "every use spent one from the save";
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

TEST_F(BotSessionTest, WinsBuildTheTownAndAFullChestOpensOnce) {
  // A returning player one star short of a full chest, who has not seen its guide.
  JUserDataMgr& user = JUserDataMgr::Instance();
  user.SetLevel(2);
  user.SetTreasureCount(19);
  user.WriteData();
  StartSession(3);
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 900000)) << static_cast<int>(GameState::_RunState());
  EXPECT_EQ(Result(), "done");
  const tt::Json levels = Part("levels"), town = Part("town");
  int wins = 0, stars = 0;
  for (const tt::Json& e : levels)
    if (e["result"] == "win") {
      ++wins;
      stars += e["stars"].get<int>();
    }
  ASSERT_GE(wins, 1) << levels.dump();
  EXPECT_EQ(town["placed"], wins) << "every win's building placed";
  EXPECT_EQ(town["chests_opened"], 1);
  tt::Engine::Get().Quit();
  // The next launch finds the town and the chest as they were left.
  const tt::Json saved = Stored(JUserDataMgr::kPath), build = Stored(JBuildDataMgr::kPath);
  // Level 1's three stars come with the migration of a save without star records.
  EXPECT_EQ(saved["Treasure"], 19 + 3 + stars - 20) << "20 stars for the one chest";
  EXPECT_EQ(saved["RewardNum"], 3);
  EXPECT_EQ(saved["Gold"], 100 + 100) << "row 5's gold";
  ASSERT_EQ(build["m_BuildData"].size(), static_cast<size_t>(1 + wins));
  EXPECT_EQ(build["m_BuildData"][1]["ID"], 14001);
  EXPECT_EQ(build["Done"], 1);
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

TEST_F(BotSessionTest, ASecondChestFullAfterAWinOpensOverTheBuildingOfferAndBothGetDone) {
  // A returning player who opened a chest before (its guide seen, one scripted row
  // spent), one star short of the next.
  JUserDataMgr& user = JUserDataMgr::Instance();
  user.SetLevel(2);
  user.SetTreasureCount(16);  // 19 with level 1's migrated stars
  user.SubRewardNumTime(1);
  user.WriteData();
  JPropsDataMgr::Instance().AddProp(BoxBarViewCtrl::kGuideBoxFull);
  JPropsDataMgr::Instance().WriteData();
  StartSession(2);
  // The stars fill the chest, whose guide is seen: the building is offered at once,
  // and the bot opens the chest first, over the build panel.
  bool chestOverOffer = false;
  ASSERT_TRUE(RunUntil(
      [&chestOverOffer] {
        const BuildLogic* town = GameLogic::Instance().GetBuildLogic();
        chestOverOffer |= town && town->Placing() && UIManager<RewardViewCtrl>::ViewCtrl();
        return !Result().empty();
      },
      900000))
      << Part("town").dump();
  EXPECT_TRUE(chestOverOffer);
  EXPECT_EQ(Result(), "done");
  const tt::Json levels = Part("levels"), town = Part("town");
  ASSERT_EQ(levels.size(), 2u) << levels.dump();
  ASSERT_EQ(levels[0]["result"], "win") << levels.dump();
  int wins = 0, stars = 0;
  for (const tt::Json& e : levels)
    if (e["result"] == "win") {
      ++wins;
      stars += e["stars"].get<int>();
    }
  EXPECT_EQ(town["placed"], wins) << "every win's building placed, no press counted twice";
  EXPECT_EQ(town["chests_opened"], 1);
  tt::Engine::Get().Quit();
  const tt::Json saved = Stored(JUserDataMgr::kPath), build = Stored(JBuildDataMgr::kPath);
  EXPECT_EQ(saved["Treasure"], 16 + 3 + stars - 20);
  EXPECT_EQ(saved["RewardNum"], 2);
  ASSERT_EQ(build["m_BuildData"].size(), static_cast<size_t>(1 + wins));
  EXPECT_EQ(build["Done"], 1);
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

// A screen where the bot's presses can do nothing ends the session as "stuck", with
// the reason logged, and no such press is counted.
TEST_F(BotSessionTest, ABuildPanelUnderAnotherPanelEndsTheSessionAsStuck) {
  StartSession(1);  // level 1, then its building
  bool covered = false;
  ASSERT_TRUE(RunUntil(
      [&covered] {
        // The main screen back over the build panel, as a faulty flow once left it.
        const BuildLogic* town = GameLogic::Instance().GetBuildLogic();
        if (!covered && town && town->Placing()) {
          UIManager<MainViewCtrl>::OpenFrom({true});
          covered = true;
        }
        return !Result().empty();
      },
      900000));
  EXPECT_EQ(Result(), "stuck");
  EXPECT_TRUE(Part("town").is_null()) << "no building counted";
  EXPECT_LT(tt::Time::time(), 200) << "it gave up after a minute of refused presses";
  EXPECT_TRUE(log.Contains("bot: stuck: for 60 s no press could be made; the last, on BuildView/Bg/Build: "
                           "MainView/P_MainBottom/btn_Build takes it",
                           tt::LogLevel::Error));
}

TEST_F(BotSessionTest, PressesThatChangeNothingEndTheSessionAsStuck) {
  StartSession(2);
  bool unwired = false;
  ASSERT_TRUE(RunUntil(
      [&unwired] {
        // Back on the main screen after level 1, its play button wired to nothing.
        MainViewCtrl* main = UIManager<MainViewCtrl>::ViewCtrl();
        MainView* view = main ? main->_View() : nullptr;
        if (!unwired && FlowStats::LevelsEnded() == 1 && view && view->IsOpen() && view->playBtn) {
          view->playBtn->onClick.RemoveAllListeners();
          unwired = true;
        }
        return !Result().empty();
      },
      900000));
  EXPECT_EQ(Result(), "stuck");
  EXPECT_EQ(FlowStats::LevelsEnded(), 1);
  EXPECT_TRUE(log.Contains("bot: stuck: 40 presses in a row on MainView/P_MainBottom/btn_Build/Button changed nothing",
                           tt::LogLevel::Error));
}

TEST_F(BotSessionTest, TheBuildingAWinPlacedStandsInTheTownAtTheNextLaunch) {
  const auto dir = std::filesystem::temp_directory_path() / ("tt_bot_town_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(tt::Prefs::Open(dir.string()));
  StartSession(1);  // level 1, then its building
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 900000));
  ASSERT_EQ(Part("town")["placed"], 1);
  tt::Engine::Get().Quit();

  tt::ProcessState::Reset();
  ASSERT_TRUE(tt::Prefs::Open(dir.string()));
  Boot();  // no bot: the player opens the game again
  BuildLogic* town = Town();
  ASSERT_NE(town, nullptr);
  ASSERT_EQ(town->m_Builds.size(), 2u);
  const Builds& placed = *town->m_Builds[1];
  EXPECT_EQ(placed.m_ID, 14001);
  ASSERT_NE(town->TryGetGrid(placed.m_I, placed.m_J), nullptr);
  EXPECT_EQ(town->TryGetGrid(placed.m_I, placed.m_J)->m_Build, &placed);
  EXPECT_FALSE(town->Placing());
  tt::Prefs::Close();
  std::filesystem::remove_all(dir);
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

TEST_F(BotSessionTest, PastTheLastLevelTheSessionEnds) {
  JUserDataMgr::Instance().AddLevel(200);  // the last level won: one past the content
  JUserDataMgr::Instance().WriteData();
  StartSession(0);
  // The migrated stars (three for each of the 200 levels) fill chests, which the
  // bot opens first.
  ASSERT_TRUE(RunUntil([] { return !Result().empty(); }, 900000));
  EXPECT_EQ(Result(), "no-level-left");
  EXPECT_EQ(JUserDataMgr::Instance().GetPowerCount(), 5);
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

}  // namespace

}  // namespace game
