#pragma once
// The energy meter's state and the end-of-level bonus: after a win with steps
// left, each remaining step becomes a random special ball dropped from the top
// every 300 ms. The in-level meter (merges filling the sphere, pickups) is not
// wired yet: its entry points accept their calls and change nothing.
#include <cstdint>

#include "game/rules/GameLogicBase.h"

class LevelLogic;
class SceneLogic;
namespace game {
class BallLogic;
}
namespace tt {
class Transform;
}

class EnergyLogic : public GameLogicBase {
 public:
  static constexpr float m_MaxEnergy = 5120;
  static constexpr int32_t CompoundAdd = 512;
  static constexpr int32_t m_DoubleHitScale = 256;
  static constexpr int32_t m_ConstTimes = 300;
  static constexpr int32_t kWinSoundFirst = 30020;
  static constexpr int32_t kWinSoundCount = 5;

  // The objects the bonus works on; the hub sets them once.
  void Bind(LevelLogic* level, game::BallLogic* balls, SceneLogic* scene) {
    level_ = level;
    balls_ = balls;
    scene_ = scene;
  }

  void ShowEnergySphere(tt::Transform* sphere);
  void AddCompoundEnergy(int32_t) {}
  void AddEnergy(float) {}
  void AddDoubleHitEnergy(int32_t) {}
  void RefeshSlider() {}

  // False while the end-of-level bonus runs.
  bool CheckStability();
  void GameWinWithStep();
  void CreateEndStepEnergy(float ms);
  void ResetAllEnergy();

  bool GameWin() const { return m_GameWin; }
  void SetGameWin(bool on) { m_GameWin = on; }

  float m_NowEnergy = 0;
  tt::Transform* m_EnergySphere = nullptr;
  float timer = 0;
  float Times = m_ConstTimes;

 private:
  void RandomSpecialBall();

  bool m_GameWin = false;
  bool loggedUnstable_ = false;
  LevelLogic* level_ = nullptr;
  game::BallLogic* balls_ = nullptr;
  SceneLogic* scene_ = nullptr;
};
