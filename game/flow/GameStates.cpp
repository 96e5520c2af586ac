/*
 * Carries the game from boot through the town and a level to its result, as states that watch for
 * their own end condition and request the next through GameState::SetRunState. Enter waits for the
 * data tables and has the hub built, then goes to Build (the town) or Loading. A level runs
 * through Loading and Running to GameWin, or through LastStep and NoStep to the offer in WaitBuy,
 * a win or a fail. Both results end in GameOver. The states share the hub's logic objects, so
 * Enter's InitLogics must run before the others are used.
 */
#include "game/flow/GameStates.h"

#include <exception>

#include "Frame/assets/SceneMgr.h"
#include "Frame/audio/AudioMgr.h"
#include "Frame/audio/MusicMgr.h"
#include "Frame/store/JLevelDataMgr.h"
#include "Frame/store/JSoundsDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "Frame/store/SaveAll.h"
#include "Frame/tables/TXTReadMgr.h"
#include "Frame/ui/UIManager.h"
#include "engine/app/Launch.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/app/Engine.h"
#include "game/balls/BallDataMgr.h"
#include "game/balls/BallLogic.h"
#include "game/flow/FlowStats.h"
#include "game/flow/LevelWarmup.h"
#include "game/hub/BuildLogic.h"
#include "game/hub/EnergyLogic.h"
#include "game/hub/EntityLogic.h"
#include "game/hub/GameLogic.h"
#include "game/hub/SceneLogic.h"
#include "game/hub/TreeLevelPosMgr.h"
#include "game/obstacles/ObstacleLogic.h"
#include "game/props/PropLogic.h"
#include "game/rules/HitSorceDataMgr.h"
#include "game/rules/LevelDataMgr.h"
#include "game/rules/LevelLogic.h"
#include "game/rules/SystemDataMgr.h"
#include "game/rules/TScoreStarMgr.h"
#include "game/views/ADSMgr.h"
#include "game/views/AddBallView.h"
#include "game/views/FailView.h"
#include "game/views/GameRunView.h"
#include "game/views/GoalsLandView.h"
#include "game/views/LevelCompleteView.h"
#include "game/views/LevelPanels.h"
#include "game/views/MainView.h"
#include "game/views/PanelLinks.h"
#include "game/views/LevelView.h"
#include "game/views/PanelStubs.h"
#include "game/views/WinView.h"
#include "services/identity/RealNameVerify.h"
#include "services/publisher/ReportManager.h"
#include "services/server/LogDataTool.h"

namespace game {

namespace {
constexpr const char* kBuildScene = "BuildScene/BuildScene";
constexpr int32_t kMusicFirst = 30001;
constexpr int32_t kMusicCount = 2;
constexpr int32_t kNoStepSound = 30068;

enum WarStatus : int32_t { kWarStart = 2, kWarWin = 4, kWarFail = 5 };

GameRunViewCtrl* Hud() { return UIManager<GameRunViewCtrl>::ViewCtrl(); }

// Running, LastStep, NoStep and GameWin call this every frame and BallPhysicsStep every fixed
// step, so the board goes on moving after the last ball and during the win. The other states step
// neither.
void StepEntities(const GameLogic& hub, float ms) {
  if (EntityLogic* e = hub.GetEntityLogic()) e->UpdateEntityState(ms);
}
// FlowStats::LevelEnded takes the larger of this and the best combo already counted: with 4
// counted and 6 still running it reports 6. Zero, for a missing ball logic, leaves the counted
// best as it is.
int32_t ComboNow(const GameLogic& hub) {
  const BallLogic* b = hub.GetBallLogic();
  return b ? b->m_DoubleHit : 0;
}
void BallPhysicsStep(const GameLogic& hub) {
  if (BallLogic* b = hub.GetBallLogic()) b->OnPhysicsStep();
}
void WarInfo(int32_t status, int32_t stars, int32_t steps) {
  LogDataTool::LogEvent(CTSEnum::Req_WarInfo, {status, stars, steps});
}
}  // namespace

// Each state keeps a reference to `hub` and a pointer to `owner`, so both must outlive the states
// added here.
void InstallGameStates(CurrentGameState& owner, GameLogic& hub) {
  owner.AddState(EGameState::Enter, std::make_unique<GameStateEnter>(&owner, hub));
  owner.AddState(EGameState::Build, std::make_unique<GameStateBuild>(&owner, hub));
  owner.AddState(EGameState::Loading, std::make_unique<GameStateLoading>(&owner, hub));
  owner.AddState(EGameState::Running, std::make_unique<GameStateRunning>(&owner, hub));
  owner.AddState(EGameState::LastStep, std::make_unique<GameStateLastStep>(&owner, hub));
  owner.AddState(EGameState::NoStep, std::make_unique<GameStateNoStep>(&owner, hub));
  owner.AddState(EGameState::WaitBuy, std::make_unique<GameStateWaitBuy>(&owner, hub));
  owner.AddState(EGameState::GameWin, std::make_unique<GameStateGameWin>(&owner, hub));
  owner.AddState(EGameState::GameFail, std::make_unique<GameStateGameFail>(&owner, hub));
  owner.AddState(EGameState::GameOver, std::make_unique<GameStateGameOver>(&owner, hub));
}

// ---------------------------------------------------------------- Enter

bool GameStateEnter::RealNameVerified() { return RealNameVerify::Instance().CountsAsVerified(); }

void GameStateEnter::OnEnter(const tt::Objects&) {
  Log::Debug("FSM Enter");
  watch_.Reset();
  // Cleared before the request below, so that an answer arriving inside the ReadyData call is not
  // wiped out again.
  treeReady = false;
  TreeLevelPosMgr::Instance().ReadyData([this] { TreeReady(); });
  PerLoad();
  SetSounds();
  SetLastVersionData();
}

void GameStateEnter::PerLoad() {
  using namespace Utils::Tables;
  using namespace TXTData;
  TXTReadMgr<TTreeLevelPos>::GetData(std::string(TTreeLevelPos::TableKey));
  TXTReadMgr<TSounds>::GetData(std::string(TSounds::TableKey));
  TXTReadMgr<TItems>::GetData(std::string(TItems::TableKey));
  TXTReadMgr<TBalls>::GetData(std::string(TBalls::TableKey));
  TXTReadMgr<TObstacle>::GetData(std::string(TObstacle::TableKey));
  TXTReadMgr<TChest>::GetData(std::string(TChest::TableKey));
  TXTReadMgr<TCommodits>::GetData(std::string(TCommodits::TableKey));
  TXTReadMgr<TVideos>::GetData(std::string(TVideos::TableKey));
  // OnUpdate waits for the ModelReady flags of these five managers. The results of the table reads
  // above are dropped, and this state does not test them by name; a new manager that play depends
  // on needs a line here, in OnUpdate and in Pending.
  BallDataMgr::Instance().ReadyBallData();
  SystemDataMgr::Instance().ReadyData();
  TScoreStarMgr::Instance().ReadyData();
  HitSorceDataMgr::Instance().ReadyData();
  LevelDataMgr::Instance().ReadyData();
}

void GameStateEnter::SetSounds() {
  // While the saved level is still 1 the stored sound switches are not applied and no music is
  // started from here.
  if (JUserDataMgr::Instance().GetLevel() == 1) return;
  JSoundsDataMgr& sounds = JSoundsDataMgr::Instance();
  AudioMgr::SetAudioState(sounds.GetAudioSwitch());
  MusicMgr::SetMusicState(sounds.GetMusicSwitch());
  if (sounds.GetMusicSwitch()) {
    MusicMgr::RandomPlay(kMusicFirst, kMusicCount);
  } else {
    MusicMgr::Stop();
  }
}

void GameStateEnter::SetLastVersionData() {
  JLevelDataMgr& levels = JLevelDataMgr::Instance();
  if (levels.HasSet()) return;
  // A quit asked for meanwhile wins; the migration runs again at the next launch.
  if (levels.GrantPassedLevels(JUserDataMgr::Instance().GetLevel(), [] { return tt::Engine::StopSignalled(); }))
    levels.SetHasSet();
}

void GameStateEnter::TreeReady() {
  if (treeReady) return;  // a re-read of the map table does not build the hub twice
  UIManager<MainViewCtrl>::OpenFrom({false});
  UIManager<MainViewCtrl>::CloseFrom();
  LogDataTool::LogEvent(CTSEnum::Req_Login);
  hub_.InitLogics(views::Panels());
  // Attach puts its counting meter in front of the context's energy meter, so it can only follow
  // InitLogics. treeReady goes up after both, and OnUpdate takes it as the sign that the hub can
  // be used.
  FlowStats::Attach(hub_.Context());
  if (auto* r = TavroSDK::ReportManager::Instance()) r->StartMineGame("DefaultGame");
  treeReady = true;
}

// Lists by name what is still missing, parted by commas, for example "BallDataMgr, LevelDataMgr".
// Exists() is asked before Instance(), so a manager that is not there yet counts as pending
// without being touched.
std::string GameStateEnter::Pending() const {
  std::string what;
  auto add = [&what](bool ready, const char* name) {
    if (ready) return;
    if (!what.empty()) what += ", ";
    what += name;
  };
  add(treeReady && hub_.Inited(), "level map data (TreeLevelPosMgr)");
  add(BallDataMgr::Exists() && BallDataMgr::Instance().ModelReady, "BallDataMgr");
  add(SystemDataMgr::Exists() && SystemDataMgr::Instance().ModelReady, "SystemDataMgr");
  add(TScoreStarMgr::Exists() && TScoreStarMgr::Instance().ModelReady, "TScoreStarMgr");
  add(HitSorceDataMgr::Exists() && HitSorceDataMgr::Instance().ModelReady, "HitSorceDataMgr");
  add(LevelDataMgr::Exists() && LevelDataMgr::Instance().ModelReady, "LevelDataMgr");
  return what;
}

void GameStateEnter::OnUpdate(float ms) {
  // The hub is built from the level-map data: leaving before it would start a
  // level without its logic objects.
  const bool ready = treeReady && BallDataMgr::Instance().ModelReady && SystemDataMgr::Instance().ModelReady &&
                     TScoreStarMgr::Instance().ModelReady && HitSorceDataMgr::Instance().ModelReady &&
                     LevelDataMgr::Instance().ModelReady;
  if (!ready) {
    // Pending is handed over as a callable, so the text is not put together here on every waiting
    // frame.
    watch_.Tick(ms, "Enter", [this] { return Pending(); });
    return;
  }
  const int32_t saved = JUserDataMgr::Instance().GetLevel();
  const int32_t asked = tt::Launch::Get().level;
  // A level asked for at launch goes first, whatever is saved: 12 loads level 12 even with level 3
  // saved. With nothing asked (0 or less), a verified player still on level 1 goes straight into
  // it, and everyone else starts in the town with Index 1 and no come-back.
  if (asked > 0) {
    hub_.GetLevelLogic()->SetLevelID(asked, 0);
    GameState::SetRunState(EGameState::Loading);
  } else if (RealNameVerified() && saved == 1) {
    hub_.GetLevelLogic()->SetLevelID(1, 0);
    GameState::SetRunState(EGameState::Loading);
  } else {
    GameState::SetRunState(EGameState::Build, {1, false});
  }
}

void GameStateEnter::OnExit(const tt::Objects&) {
  // Runs once per process: the state leaves the table (the machine keeps it alive).
  Owner()->RemoveState(EGameState::Enter);
}

// ---------------------------------------------------------------- Build

void GameStateBuild::OnEnter(const tt::Objects& objects) {
  // Tells why the town opens: 1 from boot, 0 after a level that could not be loaded, 2 to play
  // again at once, 3 with a win to show. BuildSceneInitSuccess acts on it when the scene arrives,
  // so it has to be kept until then.
  Index = tt::BoxInt(objects, 0);
  const bool doComeBack = tt::BoxBool(objects, 1);
  Log::Debug(" Index = " + std::to_string(Index));
  UIManager<BoxBarViewCtrl>::OpenFrom({false});
  UIManager<MainViewCtrl>::OpenFrom({doComeBack});
  // visit_ is the token's only owner, so replacing it here or dropping it in OnExit expires the
  // weak_ptr in an older callback. `this` could not tell two visits apart, because the same state
  // object serves them all.
  visit_ = std::make_shared<int>(0);
  std::weak_ptr<int> visit = visit_;
  Utils::Address::SceneMgr::LoadScene(kBuildScene, [this, visit](const std::string& name) {
    if (!visit.expired()) BuildSceneInitSuccess(name);
  });
}

void GameStateBuild::OnExit(const tt::Objects&) { visit_.reset(); }

void GameStateBuild::BuildSceneInitSuccess(const std::string& sceneName) {
  LevelLogic* level = hub_.GetLevelLogic();
  // A retry plays the level just played (it may be an older one chosen on the map);
  // everything else comes back to the saved level.
  const int32_t played = level ? level->m_LevelID : 0;
  const int32_t saved = JUserDataMgr::Instance().GetLevel();
  // With level 9 saved and level 4 just played, Index 2 selects 4 and any other Index selects 9. A
  // retry of a level beyond the saved one, or of none (0), also falls back to 9. `played` is read
  // before this call because the win case below still needs the old number.
  if (level) level->SetLevelID(Index == 2 && played >= 1 && played <= saved ? played : saved, 0);
  if (SceneLogic* scene = hub_.GetSecneLogic()) scene->SceneInit(sceneName);
  if (BuildLogic* build = hub_.GetBuildLogic()) build->InitMap(Index == 1);
  switch (Index) {
    case 3:
      // A standard exception from the win display is logged and stops here instead of passing up
      // into the scene loader's callback. If the main view throws, the box bar below is not opened
      // on this visit.
      try {
        if (MainViewCtrl* main = UIManager<MainViewCtrl>::ViewCtrl()) {
          main->AllUIMove();
          if (level) main->NoteWin(played, level->GetStar());
        }
        UIManager<BoxBarViewCtrl>::OpenFrom({true});
      } catch (const std::exception& e) {
        Log::DebugError(e.what());
      }
      break;
    case 2:
      if (MainViewCtrl* main = UIManager<MainViewCtrl>::ViewCtrl()) main->PlayGame();
      break;
    default:
      // Index 0 and 1 both end here: a failed load and a boot have neither a win to show nor a
      // level to start.
      if (BuildLogic* build = hub_.GetBuildLogic()) build->OfferWaiting();
      break;
  }
}

// ---------------------------------------------------------------- Loading

void GameStateLoading::OnEnter(const tt::Objects&) {
  WarmLevelAssets();
  WarmLevelPools();
  views::ReadyLevelPanels();
  Log::Debug("FSM Loading");
  // The state object is reused, so this is still true from the level before. Left alone, OnUpdate
  // could start play before the new scene is in.
  sceneReady_ = false;
  watch_.Reset();
  visit_ = std::make_shared<int>(0);
  std::weak_ptr<int> visit = visit_;
  LevelLogic* level = hub_.GetLevelLogic();
  if (!level) {
    Log::DebugError("Loading: no level logic; back to the town");
    GameState::SetRunState(EGameState::Build, {0, false});
    return;
  }
  // Loading is a chain: this answer leads to RefeshLevelBack, which asks for the scene, whose
  // answer leads to SceneInitSuccess, which raises sceneReady_. Both callbacks carry the token of
  // this visit, so leaving the state cuts the chain wherever it has got to.
  level->RefeshLevel([this, visit](bool loaded) {
    if (!visit.expired()) RefeshLevelBack(loaded);
  });
}

void GameStateLoading::OnExit(const tt::Objects&) { visit_.reset(); }

void GameStateLoading::RefeshLevelBack(bool loaded) {
  LevelLogic* level = hub_.GetLevelLogic();
  if (!loaded || !level || !level->HasLevel()) {
    // Never play the rules of the level before: back to the town instead.
    Log::DebugError("Loading: level " + std::to_string(level ? level->m_LevelID : 0) + " could not be read; back to the town");
    GameState::SetRunState(EGameState::Build, {0, false});
    return;
  }
  // The town's views close only now that the level has been read; a failed read returns above and
  // leaves them to the Build state.
  UIManager<MainViewCtrl>::CloseFrom();
  UIManager<LevelViewCtrl>::CloseFrom();
  std::weak_ptr<int> visit = visit_;
  // The scene is chosen by the level just read, so this cannot be asked for earlier: m_SceneID 3
  // gives "Maps/Scene_3".
  Utils::Address::SceneMgr::LoadScene("Maps/Scene_" + std::to_string(level->m_SceneID), [this, visit](const std::string& name) {
    if (!visit.expired()) SceneInitSuccess(name);
  });
  // Taken when the scene is requested, so a time measured from it includes loading. The
  // level_seconds of FlowStats start later, at LevelStarted.
  level->StartTime = static_cast<float>(tt::Time::realtimeSinceStartup());
}

void GameStateLoading::SceneInitSuccess(const std::string& sceneName) {
  // Used without a null test: RefeshLevelBack, which asks for the scene, has already checked it.
  LevelLogic* level = hub_.GetLevelLogic();
  if (level->m_LevelID == 1) LogDataTool::LogEvent(CTSEnum::Req_GuideSatge, {0});
  if (SceneLogic* scene = hub_.GetSecneLogic()) scene->SceneInit(sceneName);
  UIManager<GameRunViewCtrl>::OpenFrom({false, true});
  WarInfo(kWarStart, 0, 0);
  UIManager<GoalsLandViewCtrl>::OpenFrom();
  if (ObstacleLogic* obstacles = hub_.GetObstacleLogic()) obstacles->InitObstacle();
  // Zeroes the merge and combo counters and starts the level's clock, so it must come before play;
  // otherwise the figures of the last level would run on into this one.
  FlowStats::LevelStarted(level->m_LevelID);
  // Raised last, because the HUD and the obstacle layout that OnUpdate tests next are only set
  // going by the lines above.
  sceneReady_ = true;
}

// Names the conditions OnUpdate tests, in the same order; a change to one belongs in the other
// too. A missing HUD gives three entries, since its view and slide-in cannot be ready without it.
std::string GameStateLoading::Pending() const {
  std::string what;
  auto add = [&what](bool ready, const char* name) {
    if (ready) return;
    if (!what.empty()) what += ", ";
    what += name;
  };
  GameRunViewCtrl* hud = Hud();
  ObstacleLogic* obstacles = hub_.GetObstacleLogic();
  BallLogic* balls = hub_.GetBallLogic();
  add(sceneReady_, "the level scene");
  add(hud != nullptr, "the HUD controller");
  add(hud && hud->ModelReady(), "the HUD view");
  add(hud && hud->ComeBackOK, "the HUD slide-in");
  add(obstacles && obstacles->ObstacleLoading, "the obstacle layout to start");
  add(obstacles && obstacles->LoadComplete(), "every obstacle model");
  add(balls && balls->LoadComplete(), "every ball model");
  return what;
}

void GameStateLoading::OnUpdate(float ms) {
  GameRunViewCtrl* hud = Hud();
  ObstacleLogic* obstacles = hub_.GetObstacleLogic();
  BallLogic* balls = hub_.GetBallLogic();
  // ObstacleLoading is required as well as LoadComplete, so a layout that has not started is not
  // taken for a finished one. The null tests come first in the chain, which lets the lines after
  // the wait use both pointers freely.
  const bool ready = sceneReady_ && hud && hud->ModelReady() && hud->ComeBackOK && obstacles && obstacles->ObstacleLoading &&
                     obstacles->LoadComplete() && balls && balls->LoadComplete();
  if (!ready) {
    watch_.Tick(ms, "Loading", [this] { return Pending(); });
    return;
  }
  balls->Active();
  obstacles->Active();
  if (auto* r = TavroSDK::ReportManager::Instance()) r->NewReportGameStart(hub_.GetLevelLogic()->m_LevelID);
  // LevelInPlay follows the switch to Running and opens play from the next frame: called in frame
  // 500, it makes InPlay true from 501 on, so the work of this frame stays out of the play
  // figures.
  GameState::SetRunState(EGameState::Running);
  FlowStats::LevelInPlay();
}

// ---------------------------------------------------------------- Running

void GameStateRunning::OnUpdate(float ms) {
  StepEntities(hub_, ms);
  // The step may have switched the state (the last ball dropped): only a state
  // still running can be won from here.
  if (GameState::_RunState() != EGameState::Running) return;
  // Tested every frame, so a level is won as soon as CheckWin holds, even with steps left; GameWin
  // then turns those into score.
  if (LevelLogic* level = hub_.GetLevelLogic(); level && level->CheckWin()) GameState::SetRunState(EGameState::GameWin);
}

void GameStateRunning::OnFixedUpdate(float) { BallPhysicsStep(hub_); }

// ---------------------------------------------------------------- LastStep

void GameStateLastStep::OnEnter(const tt::Objects&) {
  Log::Debug("FSM LastStep");
  timer = 0;
  // Puts the state back into its first phase. The object is reused, and the flags of an earlier
  // visit would let it skip the wait for the ball.
  BallDown = true;
  StartCheck = false;
  watch_.Reset();
}

// Three phases share one timer: a fixed wait for the last ball, a wait until the board has
// settled, then one more second before the result. At 16 ms a frame the first wait ends on the
// 63rd update (1008 ms), and the timer is zeroed for the next use.
void GameStateLastStep::OnUpdate(float ms) {
  StepEntities(hub_, ms);
  if (BallDown) {
    timer += ms;
    if (timer >= LastStepTimes) {
      timer = 0;
      BallDown = false;
    }
  } else if (StartCheck) {
    // CheckGameOver is not asked again in this second; once the board has settled, the result is
    // decided when the time is up.
    timer += ms;
    if (timer >= 1000) {
      timer = 0;
      LevelLogic* level = hub_.GetLevelLogic();
      // The last ball can still win the level, so CheckWin is asked once more. Without a level
      // logic this goes to NoStep, which then fails the level.
      GameState::SetRunState(level && level->CheckWin() ? EGameState::GameWin : EGameState::NoStep);
    }
  } else {
    EntityLogic* e = hub_.GetEntityLogic();
    StartCheck = e && e->CheckGameOver();
    if (!StartCheck) watch_.Tick(ms, "LastStep", [] { return std::string("the board to settle"); });
  }
}

void GameStateLastStep::OnFixedUpdate(float) { BallPhysicsStep(hub_); }

// ---------------------------------------------------------------- NoStep

void GameStateNoStep::OnEnter(const tt::Objects&) {
  AudioMgr::Play(kNoStepSound);
  timer = 0;
  Log::Debug("FSM NOStep");
}

void GameStateNoStep::OnUpdate(float ms) {
  StepEntities(hub_, ms);
  LevelLogic* level = hub_.GetLevelLogic();
  // FirstAddStep is true while the extra-balls offer is still open to this level. WaitBuy clears
  // it, so running out of balls a second time fails at once, without the one-second wait below.
  if (!level || !level->FirstAddStep) {
    GameState::SetRunState(EGameState::GameFail);
    return;
  }
  timer += ms;
  if (timer >= times) {
    timer = 0;
    GameState::SetRunState(EGameState::WaitBuy);
  }
}

void GameStateNoStep::OnFixedUpdate(float) { BallPhysicsStep(hub_); }

// ---------------------------------------------------------------- WaitBuy

void GameStateWaitBuy::OnEnter(const tt::Objects&) {
  Log::Debug("FSM WaitBuy");
  // Cleared when the offer is shown, not when it is taken up: a player who declines has used it
  // too.
  if (LevelLogic* level = hub_.GetLevelLogic()) level->FirstAddStep = false;
  UIManager<AddBallViewCtrl>::OpenFrom();
}

// ---------------------------------------------------------------- GameWin

void GameStateGameWin::OnEnter(const tt::Objects&) {
  Log::Debug("FSM Win");
  done_ = false;
  watch_.Reset();
  GameWin();
  timer = 0;
}

void GameStateGameWin::GameWin() {
  LevelLogic* level = hub_.GetLevelLogic();
  if (GameRunViewCtrl* hud = Hud()) {
    hud->RefreshBtnState();
    hud->BaseLandAnimLeave();
  }
  UIManager<LevelCompleteViewCtrl>::OpenFrom();
  if (!level) return;
  // Must come before m_Step is read: the copy kept here feeds the score bonus, the war report and,
  // later, the steps left in LevelEnded.
  level->SetSurplusStep();
  m_Step = level->m_Step;
  if (BallLogic* balls = hub_.GetBallLogic()) balls->WinHideHelp();
  // Up to and including FinalyBallLevel, leftover steps are paid as score here: 5 steps at a
  // StepScore of 100 add 500. The product saturates, so a huge value stops at the limit instead of
  // wrapping round to a negative score. Above that level no bonus is added at this point.
  if (level->m_LevelID <= SystemDataMgr::Instance().FinalyBallLevel())
    level->AddScore(tt::Mathf::SaturatingMul(m_Step, HitSorceDataMgr::Instance().StepScore));
  WarInfo(kWarWin, level->GetStar(), m_Step);
  JUserDataMgr::Instance().WriteData();
}

void GameStateGameWin::OnUpdate(float ms) {
  StepEntities(hub_, ms);
  if (EnergyLogic* energy = hub_.GetEnergyLogic()) energy->CreateEndStepEnergy(ms);
  timer += ms;
  // Kept for UpdateWin, which takes no argument but has to pass the frame time to its watch.
  lastMs_ = ms;
  // The win shows for at least two seconds. After that UpdateWin is tried every frame until the
  // board has settled, and done_ stops it from then on.
  if (timer >= WinViewTimes && !done_) UpdateWin();
}

void GameStateGameWin::OnFixedUpdate(float) { BallPhysicsStep(hub_); }

bool GameStateGameWin::UpdateWin() {
  EntityLogic* e = hub_.GetEntityLogic();
  LevelLogic* level = hub_.GetLevelLogic();
  if (!e || !level || !e->CheckGameOver()) {
    watch_.Tick(lastMs_, "GameWin", [] { return std::string("the board to settle"); });
    return false;
  }
  // Set before anything is paid out, so a further update in this state cannot report or save the
  // win twice, or add a second entry to the run's levels.
  done_ = true;
  const int32_t levelId = level->m_LevelID;
  // The ad starts with level 6 itself; a win on level 5 shows none.
  if (levelId >= kAdFromLevel) ADSMgr::Instance().ShowInters("gamewinads");
  Log::Warning("最终得分:" + std::to_string(level->m_Score));
  tt::Time::setTimeScale(1);
  if (BuildLogic* build = hub_.GetBuildLogic()) build->GetFirstBuilds();
  if (GameRunViewCtrl* hud = Hud()) {
    hud->isFirstClick = true;
    hud->SkipBtnEnable(false);
  }
  if (PropLogic* props = hub_.GetPropLogic()) props->ResetAllProps();
  UIManager<WinViewCtrl>::OpenFrom();
  UIManager<AddBallViewCtrl>::CloseFrom();
  UIManager<FailViewCtrl>::DisposeFrom();
  // Asking for GameOver does not end this method: the report, the saves and the figures below
  // still run, on local copies and the hub's level.
  GameState::SetRunState(EGameState::GameOver);
  const int32_t stars = level->GetStar();
  if (auto* r = TavroSDK::ReportManager::Instance()) r->NewReportGameComplete(levelId, stars, level->m_Score);
  // A won level is saved at once: a crash before the next pause must not lose it.
  JUserDataMgr::Instance().AddLevel(levelId);
  JLevelDataMgr::Instance().SetOrAddLevel(levelId, stars);
  // Comes after both stores have taken the win, so that the save holds the new level and its
  // stars.
  SaveAll::OnLevelWon();
  FlowStats::LevelEnded("win", *level, m_Step, ComboNow(hub_));
  return true;
}

// ---------------------------------------------------------------- GameFail

void GameStateGameFail::OnEnter(const tt::Objects&) {
  WarInfo(kWarFail, 0, 0);
  // The figures are taken before EndFail resets the entities, while the running combo can still be
  // read from the board. Steps left are given as 0, since a level fails only after NoStep.
  if (LevelLogic* level = hub_.GetLevelLogic()) FlowStats::LevelEnded("fail", *level, 0, ComboNow(hub_));
  if (auto* r = TavroSDK::ReportManager::Instance(); r && hub_.GetLevelLogic())
    r->NewReportGameFail(hub_.GetLevelLogic()->m_LevelID, hub_.GetLevelLogic()->GetStar(), hub_.GetLevelLogic()->m_Score);
  EndFail();
  Log::Warning("FSM Fail");
}

// Unlike a win, a fail does not wait for the board: the view opens and GameOver is requested while
// the state is still being entered.
void GameStateGameFail::EndFail() {
  if (GameRunViewCtrl* hud = Hud()) hud->isFirstClick = true;
  UIManager<FailViewCtrl>::OpenFrom();
  hub_.ResetAllEntity();  // the prop panel goes with a prop in use
  GameState::SetRunState(EGameState::GameOver);
}

// ---------------------------------------------------------------- GameOver

void GameStateGameOver::OnEnter(const tt::Objects&) { Log::Warning("FSM GameOver"); }

}  // namespace game
