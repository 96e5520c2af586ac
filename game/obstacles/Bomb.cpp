/*
 * A hit turns on the bomb's particles, and the killing hit shows the effect and starts a wait of
 * 1000, after which the blast goes off and the bomb leaves. Bomb() first collects the obstacles
 * and balls within radius 2 into targets_, then hits and pushes them one by one.
 */
#include <exception>

#include "Frame/app/AppConstant.h"
#include "Frame/audio/AudioMgr.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Log.h"
#include "game/obstacles/Kinds.h"

namespace game {


namespace {
// What an area attack may hit: not dead, not breaking up, not reset.
bool Hittable(const Obstacle* o) {
  // ISDied is virtual, so the kind has a say: CommonObstacle reports dead and is passed over,
  // while MetlaObstacle reports alive and is hit and pushed.
  return !o->ISDied() && o->m_ObstacleFSMState != ObstacleState::WaitReset &&
         o->m_ObstacleFSMState != ObstacleState::Reset;
}
}  // namespace

void BombObstacle::InitModel(const TXTData::TLevelPos& row) {
  Obstacle::InitModel(row);
  // Set after the base call, so a bomb starts with 2 hit points whatever its row says.
  m_HP = 2;
}

void BombObstacle::ShowParticles(bool on) {
  UnitBehaviour* unit = unitBehaviour();
  if (!unit) return;
  if (tt::ParticleSystem* p = unit->m_ParticleSystem.get()) p->gameObject()->SetActive(on);
}

void BombObstacle::InstantiateSuccess(tt::GameObject* _obj) {
  Obstacle::InstantiateSuccess(_obj);
  ShowParticles(false);
  if (UnitBehaviour* unit = unitBehaviour())
    if (tt::GameObject* e = unit->m_Effect.get()) e->SetActive(false);
}

void BombObstacle::BeAttack(EntityPhysic* _attacker, int32_t _attackValue) {
  // Hits during the wait are dropped, so a neighbouring blast cannot enter WaitReset a second
  // time.
  if (m_ISDied) return;
  Obstacle::BeAttack(_attacker, _attackValue);
  ShowParticles(true);
  if (!m_ISDied) return;
  if (UnitBehaviour* unit = unitBehaviour())
    if (tt::GameObject* e = unit->m_Effect.get()) e->SetActive(true);
  SetState(ObstacleState::WaitReset);
}

void BombObstacle::UpdateWaitReset(float _millisecond) {
  Obstacle::UpdateWaitReset(_millisecond);
  if (waitTimer < waitTimes()) return;
  // The blast goes before the reset because it still needs the bomb's position and passes the bomb
  // as the attacker.
  Bomb();
  ResetObstacle();
}

void BombObstacle::Bomb() {
  // A standard exception ends the blast but is logged here, so UpdateWaitReset still reaches
  // ResetObstacle and the bomb leaves.
  try {
    AudioMgr::Play(30018);
    PlayEffect(EffectType::eff_TNT);
    const tt::Vector3 centre = m_MeshPos();
    tt::Physics::OverlapSphere(centre, kRadius, hits_, AppLayers::RayEntity);
    // Hits can move bodies and free contents; work on a copy of the entities.
    targets_.clear();
    for (tt::Collider* c : hits_) {
      tt::GameObject* obj = c->gameObject();
      if (obj->CompareTag(AppTag::Obstacle)) {
        auto* o = dynamic_cast<Obstacle*>(UnitBehaviour::EntityOf(c));
        if (!o) {
          Log::Warning("_obstacle == null");
          continue;
        }
        if (o == this || !Hittable(o)) continue;
        targets_.push_back({PoolHandle<EntityPhysic>(o), false});
      } else if (obj->CompareTag(AppTag::Ball)) {
        auto* b = dynamic_cast<EntityPhysic*>(UnitBehaviour::EntityOf(c));
        if (!b || !b->IsBall()) {
          Log::Warning("_Ball == null");
          continue;
        }
        targets_.push_back({PoolHandle<EntityPhysic>(b), true});
      }
    }
    for (const Target& t : targets_) {
      EntityPhysic* e = t.entity.get();
      // An earlier target's hit may have sent this one back to its pool.
      if (!e) continue;
      if (t.ball) {
        e->BeAttack(this, 0);
        e->AddExplosionForce(centre, kRadius, kForce);
      } else {
        e->BeAttack(this, 1);
        // Obstacles are found within radius 2 but pushed with radius 4, whereas balls use 2 for
        // both and are hit with value 0 instead of 1.
        e->AddExplosionForce(centre, kPushRadius, kForce);
      }
    }
    // Clearing drops the handles but keeps the reserved room for the next blast.
    targets_.clear();
  } catch (const std::exception& e) {
    Log::DebugError(e.what());
  }
}

}  // namespace game
