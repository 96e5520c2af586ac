#pragma once
// The states of the top-level machine.
#include "Frame/fsm/FSMMachine.h"
#include "game/flow/GameState.h"

// Boot's first state: loads the content tables, then goes to the town or, for a
// verified new player, straight into level 1. The data managers it waits for come
// with the level loop; until then it holds the game here.
class GameStateEnter : public FSM::StateBase<CurrentGameState> {
 public:
  using StateBase::StateBase;
  int32_t StateID() const override { return static_cast<int32_t>(EGameState::Enter); }
  void OnEnter(const tt::Objects& objects) override;
  void OnUpdate(float _millisecond) override {}
  void OnLateUpdate(float) override {}
  void OnFixedUpdate(float) override {}
  void OnExit(const tt::Objects& objects) override;
};
