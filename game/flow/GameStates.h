#pragma once
// The states of the top-level machine: the first data load, the town, loading a
// level, play, the last ball, the extra-balls offer, win, fail and game over.
#include <cstdint>
#include <memory>
#include <string>

#include "Frame/fsm/FSMMachine.h"
#include "game/flow/WaitWatch.h"
#include "game/hub/GameLogic.h"
#include "game/hub/GameState.h"

namespace game {

using GameStateBase = FSM::StateBase<CurrentGameState>;

// Adds one instance of every state class, in the machine's order; each drives the
// logic objects of `hub`.
void InstallGameStates(CurrentGameState& owner, GameLogic& hub);

template <EGameState Id>
class GameStateOf : public GameStateBase {
 public:
  GameStateOf(CurrentGameState* owner, GameLogic& hub) : GameStateBase(owner), hub_(hub) {}
  int32_t StateID() const override { return static_cast<int32_t>(Id); }
  void OnEnter(const tt::Objects&) override {}
  void OnUpdate(float) override {}
  void OnLateUpdate(float) override {}
  void OnFixedUpdate(float) override {}
  void OnExit(const tt::Objects&) override {}

 protected:
  GameLogic& hub_;
};

class GameStateEnter : public GameStateOf<EGameState::Enter> {
 public:
  using GameStateOf::GameStateOf;
  void OnEnter(const tt::Objects& objects) override;
  void OnUpdate(float _millisecond) override;
  void OnExit(const tt::Objects& objects) override;

  static void PerLoad();
  static void SetSounds();
  static void SetLastVersionData();
  void TreeReady();
  // What boot still waits for ("" when nothing).
  std::string Pending() const;
  // The real-name check has been passed (the preference exists), or the
  // deployment lets new players through until the check exists.
  static bool RealNameVerified();

  bool treeReady = false;

 private:
  WaitWatch watch_;
};

class GameStateBuild : public GameStateOf<EGameState::Build> {
 public:
  using GameStateOf::GameStateOf;
  void OnEnter(const tt::Objects& objects) override;
  void OnExit(const tt::Objects& objects) override;
  void BuildSceneInitSuccess(const std::string& sceneName);
  int32_t Index = 0;

 private:
  // Bumped per visit: a scene answer from an earlier visit is ignored.
  std::shared_ptr<int> visit_ = std::make_shared<int>(0);
};

class GameStateLoading : public GameStateOf<EGameState::Loading> {
 public:
  using GameStateOf::GameStateOf;
  void OnEnter(const tt::Objects& objects) override;
  void OnUpdate(float _millisecond) override;
  void OnExit(const tt::Objects& objects) override;
  void RefeshLevelBack(bool loaded);
  void SceneInitSuccess(const std::string& sceneName);
  std::string Pending() const;

 private:
  bool sceneReady_ = false;
  WaitWatch watch_;
  std::shared_ptr<int> visit_ = std::make_shared<int>(0);
};

class GameStateRunning : public GameStateOf<EGameState::Running> {
 public:
  using GameStateOf::GameStateOf;
  void OnUpdate(float _millisecond) override;
  void OnFixedUpdate(float _millisecond) override;
};

class GameStateLastStep : public GameStateOf<EGameState::LastStep> {
 public:
  GameStateLastStep(CurrentGameState* owner, GameLogic& hub) : GameStateOf(owner, hub), LastStepTimes(1000) {}
  void OnEnter(const tt::Objects& objects) override;
  void OnUpdate(float _millisecond) override;
  void OnFixedUpdate(float _millisecond) override;
  void OnExit(const tt::Objects& objects) override { timer = 0; }

  float timer = 0;
  float LastStepTimes;
  bool BallDown = false;
  bool StartCheck = false;

 private:
  WaitWatch watch_;
};

class GameStateNoStep : public GameStateOf<EGameState::NoStep> {
 public:
  GameStateNoStep(CurrentGameState* owner, GameLogic& hub) : GameStateOf(owner, hub), times(1000) {}
  void OnEnter(const tt::Objects& objects) override;
  void OnUpdate(float _millisecond) override;
  void OnFixedUpdate(float _millisecond) override;
  float timer = 0;
  float times;
};

class GameStateWaitBuy : public GameStateOf<EGameState::WaitBuy> {
 public:
  using GameStateOf::GameStateOf;
  void OnEnter(const tt::Objects& objects) override;
};

class GameStateGameWin : public GameStateOf<EGameState::GameWin> {
 public:
  static constexpr float WinViewTimes = 2000;
  static constexpr int32_t kAdFromLevel = 6;
  using GameStateOf::GameStateOf;
  void OnEnter(const tt::Objects& objects) override;
  void OnUpdate(float _millisecond) override;
  void OnFixedUpdate(float _millisecond) override;
  void GameWin();
  // True once the win has been settled (the state has left for GameOver).
  bool UpdateWin();

  float timer = 0;
  int32_t m_Step = 0;

 private:
  bool done_ = false;
  float lastMs_ = 0;
  WaitWatch watch_;
};

class GameStateGameFail : public GameStateOf<EGameState::GameFail> {
 public:
  using GameStateOf::GameStateOf;
  void OnEnter(const tt::Objects& objects) override;
  void EndFail();
};

class GameStateGameOver : public GameStateOf<EGameState::GameOver> {
 public:
  using GameStateOf::GameStateOf;
  void OnEnter(const tt::Objects& objects) override;
};

}  // namespace game
