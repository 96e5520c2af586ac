#include "game/hub/EnergyLogic.h"

#include "Frame/audio/AudioMgr.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/balls/Ball.h"
#include "game/hub/RuningMap.h"
#include "game/rules/LevelLogic.h"
#include "game/rules/SystemDataMgr.h"

namespace game {

void EnergyLogic::ShowEnergySphere(tt::Transform* sphere) {
  m_NowEnergy = 0;
  m_EnergySphere = sphere;
}

bool EnergyLogic::CheckStability() {
  if (m_GameWin) {
    // Once per bonus run, not every frame the board is polled.
    if (!loggedUnstable_) Log::Debug("False");
    loggedUnstable_ = true;
    return false;
  }
  return true;
}

void EnergyLogic::GameWinWithStep() {
  m_GameWin = true;
  loggedUnstable_ = false;
  timer = 0;
}

void EnergyLogic::CreateEndStepEnergy(float ms) {
  if (!m_GameWin) return;
  // Levels up to FinalyBallLevel were paid their steps as score on the win.
  if (SystemDataMgr::Instance().FinalyBallLevel() >= context_.Level().LevelID()) {
    m_GameWin = false;
    context_.BonusRules().SetStep(0);
    return;
  }
  timer += ms;
  if (timer < Times) return;
  if (context_.BonusRules().WinCutStep()) {
    RandomSpecialBall();
    AudioMgr::RandomPlay(kWinSoundFirst, kWinSoundCount);
    context_.Scene().StartCutStep(static_cast<float>(m_ConstTimes));
  } else {
    m_GameWin = false;
  }
  timer -= Times;
}

void EnergyLogic::RandomSpecialBall() {
  int32_t id = 0;
  if (!context_.Draws().RandomSpecialBallID(id)) return;
  const int32_t value = context_.Draws().RandomHoleBallValue();
  auto ball = context_.Balls().CreateABall(id, value > 0 ? value : LevelLogic::kFallbackBallValue);
  if (!ball) return;
  const float x = tt::Random::Range(RuningMap::LeftMargin, RuningMap::RightMargin);
  ball->SetMeshPosition({x, RuningMap::TopMargin, 0});
  ball->AddPhysics();
  ball->SetBallState(BallState::BallIdle);
  context_.Balls().AddActiveBall(ball);
}

void EnergyLogic::ResetAllEnergy() {
  // No pickups fly while the meter is inert; the bonus ends with the board.
  m_GameWin = false;
  timer = 0;
}

}  // namespace game
