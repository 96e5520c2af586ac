#include "game/hub/EnergyLogic.h"

#include "Frame/audio/AudioMgr.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/balls/Ball.h"
#include "game/balls/BallLogic.h"
#include "game/hub/RuningMap.h"
#include "game/hub/SceneLogic.h"
#include "game/rules/LevelLogic.h"
#include "game/rules/SystemDataMgr.h"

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
  if (!m_GameWin || !level_) return;
  // Levels up to FinalyBallLevel were paid their steps as score on the win.
  if (SystemDataMgr::Instance().FinalyBallLevel() >= level_->m_LevelID) {
    m_GameWin = false;
    level_->SetStep(0);
    return;
  }
  timer += ms;
  if (timer < Times) return;
  if (level_->WinCutStep()) {
    RandomSpecialBall();
    AudioMgr::RandomPlay(kWinSoundFirst, kWinSoundCount);
    if (scene_) scene_->StartCutStep(static_cast<float>(m_ConstTimes));
  } else {
    m_GameWin = false;
  }
  timer -= Times;
}

void EnergyLogic::RandomSpecialBall() {
  int32_t id = 0;
  if (!balls_ || !level_->RandomSpecialBallID(id)) return;
  const int32_t value = level_->RandomHoleBallValue();
  auto ball = balls_->CreateABall(id, value > 0 ? value : LevelLogic::kFallbackBallValue);
  if (!ball) return;
  const float x = tt::Random::Range(RuningMap::LeftMargin, RuningMap::RightMargin);
  ball->SetMeshPosition({x, RuningMap::TopMargin, 0});
  ball->AddPhysics();
  ball->SetBallState(game::BallState::BallIdle);
  balls_->AddActiveBall(ball);
}

void EnergyLogic::ResetAllEnergy() {
  // No pickups fly while the meter is inert; the bonus ends with the board.
  m_GameWin = false;
  timer = 0;
}
