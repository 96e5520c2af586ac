#include "game/balls/SpecialBall.h"

#include <algorithm>
#include <array>

#include "Frame/app/AppConstant.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/physics/Physics.h"
#include "game/balls/BallDataMgr.h"
#include "game/rules/HitSorceDataMgr.h"

namespace game {

namespace {

// What an area attack found, collected before anything is hit (a hit changes the
// physics world under the overlap list) and reused, so a blast allocates nothing
// once the board has seen one of its size.
struct AreaScratch : tt::Singleton<AreaScratch> {
  AreaScratch() {
    found.reserve(128);
    targets.reserve(128);
  }
  std::vector<tt::Collider*> found;
  std::vector<PoolHandle<EntityPhysic>> targets;
};

// Every entity within `radius` of `pos` other than `self`, once each (an obstacle
// of several colliders is one target). Balls on their way back to the pool are
// left out: two blasts in one frame never act on the same leaving ball.
std::vector<PoolHandle<EntityPhysic>>& Collect(const Ball* self, tt::Vector3 pos, float radius) {
  AreaScratch& s = AreaScratch::Instance();
  s.targets.clear();
  if (!(radius > 0)) return s.targets;
  tt::Physics::OverlapSphere(pos, radius, s.found, AppLayers::RayEntity);
  for (tt::Collider* c : s.found) {
    tt::GameObject* go = c->gameObject();
    if (!go) continue;
    EntityPhysic* entity = nullptr;
    if (go->CompareTag(AppTag::Obstacle)) {
      entity = dynamic_cast<EntityPhysic*>(UnitBehaviour::EntityOf(c));
      if (!entity || entity->IsBall()) {
        Log::Warning("_obstacle == null");
        continue;
      }
    } else if (go->CompareTag(AppTag::Ball)) {
      auto* ball = dynamic_cast<Ball*>(UnitBehaviour::EntityOf(c));
      if (!ball) {
        Log::Warning("_Ball == null");
        continue;
      }
      if (ball == self || ball->IsLeaving()) continue;
      entity = ball;
    } else {
      continue;
    }
    const bool seen = std::any_of(s.targets.begin(), s.targets.end(),
                                  [entity](const PoolHandle<EntityPhysic>& h) { return h.get() == entity; });
    if (!seen) s.targets.emplace_back(entity);
  }
  return s.targets;
}

}  // namespace

void SpecialBall::ReadyScratch() {
  AreaScratch::Instance();
  BottleBall::ReadyPartners();
}

void SpecialBall::InitModel(int32_t _ballValue, int32_t _id) {
  Ball::InitModel(_ballValue, _id);
  m_CreateHashCode = tt::Animator::StringToHash("create");
  m_ExitHashCode = tt::Animator::StringToHash("Exit");
  // A ball from the pool starts both waits afresh.
  activeTimer = 0;
  resetTimer = 0;
}

void SpecialBall::InstantiateSuccess(tt::GameObject* _obj) {
  Ball::InstantiateSuccess(_obj);
  if (m_Animator) m_Animator->SetTrigger(m_CreateHashCode);
  if (const TXTData::TBalls* row = BallDataMgr::Get().FindByValue(m_Value)) {
    if (row->Mass > 0) SetMass(row->Mass);
    SetAttackRadius(*row);
  }
}

void SpecialBall::BeAttack(EntityPhysic*, int32_t) {
  PlayActive();
  const LevelContext& context = Context();
  context.Balls().SpecialWentOff(m_BallType);
  context.Balls().StartDoubleHit(m_MeshPos(), m_Value, HitSorceDataMgr::Instance().SpecailScore, false);
  context.Obstacles().ResfeshIronChainState();
}

bool SpecialBall::GoingOff() const {
  return m_BallFSMState == BallState::Activite || m_BallFSMState == BallState::BallWaitReset;
}

void SpecialBall::LeaveMergedBall() {
  if (Compound) CreateCompoundBall(tt::Mathf::SaturatingMul(2, m_Value), m_MeshPos());
}

void SpecialBall::WaitResetAfter(float ms) {
  if (activeTimer < ms) return;
  PlayBombEffect();
  SetFSMState(BallState::BallWaitReset);
}

void SpecialBall::PlayBombEffect() {
  if (m_Animator) m_Animator->SetTrigger(m_BombHashCode ? m_BombHashCode : tt::Animator::StringToHash("bomb"));
}

void SpecialBall::ResetSpecialBall() { Context().Balls().RemoveBall(this); }

void SpecialBall::Reset() {
  if (tt::Animator* a = m_Animator.get()) {
    a->ResetTrigger(tt::Animator::StringToHash("create"));
    a->ResetTrigger(tt::Animator::StringToHash("merge"));
    a->ResetTrigger(tt::Animator::StringToHash("bomb"));
    a->SetTrigger(m_ExitHashCode ? m_ExitHashCode : tt::Animator::StringToHash("Exit"));
  }
  Ball::Reset();
}

void SpecialBall::HPAttack(tt::Vector3 pos, float radius) {
  auto& targets = Collect(this, pos, radius);
  for (size_t i = 0; i < targets.size(); ++i) {
    EntityPhysic* e = targets[i].get();
    if (!e) continue;  // a hit before this one took it off the board
    if (e->IsBall()) {
      auto* ball = static_cast<Ball*>(e);
      if (!ball->IsLeaving()) ball->BeAttack(this, 0);
    } else {
      e->BeAttack(this, 1);
    }
  }
}

void SpecialBall::ScopeForce(tt::Vector3 pos, float radius) {
  auto& targets = Collect(this, pos, radius);
  for (size_t i = 0; i < targets.size(); ++i)
    if (EntityPhysic* e = targets[i].get()) e->AddExplosionForce(pos, radius, kExplosionForce);
}

void SpecialBall::ScopeAttack(tt::Vector3 pos) {
  HPAttack(pos, m_AttackRadiu);
  ScopeForce(pos, m_AttackRadiu);
}

}  // namespace game
