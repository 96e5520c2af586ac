#pragma once
// The top-level game state machine: boot's first data load, the town, loading a
// level, play, the last ball, the extra-balls offer, win, fail and game over.
#include <cstdint>
#include <memory>

#include "Frame/fsm/FSMMachine.h"
#include "engine/core/Box.h"

enum class EGameState : int32_t {
  None = 0,
  Enter = 1,
  Build = 2,
  Loading = 3,
  Running = 4,
  GameOver = 5,
  GameWin = 6,
  LastStep = 7,
  NoStep = 8,
  WaitBuy = 9,
  GameFail = 10,
};

class CurrentGameState {
 public:
  CurrentGameState();
  void SetFSMState(EGameState _state, const tt::Objects& objects);
  void RemoveState(EGameState _id);
  void OnUpdate(int32_t i, float _millisecond);
  void OnFixedUpdate(float _millisecond);
  void OnApplicationPause(bool value) {}
  FSM::FSMMachine& Machine() { return m_FSMMachine; }

 private:
  FSM::FSMMachine m_FSMMachine;
};

class GameState {
 public:
  static EGameState _RunState();
  static CurrentGameState* m_CurrentGameState();

  static void LanuchGameState();
  static void SetRunState(EGameState _runState, const tt::Objects& objects = {});
  static void OnFixedUpdate(float _millisecond);
  static void OnApplicationPause(bool value);
  static void OnApplicationQuit() {}
};
