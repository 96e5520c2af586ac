/*
 * Boots the whole game headless and follows its level flow from the first data load through town,
 * play, win or fail and back, checking the states, the panels and what reaches the stores. The
 * managers are process-wide, so what a test wants a launch to find is put in place before Boot. A
 * relaunch is a ProcessState reset, the same Prefs directory opened again, and another Boot. Tests
 * of a level in play skip the touches: they drop balls, clear targets and send panel messages
 * directly. Waits are in simulated time and give up at a limit.
 */
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "Frame/app/CommonRoot.h"
#include "Frame/audio/AudioMgr.h"
#include "Frame/audio/MusicMgr.h"
#include "Frame/messages/MessageCtrl.h"
#include "Frame/messages/MessageIds.h"
#include "Frame/store/JBuildDataMgr.h"
#include "Frame/store/JLevelDataMgr.h"
#include "Frame/store/JPropsDataMgr.h"
#include "Frame/store/JSoundsDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/app/Engine.h"
#include "engine/core/Settings.h"
#include "engine/prefs/Prefs.h"
#include "game/balls/BallLogic.h"
#include "game/flow/GameStates.h"
#include "game/flow/MainScript.h"
#include "game/flow/tests/FlowFixture.h"
#include "game/hub/BuildLogic.h"
#include "game/hub/EntityLogic.h"
#include "game/hub/GameLogic.h"
#include "game/props/PropLogic.h"
#include "game/rules/HitSorceDataMgr.h"
#include "game/rules/LevelDataMgr.h"
#include "game/rules/LevelLogic.h"
#include "game/views/ADSMgr.h"
#include "game/views/AddBallView.h"
#include "game/views/FailView.h"
#include "game/views/GameRunView.h"
#include "game/views/GuideView.h"
#include "game/views/PropView.h"
#include "game/views/MainView.h"
#include "game/views/TownViews.h"
#include "game/views/QuitView.h"
#include "game/views/WinView.h"
#include "game/views/tests/ScriptedAds.h"

namespace game {

namespace {
// Null while no state machine is current. The tests read Index from it, which tells how the town
// was reached: 1 from boot, 0 after an unreadable level, 3 after a win.
GameStateBuild* BuildState() {
  auto* m = GameState::m_CurrentGameState();
  return m ? m->StateAs<GameStateBuild>(EGameState::Build) : nullptr;
}

// Leaves Enter the way a save and a deployment decide; where does boot go?
struct RouteCase {
  const char* name;
  bool verifiedBefore;
  const char* assumeVerified;  // deployment setting, null: unset (default true)
  // 1 stands for a new player, for whom the test writes no save.
  int savedLevel;
  // 0 asks for no level, which leaves the choice to the save and the identity check.
  int launchLevel;
  EGameState expected;
  int levelId;  // the level logic's level once routed
};

class BootRoutingTest : public FlowTest, public ::testing::WithParamInterface<RouteCase> {
 protected:
  // Puts the setting back, so that a case's "false" does not reach the tests that follow.
  void TearDown() override {
    tt::Settings::Set("identity.assumeVerified", "true");
    FlowTest::TearDown();
  }
};
}  // namespace

TEST_P(BootRoutingTest, RoutesAfterTheFirstDataLoad) {
  const RouteCase& c = GetParam();
  if (c.verifiedBefore) tt::Prefs::SetInt("Pref_IsRealName", 1);
  // Null is written as "true" rather than skipped, so a value from an earlier case is overwritten
  // either way.
  tt::Settings::Set("identity.assumeVerified", c.assumeVerified ? c.assumeVerified : "true");
  if (c.savedLevel != 1) {
    JUserDataMgr::Instance().SetLevel(c.savedLevel);
    JUserDataMgr::Instance().WriteData();
  }
  Boot(c.launchLevel);
  // None is the state before the machine has started. Without excluding it the wait would end at
  // once, with nothing routed.
  ASSERT_TRUE(RunUntil(
      [] { return GameState::_RunState() != EGameState::Enter && GameState::_RunState() != EGameState::None; }, 5000));
  EXPECT_EQ(GameState::_RunState(), c.expected);
  if (c.expected == EGameState::Build) {
    ASSERT_NE(BuildState(), nullptr);
    EXPECT_EQ(BuildState()->Index, 1);
    MainViewCtrl* main = UIManager<MainViewCtrl>::ViewCtrl();
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(main->DoComeBack);
  }
  RunFor(500);  // the town scene sets the saved level once it has loaded
  ASSERT_NE(GameLogic::Instance().GetLevelLogic(), nullptr);
  EXPECT_EQ(GameLogic::Instance().GetLevelLogic()->m_LevelID, c.levelId);
  // The deployment's answer for the missing identity check is not stored: the
  // real check still runs for this player once it exists.
  EXPECT_EQ(tt::Prefs::HasKey("Pref_IsRealName"), c.verifiedBefore);
  // Enter never comes back.
  EXPECT_FALSE(GameState::m_CurrentGameState()->Machine().HasState(static_cast<int32_t>(EGameState::Enter)));
}

// A verified new player goes straight to level 1, while an unverified one or a returning one lands
// in the town. A level asked for at launch outranks both: the last case starts level 3 in spite of
// a save at 4 and a failed check.
INSTANTIATE_TEST_SUITE_P(
    Cases, BootRoutingTest,
    ::testing::Values(RouteCase{"NewPlayerAssumedVerified", false, nullptr, 1, 0, EGameState::Loading, 1},
                      RouteCase{"NewPlayerVerified", true, "false", 1, 0, EGameState::Loading, 1},
                      RouteCase{"NewPlayerUnverified", false, "false", 1, 0, EGameState::Build, 1},
                      RouteCase{"ReturningPlayer", true, nullptr, 4, 0, EGameState::Build, 4},
                      RouteCase{"LaunchLevel", false, "false", 4, 3, EGameState::Loading, 3}),
    [](const auto& test) { return std::string(test.param.name); });

// Both switches are stored as off. With level 1 saved they must come out on after boot, with level
// 3 saved they stay off.
TEST_F(FlowTest, SoundSwitchesFollowTheStoreExceptOnTheFirstLevel) {
  for (int saved : {1, 3}) {
    SCOPED_TRACE(saved);
    // The loop boots twice in one process, so the first boot's state has to go before the second
    // player is set up.
    tt::ProcessState::Reset();
    JUserDataMgr::Instance().SetLevel(saved);
    JSoundsDataMgr::Instance().SetAudioSwitch(false);
    JSoundsDataMgr::Instance().SetMusicSwitch(false);
    Boot();
    ASSERT_TRUE(RunUntil([] { return GameState::_RunState() != EGameState::Enter && GameState::_RunState() != EGameState::None; }, 5000));
    // A new player (level 1) hears the tutorial whatever the store says.
    EXPECT_EQ(AudioMgr::Instance().Open, saved == 1);
    EXPECT_EQ(MusicMgr::Instance().Open, saved == 1);
  }
}

TEST_F(FlowTest, MigrationGivesEarlierLevelsThreeStarsOnceAcrossLaunches) {
  const auto dir = std::filesystem::temp_directory_path() / ("tt_flow_migrate_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  // Prefs are backed by a directory here, so the save outlives the resets that stand for a
  // relaunch.
  ASSERT_TRUE(tt::Prefs::Open(dir.string()));
  // A player of an earlier version: on level 5, no stars per level.
  JUserDataMgr::Instance().SetLevel(5);
  JUserDataMgr::Instance().WriteData();
  // The first launch migrates. The second must find that done and grant nothing more.
  for (int launch = 0; launch < 2; ++launch) {
    SCOPED_TRACE(launch);
    tt::ProcessState::Reset();
    ASSERT_TRUE(tt::Prefs::Open(dir.string()));
    Boot();
    ASSERT_TRUE(RunUntil(EGameState::Build, 5000));
    for (int level = 1; level <= 4; ++level) EXPECT_EQ(JLevelDataMgr::Instance().GetStarByLevel(level), 3) << level;
    // Levels 1 to 4 get entries; level 5 is the one still to be played.
    EXPECT_EQ(JLevelDataMgr::Instance().Data().Levels.size(), 4u);
    // Four levels at three stars make 12. A second migration would show as 24.
    EXPECT_EQ(JUserDataMgr::Instance().GetTreasureCount(), 12) << "credited once";
    EXPECT_TRUE(JLevelDataMgr::Instance().HasSet());
    // Pausing writes the stores, which is how the finished migration reaches the second launch.
    MainScript::Instance()->OnApplicationPause(true);
  }
  tt::Prefs::Close();
  std::filesystem::remove_all(dir);
}

// The saved level is the largest 32-bit integer, so a migration that walked up to it would not
// finish within the wait. The level is cut to kStoredLevelMax, the migration stops at 200 entries,
// and 200 levels at three stars give the 600.
TEST_F(FlowTest, AnOldSaveFarPastTheLastLevelBootsAtOnceAndAQuitDuringItsMigrationWins) {
  const std::string oldSave = R"({"UserID":"9","FirstLogin":0,"Level":2147483647,"Gold":100,"Power":5})";
  tt::Prefs::SetString(JUserDataMgr::kPath, oldSave);
  Boot();
  ASSERT_TRUE(RunUntil(EGameState::Build, 5000));
  EXPECT_EQ(JUserDataMgr::Instance().GetLevel(), JUserDataMgr::kStoredLevelMax);
  EXPECT_EQ(JLevelDataMgr::Instance().Data().Levels.size(), 200u);
  EXPECT_EQ(JUserDataMgr::Instance().GetTreasureCount(), 600);
  EXPECT_TRUE(JLevelDataMgr::Instance().HasSet());

  // Asked to stop before it ran: nothing half-granted is marked done, so the next
  // launch migrates again.
  tt::ProcessState::Reset();
  tt::Prefs::SetString(JUserDataMgr::kPath, oldSave);
  // Raised before Boot, so that the migration finds the stop request already there when it starts.
  tt::Engine::SignalStop();
  Boot();
  const bool reached = RunUntil(EGameState::Build, 5000);
  // Cleared before the assertion, because a failed one leaves the test and the signal would stay
  // up for the tests after it.
  tt::Engine::ClearStopSignal();
  ASSERT_TRUE(reached);
  // Neither the done mark nor a partial list of levels may remain, or the next launch would skip
  // the rest or build on half of it.
  EXPECT_FALSE(JLevelDataMgr::Instance().HasSet());
  EXPECT_TRUE(JLevelDataMgr::Instance().Data().Levels.empty());
}

// Builds the state machine by hand instead of booting, so that one piece of data stays missing and
// Enter cannot move on.
TEST_F(FlowTest, EnterWaitsForTheLevelMapDataAndSaysSoOnce) {
  CurrentGameState machine;
  InstallGameStates(machine, GameLogic::Instance());
  auto* enter = machine.StateAs<GameStateEnter>(EGameState::Enter);
  ASSERT_NE(enter, nullptr);
  // Every data manager is ready but the level map, which builds the hub.
  GameStateEnter::PerLoad();
  RunFrames(3);
  ASSERT_TRUE(enter->Pending().find("TreeLevelPosMgr") != std::string::npos);
  log.Clear();
  // Calls the state directly, past the 10 s mark and then for another 100 updates, in which the
  // message must not be repeated.
  for (int i = 0; i < 500; ++i) enter->OnUpdate(25);  // 12.5 s
  EXPECT_EQ(GameState::_RunState(), EGameState::None);
  int lines = 0;
  // The comparison adds one for each line that holds the message.
  for (const auto& l : log.Lines()) lines += l.text.find("still waiting after 10 s for level map data") != std::string::npos;
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(enter->Pending().find("LevelDataMgr"), std::string::npos);
}

// No level 999 can be read, so the load has to fall back to the town with an error instead of
// waiting in Loading.
TEST_F(FlowTest, UnreadableLevelGoesBackToTheTown) {
  Boot(999);
  ASSERT_TRUE(RunUntil(EGameState::Build, 5000)) << static_cast<int>(GameState::_RunState());
  EXPECT_EQ(BuildState()->Index, 0);
  EXPECT_TRUE(log.Contains("level 999 could not be read; back to the town", tt::LogLevel::Error));
  // Three more seconds show that the town stays and the failed level is not tried again.
  RunFor(3000);
  EXPECT_EQ(GameState::_RunState(), EGameState::Build);
}

namespace {
// A level in play, driven without touches: drops go straight to the ball logic.
class PlayTest : public FlowTest {
 protected:
  // Running comes before the first ball can be dropped, hence the second wait. A failed assertion
  // in here leaves this helper but not the test that called it.
  void StartLevel(int level = 2) {
    Boot(level);
    ASSERT_TRUE(RunUntil(EGameState::Running, 10000));
    ASSERT_TRUE(RunUntil([] { return GameLogic::Instance().GetBallLogic()->canDrop; }, 5000));
  }
  LevelLogic& Level() { return *GameLogic::Instance().GetLevelLogic(); }
  BallLogic& Balls() { return *GameLogic::Instance().GetBallLogic(); }
  // Drops the last ball; returns when the state machine takes it.
  void DropLast() {
    // With one ball left, the drop that UndoBall makes here uses it up and takes the flow from
    // Running to LastStep.
    Level().m_Step = 1;
    Balls().UndoBall();
  }
  void MeetTargets() {
    // The counts are what is still to be eliminated, so zero everywhere means the level is won.
    // The state machine notices on a later frame, so callers run at least one.
    for (auto& [id, count] : Level().m_EliminateTarget) count = 0;
  }
  void WinWithAds(int32_t levelId, int expectedShows) {
    auto ads = std::make_unique<test::ScriptedAds>();
    // The pointer is taken before ownership moves to ADSMgr, and it is good for as long as that
    // mediation stays installed.
    test::ScriptedAds* seen = ads.get();
    ADSMgr::Instance().SetMediation(std::move(ads));
    StartLevel(levelId);
    MeetTargets();
    ASSERT_TRUE(RunUntil(EGameState::GameOver, 20000));
    EXPECT_EQ(seen->Count("Show interstitial " + ADSMgr::Instance().interstitialPlacement()), expectedShows);
    // The placement's name is recorded when an ad was shown and stays blank when none was.
    EXPECT_EQ(ADSMgr::Instance().InterName, expectedShows ? "gamewinads" : "");
  }
  // Milliseconds until the state leaves `s`.
  double TimeIn(EGameState s, double limit = 60000) {
    // Counts from the call and not from when the state was entered, in steps of one 25 ms frame.
    // It gives 0 if the state is already another one, and stops at the limit if it never leaves.
    double t = 0;
    while (GameState::_RunState() == s && t < limit) {
      RunFrames(1);
      t += 25;
    }
    return t;
  }
};
}  // namespace

// Follows the end of the balls twice. The first time leads from LastStep through NoStep to the
// offer in WaitBuy; the second time, with the offer used, NoStep leads to the end of the game.
TEST_F(PlayTest, LastBallDecidesOnlyAfterTheBoardSettled) {
  StartLevel();
  DropLast();
  ASSERT_EQ(GameState::_RunState(), EGameState::LastStep);
  const double t = TimeIn(EGameState::LastStep);
  EXPECT_GE(t, 2000);  // 1 s after the drop plus 1 s after the board is at rest
  EXPECT_EQ(GameState::_RunState(), EGameState::NoStep);
  EXPECT_EQ(UIManager<AddBallViewCtrl>::ViewCtrl(), nullptr);
  const double offer = TimeIn(EGameState::NoStep);
  // Time moves in 25 ms frames, so 975, 1000 and 1025 pass.
  EXPECT_NEAR(offer, 1000, 30);
  EXPECT_EQ(GameState::_RunState(), EGameState::WaitBuy);
  EXPECT_FALSE(Level().FirstAddStep);
  EXPECT_NE(UIManager<AddBallViewCtrl>::ViewCtrl(), nullptr);

  // Back to play (as a purchase does), out of balls again: no second offer.
  GameState::SetRunState(EGameState::Running);
  // Gives the next ball time to come into the hand before it is dropped.
  RunFor(600);
  DropLast();
  TimeIn(EGameState::LastStep);
  ASSERT_EQ(GameState::_RunState(), EGameState::NoStep);
  // With no offer left to make, NoStep ends on the next frame instead of after a second.
  RunFrames(1);
  EXPECT_EQ(GameState::_RunState(), EGameState::GameOver);
  EXPECT_NE(UIManager<FailViewCtrl>::ViewCtrl(), nullptr);
}

// The targets are met after the drop, while the board is still settling. The decision therefore
// has to read them at the end of LastStep and not at the moment of the drop.
TEST_F(PlayTest, LastBallThatMeetsTheTargetsWins) {
  StartLevel();
  DropLast();
  MeetTargets();
  TimeIn(EGameState::LastStep);
  EXPECT_EQ(GameState::_RunState(), EGameState::GameWin);
}

TEST_F(PlayTest, WinSettlesAfterTwoSecondsAndSavesAtOnce) {
  StartLevel(2);
  // Kept to show at the end that winning by itself pays out no gold.
  const int gold = JUserDataMgr::Instance().GetGoldCount();
  MeetTargets();
  RunFrames(1);
  ASSERT_EQ(GameState::_RunState(), EGameState::GameWin);
  // Together with the frame above, at most 1975 ms have passed since the win.
  RunFor(1950);
  EXPECT_EQ(GameState::_RunState(), EGameState::GameWin);  // never before 2000 ms
  ASSERT_TRUE(RunUntil(EGameState::GameOver, 20000));
  EXPECT_NE(UIManager<WinViewCtrl>::ViewCtrl(), nullptr);
  // Written now, not at the next pause.
  const std::string user = tt::Prefs::GetString(JUserDataMgr::kPath);
  // The save must already name level 3 as the next one and hold an entry for the level 2 just won.
  EXPECT_NE(user.find("\"Level\":3"), std::string::npos) << user;
  const std::string levels = tt::Prefs::GetString(JLevelDataMgr::kPath);
  EXPECT_NE(levels.find("\"Level\":2"), std::string::npos) << levels;
  EXPECT_EQ(JBuildDataMgr::Instance().GetCurrentID(), 14001);  // the won building is queued
  EXPECT_EQ(JUserDataMgr::Instance().GetGoldCount(), gold);
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

// The won level's interstitial: none up to level 5, one from level 6.
TEST_F(PlayTest, WinningLevelFiveShowsNoInterstitial) { WinWithAds(5, 0); }
TEST_F(PlayTest, WinningLevelSixShowsAnInterstitial) { WinWithAds(6, 1); }

// Reads the order of the writes from the log, where a store's write leaves a line that starts with
// "Path :".
TEST_F(PlayTest, PauseWritesTheStoresInOrderAndResumeWritesNothing) {
  StartLevel();
  // Every store has something to write.
  JBuildDataMgr::Instance().SetFirstIndex(2);
  JUserDataMgr::Instance().AddGoldCount(1);
  JSoundsDataMgr::Instance().SetMusicSwitch(false);
  JLevelDataMgr::Instance().SetOrAddLevel(1, 2);
  log.Clear();
  MainScript::Instance()->OnApplicationPause(true);
  std::vector<std::string> order;
  for (const auto& l : log.Lines()) {
    // A result of 0 means that the line starts with the text, so lines that merely contain it are
    // skipped.
    if (l.text.rfind("Path :", 0) != 0) continue;
    // The key sits between the six characters of "Path :" and "Str:", so a line "Path
    // :BuildDataStr:..." gives BuildData.
    std::string key = l.text.substr(6, l.text.find("Str:") - 6);
    order.push_back(key);
  }
  const std::vector<std::string> expected{"BuildData", "json/userData.json", "TimeData", "SoundsData", "PostLogData",
                                          "json/levelData"};
  std::vector<std::string> seen;
  // Leaves out keys that are not expected and folds repeats that follow each other. A store
  // written again after another one is kept, and so breaks the comparison.
  for (const auto& k : order)
    if (std::find(expected.begin(), expected.end(), k) != expected.end() && (seen.empty() || seen.back() != k))
      seen.push_back(k);
  EXPECT_EQ(seen, expected);
  log.Clear();
  MainScript::Instance()->OnApplicationPause(false);
  for (const auto& l : log.Lines()) EXPECT_NE(l.text.rfind("Path :", 0), 0u) << l.text;
}

// _RunState gives the last request and not proof that the machine entered that state. Enter was
// removed after boot, yet asking for it still changes the answer.
TEST_F(PlayTest, RunningIgnoresARequestForItself) {
  StartLevel();
  GameState::SetRunState(EGameState::Running);
  EXPECT_EQ(GameState::_RunState(), EGameState::Running);
  // A request the machine ignores still shows as the last request.
  GameState::SetRunState(EGameState::Enter);
  EXPECT_EQ(GameState::_RunState(), EGameState::Enter);
}

TEST_F(PlayTest, QuitPanelOpensOnlyWhileRunning) {
  StartLevel();
  MeetTargets();
  RunFrames(1);
  ASSERT_EQ(GameState::_RunState(), EGameState::GameWin);
  MessageSend::Send(GameRunMes::ExitClick);
  RunFrames(2);
  // The loading built the panel closed; it must still be closed.
  QuitViewCtrl* quit = UIManager<QuitViewCtrl>::ViewCtrl();
  // No controller, no view and a closed view all count as closed.
  EXPECT_TRUE(!quit || !quit->View || !quit->View->IsOpen());
}

// A ball already falling meets the last target while the quit panel is up: the
// win stands, whatever the panel was asked before or after.
struct QuitRace {
  const char* name;
  uint16_t before;  // pressed while running, just before the win (0: none)
  uint16_t after;   // pressed once the level is won (0: none)
};

// Each case fixes what is pressed on the quit panel and on which side of the win, and the outcome
// must be the same for all.
class QuitRaceTest : public PlayTest, public ::testing::WithParamInterface<QuitRace> {};

TEST_P(QuitRaceTest, AWinBehindTheQuitPanelIsKept) {
  const QuitRace& c = GetParam();
  StartLevel(2);
  MessageSend::Send(GameRunMes::ExitClick);
  // The panel has to be ready before anything is pressed on it; the 400 ms after that leave time
  // for it to open.
  ASSERT_TRUE(RunUntil([] { auto* q = UIManager<QuitViewCtrl>::ViewCtrl(); return q && q->ModelReady(); }, 2000));
  RunFor(400);
  if (c.before) {
    // Two frames later the press has been taken but the win follows at once, so a quit or retry
    // already under way has to give in to it.
    MessageSend::Send(c.before);
    RunFrames(2);
  }
  MeetTargets();
  RunFrames(2);
  ASSERT_EQ(GameState::_RunState(), EGameState::GameWin);
  if (c.after) MessageSend::Send(c.after);
  ASSERT_TRUE(RunUntil(EGameState::GameOver, 20000)) << static_cast<int>(GameState::_RunState());
  // Time for a late quit or retry to take the game out of GameOver, if one were still waiting.
  RunFor(2000);
  EXPECT_EQ(GameState::_RunState(), EGameState::GameOver) << "the win panel leads on, not the quit panel";
  EXPECT_FALSE(UIManager<QuitViewCtrl>::ViewCtrl()->ModelReady());
  ASSERT_NE(UIManager<WinViewCtrl>::ViewCtrl(), nullptr);
  EXPECT_TRUE(UIManager<WinViewCtrl>::ViewCtrl()->ModelReady());
  // The progress is the real stake: level 3 is next and level 2 keeps its stars, even when retry
  // was pressed.
  EXPECT_EQ(JUserDataMgr::Instance().GetLevel(), 3);
  EXPECT_GE(JLevelDataMgr::Instance().GetStarByLevel(2), 1);
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, QuitRaceTest,
    ::testing::Values(QuitRace{"NoPress", 0, 0}, QuitRace{"QuitAfterTheWin", 0, QuitMes::QuitClick},
                      QuitRace{"RetryAfterTheWin", 0, QuitMes::RetryClick},
                      QuitRace{"QuitJustBeforeTheWin", QuitMes::QuitClick, 0},
                      QuitRace{"RetryJustBeforeTheWin", QuitMes::RetryClick, 0}),
    [](const auto& test) { return std::string(test.param.name); });

// The pause has already written the stores once. Quitting while paused has to write again, or the
// gold and power changed in between would be lost. The 350 is the starting 100 plus 250.
TEST_F(PlayTest, ClosingTheWindowWhilePausedKeepsWhatChangedSinceThePause) {
  StartLevel();
  tt::Engine::Get().Pause(true);  // focus lost
  JUserDataMgr::Instance().AddGoldCount(250);
  JUserDataMgr::Instance().SetPowerCount(2);
  tt::Engine::Get().Quit();  // the window is closed
  const std::string user = tt::Prefs::GetString(JUserDataMgr::kPath);
  EXPECT_NE(user.find("\"Gold\":350"), std::string::npos) << user;
  EXPECT_NE(user.find("\"Power\":2"), std::string::npos) << user;
}

TEST_F(PlayTest, EachFeatureGuideOpensOnItsFirstLevelOnceAcrossLaunches) {
  const auto dir = std::filesystem::temp_directory_path() / ("tt_flow_guides_" + std::to_string(::getpid()));
  struct Case {
    // The prop id that is stored once the guide of that level has been shown.
    int level, marker;
  };
  // The energy, rocket, star and bottle levels of the shipped table.
  for (Case c : {Case{5, 90005}, Case{8, 90006}, Case{11, 90007}, Case{14, 90008}}) {
    SCOPED_TRACE(c.level);
    // A fresh directory for each level, shared by its two launches, so the second sees the first
    // one's marker and nothing of the other levels.
    std::filesystem::remove_all(dir);
    for (int launch = 0; launch < 2; ++launch) {
      SCOPED_TRACE(launch);
      tt::ProcessState::Reset();
      ASSERT_TRUE(tt::Prefs::Open(dir.string()));
      JUserDataMgr::Instance().SetLevel(c.level);
      StartLevel(c.level);
      RunFor(500);
      GuideViewCtrl* guide = UIManager<GuideViewCtrl>::ViewCtrl();
      EXPECT_EQ(guide != nullptr, launch == 0) << "shown on the first launch only";
      // Stored the moment it opened: a game closed during the guide does not show it again.
      tt::Prefs::Close();
      ASSERT_TRUE(tt::Prefs::Open(dir.string()));
      EXPECT_NE(tt::Prefs::GetString("").find(std::to_string(c.marker)), std::string::npos) << tt::Prefs::GetString("");
    }
    GameRunView* hud = UIManager<GameRunViewCtrl>::ViewCtrl()->_View();
    EXPECT_FALSE(hud->propLockIcon[4]->gameObject()->activeSelf()) << "past the energy level the meter is open";
  }
  tt::Prefs::Close();
  std::filesystem::remove_all(dir);
}

// 40 balls at 1,000,000,000 make 40,000,000,000, far above the 32-bit maximum of 2,147,483,647.
// Wrapped to 32 bits that would be 1,345,294,336, a believable but wrong score, so the test asks
// for exactly the maximum.
TEST_F(PlayTest, LeftoverStepsScoreSaturatesInsteadOfWrapping) {
  StartLevel(2);
  HitSorceDataMgr::Instance().StepScore = 1'000'000'000;
  Level().m_Step = 40;
  MeetTargets();
  RunFrames(1);
  ASSERT_EQ(GameState::_RunState(), EGameState::GameWin);
  EXPECT_EQ(Level().m_Score, INT32_MAX);
  EXPECT_EQ(Level().GetStar(), 3);
}

TEST_F(PlayTest, FailTearsTheBoardDownOutOfSight) {
  StartLevel();
  // Three balls on the board first, so that the teardown has something to clear. The 600 ms let
  // the next ball get ready.
  for (int i = 0; i < 3; ++i) {
    Balls().UndoBall();
    RunFor(600);
  }
  Level().FirstAddStep = false;  // the offer was used: out of balls means the end
  DropLast();
  ASSERT_TRUE(RunUntil(EGameState::GameOver, 30000));
  EXPECT_NE(UIManager<FailViewCtrl>::ViewCtrl(), nullptr);
  for (tt::Transform* root : {CommonRoot::Balls.get(), CommonRoot::Obstacles.get()}) {
    ASSERT_NE(root, nullptr);
    EXPECT_GT(root->childCount(), 0);  // pooled models stay under their root
    for (int i = 0; i < root->childCount(); ++i) {
      tt::Vector3 p = root->GetChild(i)->position();
      // Beyond -100 on either axis counts as out of sight. A model left on the board would show up
      // behind the next level.
      EXPECT_TRUE(p.x < -100 || p.y < -100) << root->GetChild(i)->gameObject()->name() << " at " << p.x << "," << p.y;
    }
  }
  EXPECT_EQ(tt::RunStats::GetInt("targets_met"), 0);
}

// A hammer that is being aimed when the level ends must be put away unspent, whether the level was
// won or lost.
TEST_F(PlayTest, ALevelThatEndsWhileAPropIsAimedLeavesThePropsReady) {
  for (bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "failed");
    // Gives each round a fresh engine. The calls stay paired, because the framework's own SetUp
    // came before the first and its TearDown follows the last.
    TearDown();
    SetUp();
    JUserDataMgr::Instance().AddProp(13000, 2);  // as the chest grants it
    StartLevel();
    ASSERT_TRUE(RunUntil([] { auto* h = UIManager<GameRunViewCtrl>::ViewCtrl(); return h && h->AllReady(); }, 5000));
    MessageSend::Send(GameRunMes::HammerClick);
    // 20 frames are 500 ms, enough for the prop to be in the hand and its panel to exist, as the
    // next lines require.
    RunFrames(20);
    PropLogic& props = *GameLogic::Instance().GetPropLogic();
    ASSERT_TRUE(props.Open);
    ASSERT_NE(UIManager<PropViewCtrl>::ViewCtrl(), nullptr);
    if (won) {
      MeetTargets();
      ASSERT_TRUE(RunUntil(EGameState::GameOver, 30000));
    } else {
      Level().FirstAddStep = false;
      DropLast();
      ASSERT_TRUE(RunUntil(EGameState::GameOver, 30000));
    }
    EXPECT_FALSE(props.Open);
    EXPECT_FALSE(props.InUse());
    EXPECT_EQ(UIManager<PropViewCtrl>::ViewCtrl(), nullptr) << "the prop panel is gone";
    EXPECT_EQ(JUserDataMgr::Instance().GetPropCount(13000), 2) << "an unused prop is not spent";
    // The next level in play takes the next tap.
    GameState::SetRunState(EGameState::Running);
    // This succeeds only if the ended level left no prop in use.
    EXPECT_TRUE(props.CreateAProp(PropType::HammerProp));
    // Puts the new prop away again, so the round does not end with one being aimed.
    props.ResetProp();
  }
}

// Walks the whole way home: the win panel, the stars flying to the chest, the offered building and
// its placing. The play button must stay locked until the building stands, and work afterwards.
TEST_F(PlayTest, WonLevelReturnsToTheTownAndSettlesTheChest) {
  StartLevel(2);
  MeetTargets();
  ASSERT_TRUE(RunUntil(EGameState::GameOver, 20000));
  ASSERT_TRUE(RunUntil([] { return UIManager<WinViewCtrl>::ViewCtrl() && UIManager<WinViewCtrl>::ViewCtrl()->ModelReady(); }, 5000));
  RunFor(3000);  // the stars
  // Sent in place of a touch on the win panel's button, after the stars have had their time.
  MessageSend::Send(WinMes::GoBuildView);
  ASSERT_TRUE(RunUntil(EGameState::Build, 5000));
  EXPECT_EQ(BuildState()->Index, 3);
  BuildLogic* town = GameLogic::Instance().GetBuildLogic();
  ASSERT_TRUE(RunUntil([town] { return town->InTown; }, 5000));
  RunFor(500);
  MainViewCtrl* main = UIManager<MainViewCtrl>::ViewCtrl();
  ASSERT_NE(main, nullptr);
  // The stars fly into the chest; the play button waits for the new building.
  EXPECT_FALSE(main->_View()->playBtn->interactable());
  // The offer comes from the chest's settlement and not from arriving in town, so it takes a while
  // to appear.
  ASSERT_TRUE(RunUntil([town] { return town->Placing(); }, 6000)) << "the chest's settlement offers the building";
  EXPECT_EQ(town->m_CurrentID, 14001);
  ASSERT_TRUE(RunUntil([] { return UIManager<BuildViewCtrl>::ViewCtrl() && UIManager<BuildViewCtrl>::ViewCtrl()->ModelReady(); }, 2000));
  RunFor(600);
  EXPECT_FALSE(main->_View()->playBtn->interactable());
  MessageSend::Send(BuildMes::Build);
  RunFor(100);
  EXPECT_FALSE(town->Placing());
  EXPECT_TRUE(main->DoComeBack);  // the placed building reopened it
  EXPECT_TRUE(main->_View()->playBtn->interactable());
  EXPECT_TRUE(tt::Input::multiTouchEnabled());
  EXPECT_FALSE(MusicMgr::Instance().m_Musics.empty());
  EXPECT_EQ(GameLogic::Instance().GetLevelLogic()->m_LevelID, 3);  // the saved level, for the next play
  // Leaving the town has to switch multi-touch off again, because a visit turns it on.
  town->ClosBuildLogic();
  EXPECT_FALSE(tt::Input::multiTouchEnabled());
  EXPECT_FALSE(town->OperationBbuild);
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

// The game ends (killed: nothing more is written) after a win and before its
// building is placed. The next launch offers that building in the town, once, and
// the one after that finds it placed and nothing on offer.
TEST_F(PlayTest, AWonBuildingLeftUnplacedByAKillIsOfferedAtTheNextLaunchOnce) {
  const auto dir = std::filesystem::temp_directory_path() / ("tt_flow_queued_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(tt::Prefs::Open(dir.string()));
  StartLevel(2);
  MeetTargets();
  ASSERT_TRUE(RunUntil(EGameState::GameOver, 20000));
  // Resets without a pause or a quit first, so the stores get no last write, as in a kill. What
  // the next boot finds was saved when the level was won.
  auto relaunch = [this, &dir] {
    tt::ProcessState::Reset();
    ASSERT_TRUE(tt::Prefs::Open(dir.string()));
    Boot();
  };
  relaunch();
  BuildLogic* town = Town();
  ASSERT_NE(town, nullptr);
  // The offer has to come from the stored queue, since no win happened in this launch.
  ASSERT_TRUE(RunUntil([town] { return town->Placing(); }, 6000)) << "the won building is offered";
  EXPECT_EQ(town->m_CurrentID, 14001);
  ASSERT_TRUE(RunUntil(
      [] { return UIManager<BuildViewCtrl>::ViewCtrl() && UIManager<BuildViewCtrl>::ViewCtrl()->ModelReady(); }, 2000));
  RunFor(600);
  EXPECT_FALSE(UIManager<MainViewCtrl>::ViewCtrl() && UIManager<MainViewCtrl>::ViewCtrl()->View &&
               UIManager<MainViewCtrl>::ViewCtrl()->View->IsOpen())
      << "the main screen makes way for the build panel";
  MessageSend::Send(BuildMes::Build);
  RunFor(600);
  EXPECT_FALSE(town->Placing());
  MainViewCtrl* main = UIManager<MainViewCtrl>::ViewCtrl();
  // Once the building is placed the main screen must be back, with its play button working.
  ASSERT_TRUE(main && main->ModelReady());
  EXPECT_TRUE(main->_View()->playBtn->interactable());

  relaunch();
  // Fetched again, because the earlier pointer belongs to the launch that the reset ended.
  town = Town();
  ASSERT_NE(town, nullptr);
  // As long as the wait that found the offer in the launch before, so a repeated offer would have
  // shown by now.
  RunFor(6000);
  EXPECT_FALSE(town->Placing()) << "placed once";
  // The won building comes second in the town's list. The size is asserted first because the next
  // line indexes it.
  ASSERT_EQ(town->m_Builds.size(), 2u);
  EXPECT_EQ(town->m_Builds[1]->m_ID, 14001);
  tt::Prefs::Close();
  std::filesystem::remove_all(dir);
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);
}

}  // namespace game
