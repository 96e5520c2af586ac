#pragma once
// The energy meter's state and the end-of-level bonus: after a win with steps
// left, each remaining step becomes a random special ball dropped from the top
// every 300 ms. The in-level meter (merges filling the sphere, pickups) is not
// wired yet: its entry points accept their calls and change nothing.
#include <cstdint>

#include "game/context/LevelContext.h"
#include "game/rules/GameLogicBase.h"

namespace tt {
class Transform;
}

namespace game {

class EnergyLogic : public GameLogicBase, public IEnergyMeter, public IEnergyPanel {
 public:
  static constexpr float m_MaxEnergy = 5120;
  static constexpr int32_t CompoundAdd = 512;
  static constexpr int32_t m_DoubleHitScale = 256;
  static constexpr int32_t m_ConstTimes = 300;
  static constexpr int32_t kWinSoundFirst = 30020;
  static constexpr int32_t kWinSoundCount = 5;

  // The level, its rules, the balls and the step counter the bonus works on come
  // through `context`.
  explicit EnergyLogic(const LevelContext& context) : context_(context) {}
  // Fills the context's slots the meter answers.
  void ProvideTo(LevelContext& c) {
    c.energy = this;
    c.energyPanel = this;
  }

  void ShowEnergySphere(tt::Transform* sphere) override;
  void AddCompoundEnergy(int32_t) override {}
  void AddEnergy(float) {}
  void AddDoubleHitEnergy(int32_t) override {}
  void RefeshSlider() override {}

  // False while the end-of-level bonus runs.
  bool CheckStability() override;
  void GameWinWithStep() override;
  void CreateEndStepEnergy(float ms);
  void ResetAllEnergy();

  bool GameWin() const { return m_GameWin; }
  void SetGameWin(bool on) override { m_GameWin = on; }

  float m_NowEnergy = 0;
  tt::Transform* m_EnergySphere = nullptr;
  float timer = 0;
  float Times = m_ConstTimes;

 private:
  void RandomSpecialBall();

  bool m_GameWin = false;
  bool loggedUnstable_ = false;
  const LevelContext& context_;
};

}  // namespace game
