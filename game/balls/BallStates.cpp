/*
 * Moves a ball through its life by small states that act on their owner: the glide through the
 * pipeline, the merge, the timing of special balls and the flight off the board. A merge runs in
 * two states on two balls at once: the mover steps towards its partner while the partner waits and
 * watches the mover. Each side checks the other on its updates, so either can give up when its
 * counterpart leaves or changes its mind. The final flight runs as a tween, and its completion
 * does the scoring or opens the lock.
 */
#include "game/balls/BallStates.h"

#include <exception>

#include "Frame/app/AppConstant.h"
#include "Frame/app/ChangeLayerTool.h"
#include "engine/core/Log.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TransformTweens.h"
#include "game/balls/Ball.h"
#include "game/balls/BallDataMgr.h"

namespace game {

// The step shrinks with the distance left, so without the snap the ball would only creep towards
// its end point. At a factor of 0.005, a 16 ms frame gives f = 0.08: a ball 2 units away moves
// 0.16 and has 1.84 left.
bool PipelineApproach(Ball* ball, float ms) {
  const float f = ms * Ball::m_ReadyVelocity;
  const tt::Vector3 pos = ball->Pos();
  const tt::Vector3 end = ball->m_EndPos;
  const float d = tt::Vector3::Distance(pos, end);
  if (f >= 1 || f >= d) {
    ball->SetMeshPosition(end);
    return true;
  }
  const tt::Vector3 next = pos + (end - pos) * f;
  if (tt::Vector3::Distance(next, end) <= Ball::kPipelineSnapDistance) {
    ball->SetMeshPosition(end);
    return true;
  }
  ball->SetMeshPosition(next);
  return false;
}

// ---- pipeline ----------------------------------------------------------------

void BallReadyPipeline::OnEnter(const tt::Objects&) { Owner()->SetLocalScale(tt::Vector3::one()); }

void BallReadyPipeline::OnUpdate(float ms) {
  Ball* b = Owner();
  if (!PipelineApproach(b, ms)) return;
  b->SetFSMState(BallState::BallIdlePipeline);
  if (b->ModelReady && b->transform()) tt::Tween::Kill(b->transform());
}

void BallOutPipeline::OnEnter(const tt::Objects&) { Owner()->ScaleShow(0.5f); }

void BallOutPipeline::OnUpdate(float ms) {
  Ball* b = Owner();
  if (!PipelineApproach(b, ms)) return;
  // The grow tween ends with the glide: the ball reaches the drop row at its full
  // size (its collider and the drag clamp use that size).
  if (b->ModelReady && b->transform()) tt::Tween::Kill(b->transform(), true);
  b->SetFSMState(BallState::BallReadyDown);
}

// ---- board -------------------------------------------------------------------

void BallIdle::OnUpdate(float ms) {
  Ball* b = Owner();
  if (!b->Context().Play().IsGameWin()) return;
  // The timer runs only while the game counts as won. After 1500 ms the ball is attacked with no
  // attacker: CommonBall ignores that, while MissileBall launches.
  timer += ms;
  if (timer >= winWaitTimes) b->BeAttack(nullptr, 1);
}

void BallCompounding::OnEnter(const tt::Objects&) {
  timer = 0;
  approachMs = 0;
  m_BufferAction = BufferAction::First;
}

// Moves at constant speed, unlike the pipeline glide. `strict` matters when distance and step are
// equal: at 0.2 each, the loose test reports arrival on the spot, while the strict one first moves
// the ball the full 0.2.
bool BallCompounding::Approach(tt::Vector3 target, float step, bool strict) {
  Ball* b = Owner();
  const tt::Vector3 pos = b->m_MeshPos();
  const float d = tt::Vector3::Distance(pos, target);
  // Already there: no direction to move in (and a zero step must not divide by 0).
  if (d <= 0 || (strict ? d < step : step >= d)) return true;
  const tt::Vector3 next = pos + (target - pos) / d * step;
  b->SetMeshPosition(next);
  return tt::Vector3::Distance(next, target) <= Ball::kCompoundArriveDistance;
}

// Compounded is set before the callback. BallBeCompound still counts a mover in that state as
// present, so the change alone does not send the partner back to idle.
void BallCompounding::Arrive() {
  Ball* b = Owner();
  b->SetBallState(BallState::Compounded);
  b->CompoundCallBack();
}

void BallCompounding::OnUpdate(float ms) {
  Ball* b = Owner();
  if (b->IsLeaving()) return;
  Ball* other = b->m_OtherBall();
  if (!other || !other->AwaitsMover(b)) {
    b->AbortCompound();
    return;
  }
  const float step = ms * Ball::m_Velocity;
  // A special mover keeps its body, so the floor, a wall or the heap can hold it
  // short of its partner for good. Once the partner's wait is over it has come as
  // close as it can: it arrives where it is.
  if (b->IsSpecial() && m_BufferAction != BufferAction::Second) {
    // The clock covers the First and Three legs together. In 16 ms frames it reaches 512 on the
    // 32nd, the first value above the 500 limit.
    approachMs += ms;
    if (approachMs > BallBeCompound::BeCompoundTimes) {
      m_BufferAction = BufferAction::None;
      Arrive();
      return;
    }
  }
  if (!b->FlyByBuffer) {
    // The partner's position is read anew on each update, so the mover follows a partner that is
    // still moving.
    if (Approach(other->m_MeshPos(), step, false)) Arrive();
    return;
  }
  if (b->ModelReady && b->transform()) b->transform()->Rotate({0, bufferRoateSpeed, 0});
  // The detour goes to the fixed BufferMiddlePos, pauses there for 1000 ms, then heads for
  // wherever the partner is by then.
  switch (m_BufferAction) {
    case BufferAction::First:
      if (Approach(b->BufferMiddlePos, step, true)) m_BufferAction = BufferAction::Second;
      break;
    case BufferAction::Second:
      timer += ms;
      if (timer >= bufferBallWiteTime) {
        timer = 0;
        m_BufferAction = BufferAction::Three;
      }
      break;
    case BufferAction::Three:
      if (Approach(other->m_MeshPos(), step, true)) {
        m_BufferAction = BufferAction::None;
        Arrive();
      }
      break;
    case BufferAction::None: break;
  }
}

void BallBeCompound::OnUpdate(float ms) {
  Ball* b = Owner();
  if (b->IsLeaving()) return;
  Ball* mover = b->m_CompoundMover.get();
  // The mover is gone if its handle is empty, it is leaving, it is now paired with another ball,
  // or it is in neither merge state. The null test must come first, as the others dereference it.
  const bool moverGone = !mover || mover->IsLeaving() || mover->m_OtherBall() != b ||
                         (mover->State() != BallState::Compounding && mover->State() != BallState::Compounded);
  if (!moverGone) {
    // A special ball waits as long as its mover stays valid; other balls give up after 500 ms.
    if (b->IsSpecial()) return;
    timer += ms;
    if (timer < BeCompoundTimes) return;
  }
  b->m_CompoundMover.reset();
  // Physics returns only to a ball that lost it for the merge. Clearing the flag keeps a later
  // wait from adding it a second time.
  if (b->m_PhysicsRemovedForMerge) {
    b->m_PhysicsRemovedForMerge = false;
    b->AddPhysics();
  }
  b->SetFSMState(BallState::BallIdle);
}

void BallCompoundBall::OnUpdate(float ms) {
  timer += ms;
  if (timer >= m_WriteTime) Owner()->SetBallState(BallState::BallIdle);
}

// Physics comes back here rather than in the timer branch, so it is restored however the state
// ends.
void BallCompoundBall::OnExit(const tt::Objects&) { Owner()->AddPhysics(); }

// ---- special balls -------------------------------------------------------------

void BallActivite::OnEnter(const tt::Objects&) {}  // the special ball resets its own timer

void BallActivite::OnUpdate(float ms) { Owner()->UpdateActive(ms); }

// The rocket sits on the effects layer for the length of this state. OnExit undoes the change, so
// the two conditions must stay the same or the model would keep the wrong layer.
void BallWaitReset::OnEnter(const tt::Objects&) {
  Ball* b = Owner();
  if (b->m_BallType == static_cast<int32_t>(BallType::MissileBall) && b->ModelReady && b->transform())
    ChangeLayerTool::ChangeLayer(b->transform(), AppLayers::Effect3D);
}

void BallWaitReset::OnUpdate(float ms) { Owner()->UpdateWaitReset(ms); }

void BallWaitReset::OnExit(const tt::Objects&) {
  Ball* b = Owner();
  if (b->m_BallType == static_cast<int32_t>(BallType::MissileBall) && b->ModelReady && b->transform())
    ChangeLayerTool::ChangeLayer(b->transform(), AppLayers::Entity);
}

// ---- flight ------------------------------------------------------------------

void BallNeedFly::OnUpdate(float) {
  Ball* b = Owner();
  // While the model is still loading, `pending` stays set and the start is tried again on the next
  // update. Once the tween exists it is cleared, so one entry starts one flight.
  if (!pending || !b->ModelReady || !b->transform()) return;
  b->SetNeedFly(EntityPhysic::Fly::NeedFly);
  // The body goes before the tween starts, so that physics and the tween do not both drive the
  // position.
  b->RemovePhysics();
  // A pointer and the pool generation: small enough to be held inline. A reuse
  // from the pool changes the generation.
  const uint32_t gen = b->PoolGeneration();
  flight_ = tt::DOMove(b->transform(), b->m_TargetFlyPos, kFlySeconds).SetEase(tt::Ease::OutCubic);
  flight_.OnComplete([this, gen] {
    const Ball* ball = Owner();
    if (ball->PoolGeneration() == gen && !ball->IsDisposed()) Complet();
  });
  pending = false;
}

void BallNeedFly::Complet() {
  Ball* b = Owner();
  const LevelContext& context = b->Context();
  try {
    if (b->m_FlyTragert == Ball::FlyTragert::Ball) {
      // Numbered balls and the trophy count under their own id. Other kinds count as the numbered
      // ball of equal value: a StarBall of value 8 is booked under GetIDByValue(8).
      const bool ownId = IsNumberType(b->m_BallType) || b->m_BallType == static_cast<int32_t>(BallType::TrophyBall);
      const int32_t id = ownId ? b->m_ID : BallDataMgr::Get().GetIDByValue(b->m_Value);
      context.Targets().CutTargetCount(id);
      context.Targets().RefeshTargetView(id);
      context.Balls().RemoveBall(b);
    } else if (b->m_FlyTragert == Ball::FlyTragert::Obstacle) {
      context.Balls().RemoveBall(b);
      EntityPhysic* lock = b->m_TragetObstacle.get();
      // The obstacle may have gone during the flight; the handle then yields null and nothing is
      // opened.
      const bool opened = lock && context.BallObstacles().OpenLock(lock);
      if (opened && context.Level().LevelID() == 1) {
        context.Scene().OpenLock();
        if (context.Drop().HudExists()) context.Drop().SetLimitOperation(true);
      }
    }
  } catch (const std::exception& e) {
    Log::DebugError(e.what());
  }
}

}  // namespace game
