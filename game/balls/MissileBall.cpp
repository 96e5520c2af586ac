// The rocket: it spins up where it stands, lifts off the board towards a target
// (an obstacle the level asks for, else any obstacle, else a ball), loops once and
// homes in, then explodes there.
#include "Frame/audio/AudioMgr.h"
#include "Frame/tables/TXTData.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "game/balls/SpecialBall.h"

namespace game {

namespace {
// Limits for the target point, a box 8.8 wide and 12 high.
constexpr float kBoardLeft = -4.4f, kBoardRight = 4.4f;
constexpr float kBoardBottom = -6.5f, kBoardTop = 5.5f;
constexpr tt::Vector3 kUprightEuler{-90, 0, 0};
}  // namespace

void MissileBall::InitModel(int32_t _ballValue, int32_t _id) {
  SpecialBall::InitModel(_ballValue, _id);
  // Objects are reused from the pool, so the state of an earlier flight must be wiped before the
  // next one.
  m_MissileMove = MissileMove::None;
  m_MissilTarget.reset();
  m_RoundVelocity = 0;
  rotatetimer = 0;
  EndTImes = 0;
}

void MissileBall::InstantiateSuccess(tt::GameObject* _obj) {
  SpecialBall::InstantiateSuccess(_obj);
  SetRotation(kUprightEuler);
  ShowFlight(false);
}

void MissileBall::SetAttackRadius(const TXTData::TBalls& row) { m_AttackRadiu = row.MissileRange; }

// The flame and the smoke trail burn while it flies.
void MissileBall::ShowFlight(bool on) {
  UnitBehaviour* ub = unitBehaviour();
  // Reset also comes through here, possibly before a model has loaded; there is then nothing to
  // switch.
  if (!ub) return;
  if (tt::GameObject* flame = ub->m_Effect.get()) flame->SetActive(on);
  if (tt::ParticleSystem* smoke = ub->m_ParticleSystem.get()) {
    if (on) {
      // Drops particles left from an earlier flight, so that the smoke starts at the rocket.
      smoke->Clear();
      smoke->Play();
    } else {
      smoke->Stop(true, true);
    }
  }
}

void MissileBall::BeAttack(EntityPhysic* _attacker, int32_t _attackValue) {
  // A rocket already going off ignores further hits; otherwise a second one would choose a new
  // target and restart the flight.
  if (GoingOff()) return;
  SetFSMState(BallState::Activite);
  SpecialBall::BeAttack(_attacker, _attackValue);
  RemovePhysics();
  ChooseTarget();
  // Only arms the flight. FlightStep runs from UpdateWaitReset, so the rocket stays in place until
  // UpdateActive has changed the state.
  m_MissileMove = MissileMove::First;
  m_RoundVelocity = 0;
  AudioMgr::RandomPlay(30103, 3);
}

// The target's position is copied once, so the rocket heads for that spot even if the target moves
// or disappears on the way.
void MissileBall::ChooseTarget() {
  const LevelContext& context = Context();
  EntityPhysic* target = context.BallObstacles().GetTagrgetObstacle();
  if (!target) target = context.BallObstacles().RandomTagrgetObstacle();
  if (!target) target = context.Balls().GetRandomBall();
  m_MissilTarget = PoolHandle<EntityPhysic>(target);
  if (!target) {
    m_MissilTargetPos = {tt::Random::Range(kBoardLeft, kBoardRight), tt::Random::Range(kBoardBottom, kBoardTop), 0};
    return;
  }
  tt::Vector3 p = target->m_MeshPos();
  // A coordinate on or beyond a limit is replaced by a random one, not clamped to the edge, and
  // each axis is treated alone. A target at (2, 7) keeps x = 2 and gets a random y between -6.5
  // and 5.5.
  if (p.y <= kBoardBottom || p.y >= kBoardTop) p.y = tt::Random::Range(kBoardBottom, kBoardTop);
  if (p.x <= kBoardLeft || p.x >= kBoardRight) p.x = tt::Random::Range(kBoardLeft, kBoardRight);
  p.z = 0;
  m_MissilTargetPos = p;
  rotatetimer = 0;
}

void MissileBall::UpdateActive(float _millisecond) {
  SpecialBall::UpdateActive(_millisecond);
  if (activeTimer >= IntervalActiveTimes) PlayBombEffect();
  // The limit is the sum of both intervals, so the flight begins IntervalFlyTimes after the bomb
  // effect was first due.
  if (activeTimer >= IntervalActiveTimes + IntervalFlyTimes) {
    SetFSMState(BallState::BallWaitReset);
    ShowFlight(true);
  }
}

void MissileBall::UpdateWaitReset(float _millisecond) {
  SpecialBall::UpdateWaitReset(_millisecond);
  // The flight works in seconds: a 16 ms frame becomes 0.016.
  FlightStep(_millisecond * 0.001f);
}

void MissileBall::FlightStep(float t) {
  const tt::Vector3 target = m_MissilTargetPos;
  switch (m_MissileMove) {
    // Takes a single update: the rocket is lifted one unit along negative z and turned before it
    // starts to move.
    case MissileMove::First: {
      const tt::Vector3 pos = m_MeshPos() + tt::Vector3{0, 0, -1};
      SetMeshPosition(pos);
      // A rocket at the origin has no up of its own: the look rotation falls back
      // to a perpendicular axis, never to a broken rotation.
      SetRotation(tt::Quaternion::LookRotation({target.x, target.y, target.z - 1}, pos));
      m_MissileMove = MissileMove::Second;
      break;
    }
    case MissileMove::Second: {
      // The heading is read before the turn, so this update's move still follows the old
      // direction.
      const tt::Quaternion rot = Rotation();
      SetMeshPosition(m_MeshPos() + rot * tt::Vector3::forward() * (m_MoveSpeed * t));
      // The turn rate builds up from 0 to a cap, which makes the loop start wide and tighten.
      m_RoundVelocity = std::min(m_RoundVelocity + m_ASpeed * t, maxRotateSpeed);
      // Multiplying on the right turns the rocket about its own x axis rather than the world's, so
      // it pitches along its path.
      SetRotation(rot * tt::Quaternion::AngleAxis(t * m_RoundVelocity, tt::Vector3::right()));
      rotatetimer += t;
      if (rotatetimer >= kSpinSeconds) {
        m_MissileMove = MissileMove::Three;
        EndTImes = tt::Vector3::Distance(m_MeshPos(), target) / m_MoveSpeed + 2000;
      }
      break;
    }
    case MissileMove::Three: {
      rotatetimer += t;
      const tt::Vector3 pos = m_MeshPos();
      const float step = m_MoveSpeed * t;
      // When the step covers the remaining distance the rocket explodes at once, so a long frame
      // cannot carry it past the target.
      if (step >= tt::Vector3::Distance(pos, target)) {
        Arrive();
        return;
      }
      const tt::Quaternion rot = Rotation();
      const tt::Vector3 next = pos + rot * tt::Vector3::forward() * step;
      SetMeshPosition(next);
      // Each update turns the nose part of the way towards the target, which bends the path into a
      // curve instead of a sharp corner.
      SetRotation(tt::Quaternion::Slerp(rot, tt::Quaternion::LookRotation(target - next), kTurnBlend));
      // Coming close is enough, because a curving path may pass beside the exact point.
      if (tt::Vector3::Distance(next, target) < kArriveDistance || rotatetimer >= EndTImes) Arrive();
      break;
    }
    case MissileMove::None: break;
  }
}

void MissileBall::Arrive() {
  // The blast is centred on the stored target point, not on the rocket, which may still be a
  // little short of it.
  const tt::Vector3 at = m_MissilTargetPos;
  PlayEffect(EffectType::eff_TNT_plus, at, tt::Quaternion::identity(), kEffectSeconds);
  // Cleared before the attack, so that a further FlightStep would do nothing.
  m_MissileMove = MissileMove::None;
  ScopeAttack(at);
  AudioMgr::RandomPlay(30100, 3);
  ShowFlight(false);
  ResetSpecialBall();
}

void MissileBall::Reset() {
  // Flame and smoke are reached through the unit, so they are switched off before the base class
  // resets the ball.
  ShowFlight(false);
  m_MissileMove = MissileMove::None;
  m_MissilTarget.reset();
  SpecialBall::Reset();
}

}  // namespace game
