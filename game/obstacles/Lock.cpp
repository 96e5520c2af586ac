/*
 * Runs a numbered lock from its layout text to its removal. The number is parsed before the model
 * exists and written on the label once it arrives. Open then starts a timed WaitReset, whose end
 * takes the lock off the board.
 */
#include "engine/core/Log.h"
#include "engine/render/Components.h"
#include "game/obstacles/Kinds.h"

namespace game {


void LockObstacle::SplitRelevance(const std::string& _relevance) {
  Obstacle::SplitRelevance(_relevance);
  m_Value = 0;
  if (!ObstacleRelevance::Lock(_relevance, m_Value))
    Log::DebugError("lock " + std::to_string(m_TLevelPos.Index) + ": no number in \"" + _relevance + "\"");
  m_Relevance.push_back(m_Value);
}

void LockObstacle::InstantiateSuccess(tt::GameObject* _obj) {
  Obstacle::InstantiateSuccess(_obj);
  activeTimer = 0;
  // The padlock's own label shows the number a ball must carry to open it.
  tt::Transform* parent = unitBehaviour() ? unitBehaviour()->m_NumberParent.get() : nullptr;
  m_BallNumber = parent ? parent : transform();
  if (tt::Transform* t = m_BallNumber.get())
    if (auto* text = t->gameObject()->GetComponentInChildren<tt::TextMesh>(true)) text->setText(std::to_string(m_Value));
  // Set only once the model is in, so ObstacleLogic::ClaimLock refuses a lock that has none yet.
  CanFly = true;
}

bool LockObstacle::Open() {
  // A second opening during the break-up would restart the timer, so it is refused.
  if (m_ObstacleFSMState == ObstacleState::WaitReset) return false;
  PlayEffect(EffectType::eff_heqiu);
  activeTimer = 0;
  SetState(ObstacleState::WaitReset);
  m_ISDied = true;
  if (Context().Level().LevelID() == 1) Context().Bands().AllLandLeave();
  // Chains are refreshed after m_ISDied is set, so they see this lock as gone.
  Context().Obstacles().ResfeshIronChainState();
  return true;
}

void LockObstacle::UpdateWaitReset(float _millisecond) {
  Obstacle::UpdateWaitReset(_millisecond);
  activeTimer += _millisecond;
  if (activeTimer < ActiveTimes) return;
  activeTimer = 0;
  ResetObstacle();
  Context().Bands().AllLandCome();
}

void LockObstacle::Reset() {
  m_BallNumber.reset();
  CanFly = false;
  Obstacle::Reset();
}

}  // namespace game
