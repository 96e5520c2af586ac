#pragma once
// Short-lived entities built from item-table rows and shown for a given time: the
// combo banners. When its time is up a banner goes back to its pool and its scene
// object to the asset layer's idle list, parked out of sight; the next banner of
// the same item reuses both, so showing a banner allocates nothing once warm.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ProcessState.h"
#include "game/entities/EntityBase.h"

namespace game {

class MomentEntity : public EntityBase {
 public:
  ::PoolType PoolType() const override { return ::PoolType::MomentEntity; }
  tt::Transform* Root() const override;
  void Reset() override;

  bool ISEnd = false;
  float timer = 0;  // ms shown so far
  float Times = 0;  // ms to show

 private:
  friend class MomentEntityMgr;
  uint32_t shownGeneration_ = 0;  // pool generation when shown; differs once given back elsewhere
};

class MomentEntityMgr : public tt::Singleton<MomentEntityMgr> {
 public:
  std::vector<std::shared_ptr<MomentEntity>> m_MomentEntity;

  // Shows the template of item `id` at `pos` for `seconds`; null when the pool
  // could not make one.
  static std::shared_ptr<MomentEntity> CreateMomentEntity(int32_t id, float seconds, tt::Vector3 pos);
  // The Share-chain step: elapsed milliseconds.
  void UpdateState(int32_t i, float milisecond);
  // Takes every banner down now.
  static void EndAll();

 private:
  friend class tt::Singleton<MomentEntityMgr>;
  MomentEntityMgr();
  void EnsureTicking();
  const void* tickingOn_ = nullptr;
};

}  // namespace game
