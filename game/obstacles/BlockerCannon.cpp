/*
 * A hit makes the cannon cast a sphere along its right axis after a short delay, damaging
 * obstacles and doubling ordinary balls on that line. BeAttack decides whether the hit leads to a
 * shot, Attack starts the effect, animation, sound and delay, and LineAttack does the cast. A
 * killing hit fires as well, unless the cannon counts as a target, and then holds it in WaitReset
 * until UpdateWaitReset lets it leave.
 */
#include "Frame/app/AppConstant.h"
#include "Frame/app/IEnumeratorMgr.h"
#include "Frame/audio/AudioMgr.h"
#include "engine/core/Log.h"
#include "game/obstacles/Kinds.h"

namespace game {


namespace {
constexpr int32_t kFirstSpecialBall = 11001;
constexpr float kLineDelaySeconds = 0.2f;
}  // namespace

void BlockerCannonObstacle::InstantiateSuccess(tt::GameObject* _obj) {
  Obstacle::InstantiateSuccess(_obj);
  Effect = unitBehaviour() ? unitBehaviour()->m_Effect.get() : nullptr;
  if (tt::GameObject* e = Effect.get()) e->SetActive(false);
}

void BlockerCannonObstacle::BeAttack(EntityPhysic* _attacker, int32_t _attackValue) {
  if (m_ObstacleFSMState == ObstacleState::WaitReset || m_ISDied) return;
  Obstacle::BeAttack(_attacker, _attackValue);
  if (!m_ISDied) {
    Attack();
    return;
  }
  if (CheckTargetObstacle()) return;
  PlayLifeAnimator();
  Attack();
  SetState(ObstacleState::WaitReset);
}

void BlockerCannonObstacle::Attack() {
  if (tt::GameObject* e = Effect.get()) {
    // Switching off first restarts an effect left active by the previous shot; activating an
    // active object would change nothing.
    e->SetActive(false);
    e->SetActive(true);
  }
  // The delayed call holds a pool handle instead of a raw pointer. If the cannon goes back to its
  // pool within the 0.2 seconds, get() gives null and no shot is fired.
  PoolHandle<BlockerCannonObstacle> self(this);
  auto fire = [self] {
    if (BlockerCannonObstacle* c = self.get()) c->LineAttack();
  };
  if (IEnumeratorMgr* runner = IEnumeratorMgr::Instance())
    runner->InvokeCall(kLineDelaySeconds, fire);
  else
    fire();  // no routine runner (tools): fire at once
  PlayLifeAnimator();
  AudioMgr::Play(30037);
}

void BlockerCannonObstacle::LineAttack() {
  tt::Transform* t = transform();
  const tt::Vector3 dir = t ? t->right() : tt::Vector3::right();
  tt::Physics::SphereCastAll(m_MeshPos(), kCastRadius, dir, hits_, kCastDistance, AppLayers::RayEntity);
  auto& obstacles = obstacles_;
  auto& balls = balls_;
  obstacles.clear();
  balls.clear();
  // Targets are gathered first and hit afterwards, because a hit can send other entities back to
  // their pools; the handles of those then read null and are skipped.
  for (const tt::RaycastHit& h : hits_) {
    tt::GameObject* obj = h.collider ? h.collider->gameObject() : nullptr;
    if (!obj) continue;
    if (obj->CompareTag(AppTag::Obstacle)) {
      auto* o = dynamic_cast<Obstacle*>(UnitBehaviour::EntityOf(h.collider));
      if (!o) {
        Log::Warning("_obstacle == null");
        continue;
      }
      if (o == this || o->ISDied() || o->m_ObstacleFSMState == ObstacleState::WaitReset ||
          o->m_ObstacleFSMState == ObstacleState::Reset)
        continue;
      obstacles.emplace_back(o);
    } else if (obj->CompareTag(AppTag::Ball)) {
      auto* b = dynamic_cast<EntityPhysic*>(UnitBehaviour::EntityOf(h.collider));
      if (!b || !b->IsBall()) {
        Log::Warning("_Ball == null");
        continue;
      }
      balls.emplace_back(b);
    }
  }
  for (auto& h : obstacles)
    if (EntityPhysic* o = h.get()) o->BeAttack(this, 1);
  IObstacleBalls& logic = Context().ObstacleBalls();
  for (auto& h : balls) {
    EntityPhysic* b = h.get();
    if (!b) continue;
    // Types below 11001 double their value, so a ball of 8 becomes 16. Types from 11001 up take an
    // ordinary hit of 1 instead.
    if (logic.BallTypeOf(b) < kFirstSpecialBall)
      logic.ChangeValue(b, logic.BallValueOf(b) * 2);
    else
      b->BeAttack(this, 1);
  }
}

void BlockerCannonObstacle::UpdateWaitReset(float _millisecond) {
  Obstacle::UpdateWaitReset(_millisecond);
  if (waitTimer < waitTimes()) return;
  AudioMgr::Play(30036);
  ResetObstacle();
}

}  // namespace game
