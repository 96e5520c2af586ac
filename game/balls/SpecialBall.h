#pragma once
// Special balls: they carry a value and lie in the box of that value, so they
// pair with an equal numbered ball, but instead of doubling they go off. The
// dynamite explodes, the rocket flies to an obstacle and explodes there, the
// star doubles the numbered balls around it, the bottle sends copies into every
// equal ball, the gold ball vanishes for points, the trophy flies to its target.
//
// A kind goes off through BeAttack (a merge, a hit, the end-of-level bonus) and
// runs Activite -> BallWaitReset -> removal; a guard per kind ignores the calls
// that come while it is already going off. `Compound` says it went off by a
// merge: then it leaves a ball of twice its value (all but the rocket).
#include <cstdint>
#include <memory>
#include <vector>

#include "game/balls/Ball.h"

namespace TXTData {
struct TBalls;
}

namespace game {

class SpecialBall : public Ball {
 public:
  static constexpr float ResetTimes = 400;
  static constexpr float kExplosionForce = 1500;

  // Makes the lists the special balls' blasts and spreads reuse, before play.
  static void ReadyScratch();

  using Ball::InitModel;
  void InitModel(int32_t _ballValue, int32_t _id) override;
  void InstantiateSuccess(tt::GameObject* _obj) override;
  void BeAttack(EntityPhysic* _attacker, int32_t _attackValue) override;
  void UpdateActive(float _millisecond) override { activeTimer += _millisecond; }
  void UpdateWaitReset(float _millisecond) override { resetTimer += _millisecond; }
  void Reset() override;
  // Picks the kind's radius column of the ball-table row of its value.
  virtual void SetAttackRadius(const TXTData::TBalls&) {}

  void PlayBombEffect();
  void ResetSpecialBall();
  // One hit on every obstacle within `radius` of `pos`, BeAttack on every other
  // ball there (a star doubles numbered balls; a special ball goes off).
  void HPAttack(tt::Vector3 pos, float radius);
  // Pushes the obstacles and the other balls within `radius` away from `pos`.
  void ScopeForce(tt::Vector3 pos, float radius);
  void ScopeAttack(tt::Vector3 pos);

  float activeTimer = 0;
  float resetTimer = 0;
  int32_t m_ExitHashCode = 0;
  float m_AttackRadiu = 0;

 protected:
  // Activite or BallWaitReset: the kind is already going off.
  bool GoingOff() const;
  // A merge set it off: a ball of twice its value where it is.
  void LeaveMergedBall();
  // After `ms` in Activite: the "bomb" trigger, and on to BallWaitReset.
  void WaitResetAfter(float ms);
};

class BombBall : public SpecialBall {
 public:
  static constexpr float IntervalTimes = 800;
  static constexpr float kShakeSeconds = 1, kShakeStrength = 0.5f, kShakeRandomness = 90;
  static constexpr int32_t kShakeVibrato = 10;
  ::PoolType PoolType() const override { return ::PoolType::BombBall; }
  void InstantiateSuccess(tt::GameObject* _obj) override;
  void SetAttackRadius(const TXTData::TBalls& row) override;
  void BeAttack(EntityPhysic* _attacker, int32_t _attackValue) override;
  void UpdateActive(float _millisecond) override;
  void UpdateWaitReset(float _millisecond) override;
  void Reset() override;

 private:
  void ShowMarker(bool on);
  void ShowFuse(bool on);
};

class MissileBall : public SpecialBall {
 public:
  enum class MissileMove : int32_t { None = 0, First = 1, Second = 2, Three = 3 };
  static constexpr float kTurnBlend = 0.6f;
  static constexpr float kArriveDistance = 0.5f;
  static constexpr float kSpinSeconds = 1.5f;
  ::PoolType PoolType() const override { return ::PoolType::MissileBall; }
  using SpecialBall::InitModel;
  void InitModel(int32_t _ballValue, int32_t _id) override;
  void InstantiateSuccess(tt::GameObject* _obj) override;
  void SetAttackRadius(const TXTData::TBalls& row) override;
  void BeAttack(EntityPhysic* _attacker, int32_t _attackValue) override;
  void UpdateActive(float _millisecond) override;
  void UpdateWaitReset(float _millisecond) override;
  void Reset() override;

  MissileMove m_MissileMove = MissileMove::None;
  PoolHandle<EntityPhysic> m_MissilTarget;
  tt::Vector3 m_MissilTargetPos{};
  float m_RoundVelocity = 0;
  float maxRotateSpeed = 260;
  float m_ASpeed = 260;
  float rotatetimer = 0;
  float m_MoveSpeed = 15;
  float EndTImes = 0;
  float IntervalActiveTimes = 300;
  float IntervalFlyTimes = 300;

 private:
  void ChooseTarget();
  void FlightStep(float t);
  void Arrive();
  void ShowFlight(bool on);
};

class StarBall : public SpecialBall {
 public:
  static constexpr float ActiveTimes = 1000;
  ::PoolType PoolType() const override { return ::PoolType::StarBall; }
  void SetAttackRadius(const TXTData::TBalls& row) override;
  void BeAttack(EntityPhysic* _attacker, int32_t _attackValue) override;
  void UpdateActive(float _millisecond) override;
  void UpdateWaitReset(float _millisecond) override;
};

class BottleBall : public SpecialBall {
 public:
  static constexpr float IntervalTimes = 300;
  static constexpr float kDetourDepth = 3;
  ::PoolType PoolType() const override { return ::PoolType::BottleBall; }
  using SpecialBall::InitModel;
  void InitModel(int32_t _ballValue, int32_t _id) override;
  void BeAttack(EntityPhysic* _attacker, int32_t _attackValue) override;
  void UpdateActive(float _millisecond) override;
  void UpdateWaitReset(float _millisecond) override;

  int32_t m_Count = 0;

 private:
  friend class SpecialBall;
  static void ReadyPartners();
  void Spread();
};

class GoldBall : public SpecialBall {
 public:
  ::PoolType PoolType() const override { return ::PoolType::GoldBall; }
  void BeAttack(EntityPhysic* _attacker, int32_t _attackValue) override;
  void UpdateActive(float _millisecond) override;
};

class TrophyBall : public SpecialBall {
 public:
  ::PoolType PoolType() const override { return ::PoolType::TrophyBall; }
  void InstantiateSuccess(tt::GameObject* _obj) override;
  bool ISDied() const override;
  void BeAttack(EntityPhysic* _attacker, int32_t _attackValue) override;
};

}  // namespace game
