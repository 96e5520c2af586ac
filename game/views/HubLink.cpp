// The panels' hooks, wired to the logic hub and the game state machine. Each hook
// looks its object up on every call: the hub's objects appear only after the first
// data load.
#include "game/balls/BallLogic.h"
#include "game/hub/BuildLogic.h"
#include "game/hub/CameraLogic.h"
#include "game/hub/EnergyLogic.h"
#include "game/hub/GameLogic.h"
#include "game/hub/GameState.h"
#include "game/hub/PrepareLogic.h"
#include "game/hub/SceneLogic.h"
#include "game/views/ViewServices.h"
#include "services/server/LogDataTool.h"

ViewServices::ViewServices() {
  IsRunning = [] { return GameState::_RunState() == EGameState::Running; };
  IsGameOver = [] { return GameState::_RunState() == EGameState::GameOver; };
  // The state receives the index first and the back flag second.
  ToBuild = [](int32_t index, bool back) { GameState::SetRunState(EGameState::Build, {index, back}); };
  ToLoading = [] { GameState::SetRunState(EGameState::Loading); };
  ToRunning = [] { GameState::SetRunState(EGameState::Running); };
  ToGameFail = [] { GameState::SetRunState(EGameState::GameFail); };

  // Without ball logic the answer is false, so a caller can treat "not there yet" like a move that
  // was not made.
  UpdateCurrentBallPos = [](float x) {
    game::BallLogic* b = GameLogic::GetBallLogic();
    return b && b->UpdateCurrentBallPos(x);
  };
  ResetBallStartPos = [] {
    if (auto* b = GameLogic::GetBallLogic()) b->ResetBallStartPos();
  };
  UndoBall = [] {
    if (auto* b = GameLogic::GetBallLogic()) b->UndoBall();
  };
  BallStart = [] {
    if (auto* b = GameLogic::GetBallLogic()) b->StartDeal();
  };

  // Level and Strength pass on the hub's pointer as it is, while the hooks around them test theirs
  // before using it.
  Level = [] { return GameLogic::GetLevelLogic(); };
  Strength = [] { return GameLogic::GetStrengthLogic(); };
  ResetAllEntity = [] {
    // Instance is reached only once the hub exists, so a reset asked for before that does nothing.
    if (GameLogic::Exists()) GameLogic::Instance().ResetAllEntity();
  };
  RefeshStepText = [] {
    if (auto* s = GameLogic::GetSecneLogic()) s->RefeshStepText();
  };
  // The sign is turned to make a distance: a camera at z -30 gives 30, which is also the answer
  // while there is no camera logic.
  CameraDistance = [] { return CameraLogic::Exists() ? -CameraLogic::Instance().m_CameraZ() : 30.f; };

  ShowEnergySphere = [](tt::Transform* t) {
    if (auto* e = GameLogic::GetEnergyLogic()) e->ShowEnergySphere(t);
  };
  SetEnergyGameWin = [](bool on) {
    if (auto* e = GameLogic::GetEnergyLogic()) e->SetGameWin(on);
  };
  GameWinWithStep = [] {
    if (auto* e = GameLogic::GetEnergyLogic()) e->GameWinWithStep();
  };

  PrepareReady = [] {
    if (auto* p = GameLogic::GetPrepareLogic()) p->Ready();
  };
  // The item type arrives as a plain number and is cast back here. False means that nothing was
  // added, also when the prepare logic is absent, so the caller must not count the ball as taken.
  AddPrePareBall = [](int32_t type, int32_t n) {
    auto* p = GameLogic::GetPrepareLogic();
    return p && p->AddPrePareBall(static_cast<ItemType>(type), n);
  };
  // Has no result: without prepare logic the request is dropped silently, as in SetPrePareType.
  SubPrePareBall = [](int32_t type) {
    if (auto* p = GameLogic::GetPrepareLogic()) p->SubPrePareBall(static_cast<ItemType>(type));
  };
  SetPrePareType = [](int32_t type) {
    if (auto* p = GameLogic::GetPrepareLogic()) p->SetPrePareType(static_cast<ItemType>(type));
  };

  // No prop logic yet: every prop request is refused and no shop opens.
  CreateAProp = [](int32_t) { return false; };

  SetControlBuild = [](bool on) {
    if (auto* b = GameLogic::GetBuildLogic()) b->SetControlBuild(on);
  };
  ClosBuildLogic = [] {
    if (auto* b = GameLogic::GetBuildLogic()) b->ClosBuildLogic();
  };
  ResetBuildCamera = [] { CameraLogic::Instance().ResetBuildCamera(); };

  // The event kind is also a plain number on the panels' side; the arguments go through unchanged.
  Report = [](int32_t kind, const tt::Objects& args) { LogDataTool::LogEvent(static_cast<CTSEnum>(kind), args); };
}
