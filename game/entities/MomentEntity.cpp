#include "game/entities/MomentEntity.h"

#include "Frame/app/CommonRoot.h"
#include "Frame/pools/PoolMgr.h"
#include "Frame/time/TimeMgr.h"
#include "engine/core/Log.h"

namespace game {

TT_REGISTER_POOL(MomentEntity);

// Lives here so that calling it links this file and with it the registration above.
void LinkEntityPools() {
  if (!PoolMgr::IsRegistered(::PoolType::MomentEntity))
    PoolMgr::RegisterType(::PoolType::MomentEntity, [] { return std::make_shared<MomentEntity>(); });
}

tt::Transform* MomentEntity::Root() const { return CommonRoot::EffectRoot3D.get(); }

void MomentEntity::Reset() {
  ISEnd = false;
  timer = 0;
  Times = 0;
  EntityBase::Reset();
}

MomentEntityMgr::MomentEntityMgr() {
  m_MomentEntity.reserve(8);
  EnsureTicking();
}

void MomentEntityMgr::EnsureTicking() {
  auto* time = Utils::Time::TimeMgr::Instance();
  if (!time || time == tickingOn_) return;
  tickingOn_ = time;
  time->AddEvent(Utils::Time::TimeState::Share, [](int32_t i, float ms) {
    if (MomentEntityMgr::Exists()) MomentEntityMgr::Instance().UpdateState(i, ms);
  });
}

std::shared_ptr<MomentEntity> MomentEntityMgr::CreateMomentEntity(int32_t id, float seconds, tt::Vector3 pos) {
  MomentEntityMgr& mgr = Instance();
  mgr.EnsureTicking();
  std::shared_ptr<MomentEntity> entity = PoolMgr::Get<MomentEntity>(::PoolType::MomentEntity);
  if (!entity) return nullptr;
  entity->ISEnd = false;
  entity->timer = 0;
  entity->Times = seconds * 1000;
  entity->shownGeneration_ = entity->PoolGeneration();
  // Placed before the load, so a model that is reused at once appears in place.
  entity->SetPosition(pos);
  entity->InitModel(id);
  mgr.m_MomentEntity.push_back(entity);
  return entity;
}

void MomentEntityMgr::EndAll() {
  if (!Exists()) return;
  MomentEntityMgr& mgr = Instance();
  for (auto& e : mgr.m_MomentEntity) e->ISEnd = true;
  mgr.UpdateState(0, 0);
}

void MomentEntityMgr::UpdateState(int32_t, float milisecond) {
  for (size_t k = m_MomentEntity.size(); k-- > 0;) {
    MomentEntity* e = m_MomentEntity[k].get();
    // Given back or disposed by someone else: nothing of it is ours any more.
    const bool foreign = e->IsDisposed() || !e->IsActive() || e->PoolGeneration() != e->shownGeneration_;
    bool done = foreign || e->ISEnd;
    if (!done) {
      e->timer += milisecond;
      done = e->Times <= e->timer;
    }
    if (!done) continue;
    // Leaves the list before it goes back, so the list never holds an entity the
    // pool may already have handed out again.
    std::shared_ptr<MomentEntity> keep = std::move(m_MomentEntity[k]);
    m_MomentEntity.erase(m_MomentEntity.begin() + static_cast<std::ptrdiff_t>(k));
    if (!foreign) {
      keep->ISEnd = true;
      PoolMgr::Reset(keep.get());
    }
  }
}

}  // namespace game
