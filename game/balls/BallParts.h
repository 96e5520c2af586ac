#pragma once
// The pieces hung on a ball: its number label and its trail. Both are pooled
// entities whose models are parented under the ball's model.
#include <cstdint>
#include <memory>

#include "Frame/pools/PoolMgr.h"
#include "game/entities/EntityBase.h"

namespace game {

class CommonBall;

class BallNumber : public EntityBase {
 public:
  ::PoolType PoolType() const override { return ::PoolType::BallNumber; }
  tt::Transform* Root() const override;
  void InstantiateSuccess(tt::GameObject* _obj) override;
  void Reset() override;

  using EntityBase::InitModel;
  void InitModel(tt::Transform* parent, int32_t value);
  void SetNeedFly(EntityPhysic::Fly state);

  tt::Ref<tt::Transform> m_Parent;
  int32_t m_Value = 0;
  EntityPhysic::Fly m_NeedFly = EntityPhysic::Fly::None;

 private:
  void Relayer();
};

class BallTrailRender : public EntityBase {
 public:
  static constexpr float kEndWidth = 0.2f;

  ::PoolType PoolType() const override { return ::PoolType::BallTrailRender; }
  tt::Transform* Root() const override;
  void InstantiateSuccess(tt::GameObject* _obj) override;
  void Reset() override;

  using EntityBase::InitModel;
  void InitModel(CommonBall* ball);
  void SetWidth(float w);
  void Clear();
  void Emitting(bool on);

  PoolHandle<CommonBall> m_Parent;
  tt::Ref<tt::TrailRenderer> m_TrailRenderer;
  float width = 0;
};

}  // namespace game
