/*
 * A flowerpot is one parent obstacle with pooled parts around it; a hit on a part is passed to the
 * parent, which owns the life state and plays the reaction on its parts. The parts are created
 * from the row's text once the parent's model arrives, and go back to their pool when the pot
 * leaves or resets. The parent remembers its last attacker for a while, so that one touch on
 * several parts counts once.
 */
#include "Frame/audio/AudioMgr.h"
#include "Frame/pools/PoolMgr.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "game/obstacles/Kinds.h"

namespace game {


// --- part ---

void ChildFlowerpotObstacle::InstModel(FlowerpotObstacle* parent, int32_t id, tt::Vector3 pos, tt::Vector3 euler) {
  m_ParentFlower = PoolHandle<FlowerpotObstacle>(parent);
  m_HP = parent ? parent->m_HP : 0;
  m_ISDied = false;
  m_ObstacleType = ObstacleType::Flowerpot;
  m_StartPos = pos;
  m_StartEuler = euler;
  SetMeshPosition(pos);
  SetRotation(euler);
  InitAnimatorHash();
  // Comes last because a pooled model may arrive inside this call, and InstantiateSuccess then
  // needs the parent handle set above.
  EntityPhysic::InitModel(id);
}

void ChildFlowerpotObstacle::InstantiateSuccess(tt::GameObject* _obj) {
  Obstacle::InstantiateSuccess(_obj);
  FlowerpotObstacle* parent = Parent();
  if (parent && parent->ModelReady && parent->transform() && transform()) transform()->SetParent(parent->transform(), true);
}

void ChildFlowerpotObstacle::BeAttack(EntityPhysic* _attacker, int32_t _attackValue) {
  if (FlowerpotObstacle* parent = Parent()) parent->BeAttack(_attacker, _attackValue);
}

void ChildFlowerpotObstacle::Reset() {
  m_ParentFlower.reset();
  // A trigger left set could fire when the pooled animator is used again.
  if (tt::Animator* a = m_Animator.get()) a->ResetTrigger(m_BombHash);
  Obstacle::Reset();
}

// --- flowerpot ---

void FlowerpotObstacle::InitModel(const TXTData::TLevelPos& row) {
  Obstacle::InitModel(row);
  Forget();
}

void FlowerpotObstacle::InstantiateSuccess(tt::GameObject* _obj) {
  Obstacle::InstantiateSuccess(_obj);
  m_Relevance.clear();
  const std::string& text = m_TLevelPos.Relevance;
  if (text.empty()) return;
  std::vector<ObstacleRelevance::PartPose> parts;
  if (!ObstacleRelevance::Parts(text, parts))
    Log::DebugError("flowerpot " + std::to_string(m_TLevelPos.Index) + ": malformed part in \"" + text + "\"");
  for (const auto& p : parts) {
    auto part = PoolMgr::Get<ChildFlowerpotObstacle>(::PoolType::ChildFlowerpotObstacle);
    if (!part) continue;
    part->SetContext(m_Context);
    m_Flowerpots.push_back(part);
    part->InstModel(this, p.id, p.pos, p.euler);
    part->AddPhysics();
  }
}

void FlowerpotObstacle::BeAttack(EntityPhysic* _attacker, int32_t _attackValue) {
  if (m_ISDied) return;
  // A ball touching several parts sends a hit through each of them; those after the first stop
  // here. They do not restart idleTimer, so the same attacker counts again once UpdateIdle has
  // added up 300 since its last accepted hit.
  if (hasAttacker && m_Attacker.get() == _attacker) return;
  Obstacle::BeAttack(_attacker, _attackValue);
  // Read after the base call has applied the hit: with 2 points left this plays 30088, with 1 left
  // 30087.
  AudioMgr::Play(30086 + m_HP);
  for (size_t i = 0; i < m_Flowerpots.size(); ++i) m_Flowerpots[i]->PlayLifeAnimator();
  if (m_ISDied) {
    if (CheckTargetObstacle()) {
      for (size_t i = 0; i < m_Flowerpots.size(); ++i) m_Flowerpots[i]->PlayEffect(EffectType::eff_Flowerpot_bomb);
    } else {
      AudioMgr::Play(30086);
      SetState(ObstacleState::WaitReset);
    }
  }
  m_Attacker = PoolHandle<EntityPhysic>(_attacker);
  // The flag is kept apart from the handle, which reads null once the attacker is pooled. With
  // nothing remembered, a hit that has a null attacker would otherwise match the empty handle and
  // be ignored.
  hasAttacker = _attacker != nullptr;
  idleTimer = 0;
}

void FlowerpotObstacle::UpdateIdle(float _millisecond) {
  if (!hasAttacker) return;
  idleTimer += _millisecond;
  if (idleTimer >= idleTimes) Forget();
}

void FlowerpotObstacle::UpdateWaitReset(float _millisecond) {
  Obstacle::UpdateWaitReset(_millisecond);
  if (waitTimer < waitTimes()) return;
  Forget();
  ResetObstacle();
}

void FlowerpotObstacle::ResetObstacle() {
  ReleaseParts();
  Obstacle::ResetObstacle();
}

void FlowerpotObstacle::Reset() {
  ReleaseParts();
  Forget();
  Obstacle::Reset();
}

void FlowerpotObstacle::ReleaseParts() {
  // The list is moved out first, so m_Flowerpots is already empty while the parts reset. A later
  // call, as when Reset follows ResetObstacle, finds nothing to release twice.
  auto parts = std::move(m_Flowerpots);
  m_Flowerpots.clear();
  for (auto& p : parts) PoolMgr::Reset(p.get());
}

void FlowerpotObstacle::Forget() {
  m_Attacker.reset();
  hasAttacker = false;
  idleTimer = 0;
}

}  // namespace game
