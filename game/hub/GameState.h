#pragma once
// The top-level game state machine and its static front. The machine lives here,
// below the views, so panels can read and request states; the state classes
// themselves live with the level flow (game/flow), which installs them through
// `CurrentGameState::SetStateInstaller` before boot launches the machine.
#include <cstdint>
#include <functional>
#include <memory>

#include "Frame/fsm/FSMMachine.h"
#include "engine/core/Box.h"
#include "game/context/LevelContext.h"

namespace game {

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
  // Adds the state classes (in the order Enter, Build, Loading, Running, LastStep,
  // NoStep, WaitBuy, GameWin, GameFail, GameOver) to a new machine.
  using StateInstaller = std::function<void(CurrentGameState&)>;
  static void SetStateInstaller(StateInstaller installer);

  CurrentGameState();
  CurrentGameState(const CurrentGameState&) = delete;
  CurrentGameState& operator=(const CurrentGameState&) = delete;

  void AddState(EGameState _id, std::unique_ptr<FSM::FSMStateBase> _state);
  void SetFSMState(EGameState _state, const tt::Objects& objects);
  void RemoveState(EGameState _id);
  void OnUpdate(int32_t i, float _millisecond);
  void OnFixedUpdate(float _millisecond);
  void OnApplicationPause(bool) {}

  // The state object registered under `_id`, or null.
  FSM::FSMStateBase* GetState(EGameState _id) const;
  template <class T>
  T* StateAs(EGameState _id) const {
    return dynamic_cast<T*>(GetState(_id));
  }
  FSM::FSMMachine& Machine() { return m_FSMMachine; }

 private:
  FSM::FSMMachine m_FSMMachine;
};

class GameState {
 public:
  // The state most recently requested (even when the machine ignored the request).
  static EGameState _RunState();
  static bool IsRunState(EGameState s) { return _RunState() == s; }
  // Null before LanuchGameState.
  static CurrentGameState* m_CurrentGameState();

  // Creates the machine and enters `Enter` with no arguments.
  static void LanuchGameState();
  static void SetRunState(EGameState _runState, const tt::Objects& objects = {});
  static void OnFixedUpdate(float _millisecond);
  static void OnApplicationPause(bool value);
  static void OnApplicationQuit() {}
};

// The game state as the level context offers it to the board and the panels.
class PlayState : public IPlayState, public IFlowRequests {
 public:
  bool IsRunning() const override { return GameState::IsRunState(EGameState::Running); }
  bool IsGameWin() const override { return GameState::IsRunState(EGameState::GameWin); }
  bool IsGameOver() const override { return GameState::IsRunState(EGameState::GameOver); }
  void EnterLastStep() override { GameState::SetRunState(EGameState::LastStep); }
  void ToRunning() override { GameState::SetRunState(EGameState::Running); }
  void ToGameFail() override { GameState::SetRunState(EGameState::GameFail); }
  void ToLoading() override { GameState::SetRunState(EGameState::Loading); }
  void ToBuild(int32_t index, bool doComeBack) override { GameState::SetRunState(EGameState::Build, {index, doComeBack}); }
};

}  // namespace game
