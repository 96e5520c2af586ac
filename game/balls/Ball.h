#pragma once
// The ball entity. `Ball` carries what every ball shares: its value, its state
// machine, the pipeline and drag moves, the merge start and completion, the flight
// to a level target or a lock, and the impact effects. `CommonBall` is the
// numbered ball; special balls derive from `Ball` through their own base and
// override InitModel, InstantiateSuccess, BeAttack, UpdateActive, UpdateWaitReset
// and Reset.
//
// References across frames are pool handles: a merge partner or a lock that has
// left the board (given back to its pool, or handed out again) reads as null, and
// the ball that held it gives up cleanly. A ball whose removal was requested is
// "leaving" at once, so no pair search, value change or area attack takes it again
// before the box hands it back.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Frame/fsm/FSMMachine.h"
#include "Frame/pools/PoolMgr.h"
#include "engine/core/Assert.h"
#include "game/balls/BallTypes.h"
#include "game/context/LevelContext.h"
#include "game/entities/EntityBase.h"

namespace tt {
class Material;
}

namespace game {

class BallNumber;
class BallTrailRender;

class Ball : public EntityPhysic {
 public:
  enum class FlyTragert : int32_t { None = 0, Obstacle = 1, Ball = 2 };

  static constexpr float _constBallRadiu = 0.8f;
  // Pipeline glide: fraction of the remaining way per millisecond.
  static constexpr float m_ReadyVelocity = 0.005f;
  static constexpr float kPipelineSnapDistance = 0.3f;
  // Merge approach: distance per millisecond, and how close counts as arrived.
  static constexpr float m_Velocity = 0.01f;
  static constexpr float kCompoundArriveDistance = 0.2f;
  static constexpr float kAttackReach = 0.1f;
  static constexpr float kExplosionRadius = 4.0f;
  static constexpr float kEffectSeconds = 1.0f;
  // A merge this big, or this far into a combo, bursts harder.
  static constexpr int32_t kBigMergeValue = 128;
  static constexpr int32_t kBigMergeCombo = 3;
  // Chain-value queries recurse at most this deep (one value step each).
  static constexpr int kQueryDepths = 13;

  Ball();
  ~Ball() override;

  // Reserves the overlap lists the merge queries reuse, so no physics step
  // allocates them; the ball logic does it when it is made.
  static void ReserveQueries();

  // --- EntityBase / EntityPhysic overrides ---
  ::PoolType PoolType() const override { return ::PoolType::Ball; }
  tt::Transform* Root() const override;
  void InstantiateSuccess(tt::GameObject* _obj) override;
  void Reset() override;
  bool IsBall() const override { return true; }
  void InitUnit() override;
  void AddExplosionForce(tt::Vector3 _pos, float _radiu, float _force) override;
  void UpdateState(float _millisecond) override;
  bool ISDied() const override;
  bool CanDestroy() const override { return true; }
  void BeAttack(EntityPhysic* _attacker, int32_t _attackValue) override {}
  void SetNeedFly(Fly _state) override;

  // --- virtual operations added here, in slot order ---
  using EntityBase::InitModel;
  virtual void InitModel(int32_t _ballValue, int32_t _id);
  virtual void SetBallState(BallState _state);
  virtual void UpdateActive(float _millisecond) {}
  virtual void UpdateWaitReset(float _millisecond) {}

  // Switches the machine without the per-kind extras of SetBallState ("direct").
  void SetFSMState(BallState _state, const tt::Objects& args = {});
  BallState State() const { return m_BallFSMState; }

  // Drag along the drop row: false when x had to be clamped to the walls.
  bool UpdatePos(float offsetX);
  void ResetStartPos();

  void ScaleHide();
  void ScaleShow(float t);
  void ResetScale();
  void DoResetScale(float t);
  void PlayActive();

  // Merging.
  int32_t CheckCanComp(Ball* ball1);
  void CompoundTo(Ball* other);
  // Runs on the mover once it has reached its partner.
  void CompoundCallBack();
  // The mover gives up: its partner is gone or leaving.
  void AbortCompound();
  void CreateCompoundBall(int32_t value, tt::Vector3 pos);
  bool CheckTargetBall(bool special);
  void Attack();
  void CollisonBack(const tt::Collision& collision);

  bool IsSpecial() const { return IsSpecialType(m_BallType); }
  // Removal requested: the ball is on its way back to the pool.
  bool IsLeaving() const { return m_Leaving; }
  void MarkLeaving() { m_Leaving = true; }
  // Still on the board and able to take part in a merge as the partner.
  bool CanTakeMerge() const;
  // Still the partner of `mover`: waiting for it, or idle again after the wait ran
  // out (a detour outlasts it); not once another merge or a set-off took it.
  bool AwaitsMover(const Ball* mover) const;

  float m_BallRadiu() const { return _ballRadiu; }
  void Setm_BallRadiu(float r) { _ballRadiu = r; }
  Ball* m_OtherBall() const { return _otherBall.get(); }
  tt::Transform* m_NumberParent() const { return m_NumberParentRef.get(); }

  // The level context of the logic that handed the ball out; every ball has one.
  const LevelContext& Context() const {
    TT_ASSERT_MSG(m_Context, "a ball handed out without its level context");
    return *m_Context;
  }
  void SetContext(const LevelContext* context) { m_Context = context; }

  // The impact effect of a ball type: eff_collider_<value> for numbered balls.
  static EffectType EffectOfType(int32_t ballType);
  // A 3-D effect at `pos` through the context; nothing for EffectType::None.
  void PlayEffect(EffectType type, tt::Vector3 pos, tt::Quaternion rot, float seconds) const;

  FSM::FSMMachine m_Fsm;
  BallState m_BallFSMState = BallState::None;
  int32_t m_MaxValue = 0;
  int32_t m_BallType = 0;
  int32_t m_Value = 0;
  bool Compound = false;
  tt::Vector3 m_EndPos{};
  bool DoSacle = false;
  float Scale = 0;
  PoolHandle<Ball> _otherBall;
  tt::Vector3 m_TargetFlyPos{};
  PoolHandle<EntityPhysic> m_TragetObstacle;
  FlyTragert m_FlyTragert = FlyTragert::None;
  bool FlyByBuffer = false;
  tt::Vector3 BufferMiddlePos{};
  float m_EffectVelocity = 5;  // distance per millisecond, like m_RealYVelocity
  tt::Ref<tt::MeshRenderer> m_MeshRenderer;
  tt::Ref<tt::Transform> m_NumberParentRef;
  std::shared_ptr<BallNumber> m_BallNumber;
  bool m_NeedPlayActive = false;
  int32_t m_MergeHashCode = 0;
  int32_t m_BombHashCode = 0;
  int32_t m_CreateHashCode = 0;

  // The ball that is moving onto this one, while this one waits in BeCompound.
  PoolHandle<Ball> m_CompoundMover;
  // This ball's physics was switched off because a special ball moves onto it.
  bool m_PhysicsRemovedForMerge = false;

 protected:
  // Scratch for the chain-value queries, one per recursion depth.
  int32_t ChainValue(Ball* ball1, int depth);

  float _ballRadiu = _constBallRadiu;
  const LevelContext* m_Context = nullptr;
  bool m_Leaving = false;
};

class CommonBall : public Ball {
 public:
  // Starts loading the material of the numbers of `value`, so that the first ball
  // of that value takes it ready (a loading screen's work).
  static void LoadMaterial(int32_t value);
  // Room on a ball model readied ahead for the number and trail attached to it.
  static void FitModel(tt::GameObject* model);
  ::PoolType PoolType() const override { return ::PoolType::CommonBall; }
  void InstantiateSuccess(tt::GameObject* _obj) override;
  void Reset() override;
  void InitUnit() override;
  void BeAttack(EntityPhysic* _attacker, int32_t _attackValue) override;
  void SetBallState(BallState _state) override;

  std::shared_ptr<BallTrailRender> m_TrailRenderer;

 private:
  static void LoadMaterial(int32_t value, std::function<void(const std::shared_ptr<tt::Material>&)> done);
  void ApplyMaterial(const std::shared_ptr<tt::Material>& material, int32_t forValue);
};

}  // namespace game
