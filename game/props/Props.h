#pragma once
// The prop entities: PropBase and its four kinds, each with its model, its reach
// and the animation between the hit button and the strike; PropHelp is the aiming
// marker. A prop aims while parked off the board (its model hidden), is shown at
// the aimed point when the hit button is pressed, strikes after its active time,
// and goes back to its pool after its wait-reset time.
//
// The selection keeps checked handles: between the hit button and the strike the
// board runs on, so an entity merged, broken or given back meanwhile is skipped.
#include <cstdint>
#include <vector>

#include "Frame/pools/PoolMgr.h"
#include "engine/physics/Physics.h"
#include "game/context/LevelContext.h"
#include "game/entities/EntityBase.h"
#include "game/props/PropInfo.h"

namespace game {

class PropBase : public EntityBase {
 public:
  enum class PropState : int32_t { None = 0, Active = 1, WaitReset = 2, Reset = 3 };

  // --- EntityBase ---
  ::PoolType PoolType() const override { return ::PoolType::None; }
  tt::Transform* Root() const override;
  void InitModel(int32_t _ID) override;
  void InstantiateSuccess(tt::GameObject* _obj) override;
  void Reset() override;

  // --- added here, in slot order ---
  virtual void UpdateAttackRange(tt::Vector3 _worldPos);
  virtual void UpdateActive(float _times);
  virtual void UpdateWaitReset(float _times);
  virtual void Attack();
  virtual void Bomb(int32_t _attackValue);
  virtual const PropKind& Kind() const = 0;
  float activeTimes() const { return Kind().activeMs; }
  float waitResetTimes() const { return Kind().waitResetMs; }

  // The aiming context: what the queries find is judged through its prop targets.
  void SetContext(const LevelContext* context) { m_Context = context; }
  void UpdateState(float _times);
  void AddSelect(EntityPhysic* entity);
  void Comparison();
  void ClearSelect();
  bool m_Active() const { return _active; }
  void Setm_Active(bool on);

  PropState m_PropState = PropState::None;
  std::vector<PoolHandle<EntityPhysic>> m_SelectEntityPhysic;
  std::vector<PoolHandle<EntityPhysic>> m_LastFramePhysic;
  float activeTimer = 0;
  float waitResetTimer = 0;
  bool _active = false;
  tt::Vector3 EndPos{};
  float m_AttackRadiu = kPropReach;

 protected:
  // Poses the model at `t` of the way (0 ... 1) from the hit button to the strike;
  // 0 is the template's rest pose.
  virtual void Animate(float t) {}
  // The model's node at `path`, null before the model arrives or without it.
  tt::Transform* Node(const char* path) const;
  // Where the model shows: in front of the board at the aimed point.
  virtual tt::Vector3 ShowPos(float t) const;
  // Runs the kind's query around `point` and considers what it found.
  void Select(tt::Vector3 point);
  void Consider(const tt::Collider* c);
  // Strikes one selected entity still in play.
  virtual void Strike(EntityPhysic* entity);

  const LevelContext* m_Context = nullptr;

 private:
  bool Selected(const EntityPhysic* e) const;
};

// Smashes what lies under the point: the head swings up and comes down on it.
class HammerProp : public PropBase {
 public:
  ::PoolType PoolType() const override { return ::PoolType::HammerProp; }
  const PropKind& Kind() const override { return kPropKinds[0]; }

 protected:
  void Animate(float t) override;
};

// Breaks what stands in the vertical line: the sticks beat the drum.
class DrumProp : public PropBase {
 public:
  ::PoolType PoolType() const override { return ::PoolType::DrumProp; }
  const PropKind& Kind() const override { return kPropKinds[1]; }

 protected:
  void Animate(float t) override;
};

// Breaks what stands in the horizontal line: the glove draws back at the board's
// left and punches through the row.
class GlovesProp : public PropBase {
 public:
  ::PoolType PoolType() const override { return ::PoolType::GlovesProp; }
  const PropKind& Kind() const override { return kPropKinds[2]; }

 protected:
  tt::Vector3 ShowPos(float t) const override;
  void Animate(float t) override;
};

// Doubles the numbered balls under the point and strikes the rest: the wand waves
// and its sparkles turn.
class MagicProp : public PropBase {
 public:
  ::PoolType PoolType() const override { return ::PoolType::MagicProp; }
  const PropKind& Kind() const override { return kPropKinds[3]; }

 protected:
  void Animate(float t) override;
  void Strike(EntityPhysic* entity) override;
};

// The aiming marker: a target over the point, a band along a line, a magic circle.
class PropHelp : public EntityBase {
 public:
  ::PoolType PoolType() const override { return ::PoolType::PropHelp; }
  tt::Transform* Root() const override;
  using EntityBase::InitModel;
  void InitModel(PropType _type);
  void InstantiateSuccess(tt::GameObject* _obj) override;
  // Follows the aimed point; a line's band stays centred on the board along its line.
  void Follow(tt::Vector3 point);

  PropType m_PropType = PropType::HammerProp;
};

// Registers the prop classes with their pools. Idempotent.
void LinkPropPools();

}  // namespace game
