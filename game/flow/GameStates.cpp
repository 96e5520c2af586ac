#include "game/flow/GameStates.h"

#include "engine/core/Log.h"

void GameStateEnter::OnEnter(const tt::Objects&) { Log::Debug("FSM Enter"); }

void GameStateEnter::OnExit(const tt::Objects&) {
  // Runs once per process: the state leaves the table (the machine keeps it alive).
  Owner()->RemoveState(EGameState::Enter);
}
