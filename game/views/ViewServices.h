#pragma once
// What the panels ask of the rest of the game: the game state, the level's logic
// objects and the town. The constructor fills these from the logic hub; tests
// replace single hooks; an unset hook does
// nothing and answers false / 0 / null, so every panel also runs on its own (tests,
// tools, a hub that is not built yet).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/core/Box.h"
#include "engine/core/Math.h"
#include "engine/core/ProcessState.h"

class LevelLogic;
class StrengthLogic;
namespace tt {
class Transform;
}

struct ViewServices : tt::Singleton<ViewServices> {
  // ---- game state ----
  std::function<bool()> IsRunning;
  std::function<bool()> IsGameOver;
  std::function<void(int32_t index, bool doComeBack)> ToBuild;
  std::function<void()> ToLoading;
  std::function<void()> ToRunning;
  std::function<void()> ToGameFail;

  // ---- ball logic: aiming and dropping ----
  std::function<bool(float offsetX)> UpdateCurrentBallPos;
  std::function<void()> ResetBallStartPos;
  std::function<void()> UndoBall;
  std::function<void()> BallStart;  // start dealing balls

  // ---- logic objects and the board ----
  std::function<LevelLogic*()> Level;
  std::function<StrengthLogic*()> Strength;
  std::function<void()> ResetAllEntity;
  std::function<void()> RefeshStepText;  // the board's step counter
  std::function<float()> CameraDistance;  // main camera's distance to the board

  // ---- energy meter ----
  std::function<void(tt::Transform*)> ShowEnergySphere;
  std::function<void(bool)> SetEnergyGameWin;
  std::function<void()> GameWinWithStep;

  // ---- pre-level balls ----
  std::function<void()> PrepareReady;
  std::function<bool(int32_t type, int32_t count)> AddPrePareBall;
  std::function<void(int32_t type)> SubPrePareBall;
  std::function<void(int32_t type)> SetPrePareType;

  // ---- props (hammer, gloves, drum, magic wand) ----
  std::function<bool(int32_t propType)> CreateAProp;
  std::function<void(int32_t propType)> SetPropType;
  // Opens the buy-prop panel; unset while that panel has no content of its own.
  std::function<void()> OpenBuyProp;
  // Opens the item shop for the type set with SetPrePareType.
  std::function<void()> OpenBuyItem;

  // ---- town ----
  std::function<void(bool)> SetControlBuild;
  std::function<void()> ClosBuildLogic;
  std::function<void()> ResetBuildCamera;

  // ---- server log records (record kind, arguments) ----
  static constexpr int32_t kReqBuyPower = 3, kReqPropWarPrepare = 7, kReqPropWar = 8;
  std::function<void(int32_t kind, const tt::Objects& args)> Report;

  // Filled from the logic hub and the game state (HubLink.cpp).
  ViewServices();

  // ---- null-safe calls ----
  static ViewServices& Get() { return Instance(); }
  bool Running() const { return IsRunning && IsRunning(); }
  bool GameOver() const { return IsGameOver && IsGameOver(); }
  LevelLogic* LevelPtr() const { return Level ? Level() : nullptr; }
  StrengthLogic* StrengthPtr() const { return Strength ? Strength() : nullptr; }
  template <class F, class... A>
  static void Call(const F& f, A&&... a) {
    if (f) f(std::forward<A>(a)...);
  }
};
