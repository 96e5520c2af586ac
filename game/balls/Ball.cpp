/*
 * Carries one ball from being handed out with a value to being given back. Much can be asked of a
 * ball before its model exists, so scale and merge-animation requests wait in fields until
 * InstantiateSuccess. A merge links two balls, the mover and its partner, through pool handles:
 * CompoundTo starts it, and CompoundCallBack either finishes it on arrival or hands over to
 * AbortCompound. A finished merge of two numbered balls makes a new ball, which is at once offered
 * to the level's targets and locks. The overlap lists behind the merge and attack queries are
 * shared by all balls.
 */
#include "game/balls/Ball.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <string>

#include "Frame/app/AppConstant.h"
#include "Frame/app/ChangeLayerTool.h"
#include "Frame/app/CommonRoot.h"
#include "Frame/audio/AudioMgr.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TransformTweens.h"
#include "game/balls/BallDataMgr.h"
#include "game/balls/BallParts.h"
#include "game/balls/BallStates.h"
#include "game/rules/HitSorceDataMgr.h"

namespace game {

namespace {

constexpr float kBoardLeft = -4.4f;
constexpr float kBoardRight = 4.4f;
constexpr float kDropRowY = 5.5f;

// Overlap results of the chain-value queries, one list per recursion depth, and
// one for attacks; reused so a physics step allocates nothing.
struct QueryScratch : tt::Singleton<QueryScratch> {
  // Room for 32 colliders per list is set aside when the singleton is first touched, which
  // ReserveQueries does on purpose.
  QueryScratch() {
    for (auto& s : lists) s.reserve(32);
  }
  std::array<std::vector<tt::Collider*>, Ball::kQueryDepths + 1> lists;
};

// Valid for depths 0 to kQueryDepths - 1. The index kQueryDepths itself belongs to the attack
// list, so ChainValue has to stop before it asks for that depth.
std::vector<tt::Collider*>& ChainScratch(int depth) { return QueryScratch::Instance().lists[static_cast<size_t>(depth)]; }
std::vector<tt::Collider*>& AttackScratch() { return QueryScratch::Instance().lists[Ball::kQueryDepths]; }

}  // namespace

void Ball::ReserveQueries() { QueryScratch::Instance(); }

// The states keep a raw pointer to this ball and are owned by its machine, so they live as long as
// it does. SetFSMState asserts that an id is registered: a new BallState value needs its class
// added here before anything switches to it.
Ball::Ball() {
  // Each state under its own BallState id.
  m_Fsm.AddState(std::make_unique<BallReadyPipeline>(this));
  m_Fsm.AddState(std::make_unique<BallIdlePipeline>(this));
  m_Fsm.AddState(std::make_unique<BallOutPipeline>(this));
  m_Fsm.AddState(std::make_unique<BallReadyDown>(this));
  m_Fsm.AddState(std::make_unique<BallIdle>(this));
  m_Fsm.AddState(std::make_unique<BallCompounding>(this));
  m_Fsm.AddState(std::make_unique<BallBeCompound>(this));
  m_Fsm.AddState(std::make_unique<BallCompounded>(this));
  m_Fsm.AddState(std::make_unique<BallCompoundBall>(this));
  m_Fsm.AddState(std::make_unique<BallActivite>(this));
  m_Fsm.AddState(std::make_unique<BallWaitReset>(this));
  m_Fsm.AddState(std::make_unique<BallIsChange>(this));
  m_Fsm.AddState(std::make_unique<BallNeedFly>(this));
  m_Fsm.AddState(std::make_unique<BallReset>(this));
}

Ball::~Ball() = default;

tt::Transform* Ball::Root() const { return CommonRoot::Balls; }

// Clears what an earlier use of the same object may have left behind, above all the merge links
// and the leaving mark; with m_Leaving still set, the ball would be refused for every merge.
// SetNeedFly is called with the current value to pass it on to the number and the layer.
void Ball::InitModel(int32_t _ballValue, int32_t _id) {
  SetRotation(tt::Quaternion::identity());
  DoSacle = false;
  _otherBall.reset();
  m_CompoundMover.reset();
  m_TragetObstacle.reset();
  m_PhysicsRemovedForMerge = false;
  m_Leaving = false;
  FlyByBuffer = false;
  Compound = false;
  m_FlyTragert = FlyTragert::None;
  m_Value = _ballValue;
  m_BallType = _id;
  SetNeedFly(NeedFly);
  EntityBase::InitModel(_id);
}

void Ball::SetBallState(BallState _state) { SetFSMState(_state); }

// The field is written before the machine switches, so whatever the switch runs already sees the
// new State().
void Ball::SetFSMState(BallState _state, const tt::Objects& args) {
  TT_ASSERT_MSG(m_Fsm.HasState(static_cast<int32_t>(_state)), "a ball state without its class");
  m_BallFSMState = _state;
  m_Fsm.SetFsmState(static_cast<int32_t>(_state), args);
}

// The state machine ticks first, so the base update works with the state and position this tick
// has produced.
void Ball::UpdateState(float _millisecond) {
  m_Fsm.OnUpdate(_millisecond);
  EntityPhysic::UpdateState(_millisecond);
}

// A partner waiting in BeCompound already counts as died, although it still stands on the board
// and can return to BallIdle through AbortCompound.
bool Ball::ISDied() const {
  switch (m_BallFSMState) {
    case BallState::Compounding:
    case BallState::BeCompound:
    case BallState::Activite:
    case BallState::BallWaitReset:
    case BallState::Reset: return true;
    default: return false;
  }
}

bool Ball::CanTakeMerge() const {
  if (m_Leaving || !IsActive()) return false;
  switch (m_BallFSMState) {
    case BallState::None:
    case BallState::NeedFly:
    case BallState::Reset: return false;
    default: return true;
  }
}

// A waiting partner accepts only the mover recorded in CompoundTo. An idle one accepts the caller
// whatever handle it holds, which covers a wait that ran out before the mover arrived.
bool Ball::AwaitsMover(const Ball* mover) const {
  if (!CanTakeMerge()) return false;
  if (m_BallFSMState == BallState::BeCompound) return m_CompoundMover.get() == mover;
  return m_BallFSMState == BallState::BallIdle;
}

// The caller's radius is ignored; a ball reacts within kExplosionRadius, 4 units, whatever is
// passed.
void Ball::AddExplosionForce(tt::Vector3 _pos, float, float _force) {
  EntityPhysic::AddExplosionForce(_pos, kExplosionRadius, _force);
}

// With no model yet only the flag is kept; InitUnit picks the layer from it once the model is
// there.
void Ball::SetNeedFly(Fly _state) {
  EntityPhysic::SetNeedFly(_state);
  if (m_BallNumber) m_BallNumber->SetNeedFly(_state);
  if (ModelReady && transform())
    ChangeLayerTool::ChangeLayer(transform(), _state == Fly::NeedFly ? AppLayers::Effect3D : AppLayers::Entity);
}

void Ball::InstantiateSuccess(tt::GameObject* _obj) {
  EntityBase::InstantiateSuccess(_obj);
  InitUnit();
  m_MergeHashCode = tt::Animator::StringToHash("merge");
  m_BombHashCode = tt::Animator::StringToHash("bomb");
  // PlayActive may have been called while the model was still loading; its trigger is fired here
  // instead.
  if (m_NeedPlayActive && m_Animator) m_Animator->SetTrigger(m_MergeHashCode);
  if (DoSacle && transform()) {
    tt::DOScale(transform(), Scale, 0.5f);
    DoSacle = false;
  }
  if (transform()) transform()->setLocalScale(m_CacheScale);
}

// Binds the ball to its freshly made model: collision callback, renderer, number anchor, layer and
// number. It needs the unit that the base call sets up, so that call stays first.
void Ball::InitUnit() {
  EntityPhysic::InitUnit();
  if (auto* ub = unitBehaviour()) {
    // The unit's entity handle (set just above, to this ball) reads null once the
    // ball is given back; capturing only the unit keeps the callback inline.
    ub->AddCollisonEnterCallBack([ub](const tt::Collision& c) {
      if (auto* b = dynamic_cast<Ball*>(ub->Entity())) b->CollisonBack(c);
    });
    m_MeshRenderer = ub->m_MeshRenderer;
    m_NumberParentRef = ub->m_NumberParent;
  }
  Setm_MeshPos(m_MeshCachePos);
  if (transform())
    ChangeLayerTool::ChangeLayer(transform(), NeedFly == Fly::NeedFly ? AppLayers::Effect3D : AppLayers::Entity);
  // A number left from an earlier call goes back to its pool before the handle is overwritten;
  // otherwise the pool would not get it back.
  if (m_BallNumber) PoolMgr::Reset(m_BallNumber);
  m_BallNumber = PoolMgr::Get<BallNumber>(::PoolType::BallNumber);
  if (m_BallNumber) {
    m_BallNumber->SetNeedFly(NeedFly);
    m_BallNumber->InitModel(m_NumberParentRef.get(), m_Value);
  }
}

// The order matters: the number, tween and state are dealt with while the model can still be
// reached, and the base reset comes last.
void Ball::Reset() {
  // The hash is still 0 when the model never finished loading, so it is worked out on the spot.
  if (m_Animator) m_Animator->ResetTrigger(m_MergeHashCode ? m_MergeHashCode : tt::Animator::StringToHash("merge"));
  m_NeedPlayActive = false;
  if (m_BallNumber) {
    PoolMgr::Reset(m_BallNumber);
    m_BallNumber.reset();
  }
  SelectRemove();
  SetBallState(BallState::Reset);
  if (ModelReady && transform()) tt::Tween::Kill(transform());
  _otherBall.reset();
  m_CompoundMover.reset();
  m_TragetObstacle.reset();
  m_PhysicsRemovedForMerge = false;
  m_MeshRenderer.reset();
  m_NumberParentRef.reset();
  EntityPhysic::Reset();
}

// The offset counts from m_EndPos, the drag start, not from the current place, so repeated calls
// do not add up. With radius 0.8 the centre may lie between -3.6 and 3.6: a start at 3.0 and an
// offset of 1.0 give 4.0, which is clamped to 3.6, and the result is false.
bool Ball::UpdatePos(float offsetX) {
  const float r = m_BallRadiu();
  const float lo = r + kBoardLeft, hi = kBoardRight - r;
  float x = m_EndPos.x + offsetX;
  bool inside = true;
  if (x < lo) {
    x = lo;
    inside = false;
  } else if (x > hi) {
    x = hi;
    inside = false;
  }
  SetMeshPosition({x, m_EndPos.y, m_EndPos.z});
  return inside;
}

// Fixes the start point that UpdatePos measures from. Only x and z come from the ball; y is always
// the drop row.
void Ball::ResetStartPos() {
  tt::Vector3 p = m_MeshPos();
  m_EndPos = {p.x, kDropRowY, p.z};
}

void Ball::ScaleHide() {
  if (ModelReady && transform()) {
    // The running tween is killed first, or two tweens would pull the scale in different
    // directions.
    tt::Tween::Kill(transform());
    tt::DOScale(transform(), 0.0f, 1.0f);
  } else {
    DoSacle = true;
    Scale = 0;
  }
}

void Ball::ScaleShow(float t) {
  float s = BallDataMgr::Get().GetScaleByValue(m_Value);
  // Without a positive scale in the table the ball falls back to its diameter: 1.6 for the default
  // radius of 0.8.
  float target = s > 0 ? s * Context().Level().BallScale() : 2 * m_BallRadiu();
  if (ModelReady && transform()) {
    tt::Tween::Kill(transform());
    tt::DOScale(transform(), target, t);
  } else {
    DoSacle = true;
    Scale = target;
  }
}

void Ball::ResetScale() { SetLocalScale(tt::Vector3::one()); }

// Unlike ScaleShow, nothing is postponed when the model is missing: the scale is set to one
// directly.
void Ball::DoResetScale(float t) {
  if (ModelReady && transform()) {
    tt::Tween::Kill(transform());
    tt::DOScale(transform(), 1.0f, t);
  } else {
    SetLocalScale(tt::Vector3::one());
  }
}

void Ball::PlayActive() {
  m_NeedPlayActive = true;
  if (ModelReady && m_Animator) m_Animator->SetTrigger(m_MergeHashCode ? m_MergeHashCode : tt::Animator::StringToHash("merge"));
}

// The answer is gathered in this ball's m_MaxValue, even when ball1 is another ball; BallBox
// passes the ball itself.
int32_t Ball::CheckCanComp(Ball* ball1) { return ChainValue(ball1, 0); }

// Follows doubling values from ball to ball. For a 2 with an idle 4 in reach, and an idle 8 in
// reach of that 4, m_MaxValue goes 2, 4, 8 and the result is 8. A ball already at kMaxBallValue
// yields 0 when asked directly; in the recursion that return value is dropped and only m_MaxValue
// counts.
int32_t Ball::ChainValue(Ball* ball1, int depth) {
  m_MaxValue = ball1->m_Value;
  if (ball1->m_Value >= kMaxBallValue) return 0;
  if (depth >= kQueryDepths) return m_MaxValue;
  const int32_t twice = tt::Mathf::SaturatingMul(2, ball1->m_Value);
  // The reach is half the size of the doubled ball plus a margin of 0.05, so the search covers the
  // space the merged ball would fill.
  const float radius = 0.5f * BallDataMgr::Get().GetScaleByValue(twice) * Context().Level().BallScale() + 0.05f;
  if (radius <= 0) return m_MaxValue;
  // Each depth has its own list because the recursive call below runs another query while this
  // loop is still walking its results.
  auto& found = ChainScratch(depth);
  tt::Physics::OverlapSphere(ball1->m_MeshPos(), radius, found, AppLayers::RayEntity);
  for (size_t i = 0; i < found.size(); ++i) {
    tt::Collider* c = found[i];
    if (!c->gameObject() || !c->gameObject()->CompareTag(AppTag::Ball)) continue;
    auto* ball = dynamic_cast<Ball*>(UnitBehaviour::EntityOf(c));
    if (!ball) {
      Log::Warning("_Ball == null");
      continue;
    }
    if (ball->m_BallFSMState == BallState::BallIdle && !ball->IsLeaving() && ball->m_Value == twice) {
      m_MaxValue = twice;
      ChainValue(ball, depth + 1);
    }
  }
  return m_MaxValue;
}

// Both handles are set before either state switches, so code run by the switch can find the other
// ball. A numbered mover drops its own physics to travel. A special mover keeps it, and a numbered
// partner gives up its physics instead, with a flag so that AbortCompound can restore it. Two
// special balls keep theirs and both take a hit.
void Ball::CompoundTo(Ball* other) {
  if (!other) return;
  _otherBall = PoolHandle<Ball>(other);
  other->m_CompoundMover = PoolHandle<Ball>(this);
  SetBallState(BallState::Compounding);
  other->SetBallState(BallState::BeCompound);
  if (!IsSpecial()) {
    RemovePhysics();
  } else if (!other->IsSpecial()) {
    other->RemovePhysics();
    other->m_PhysicsRemovedForMerge = true;
  } else {
    BeAttack(nullptr, 1);
    other->BeAttack(nullptr, 1);
  }
}

// Undoes CompoundTo. The partner is read before the handle is cleared, because it may have to be
// released too.
void Ball::AbortCompound() {
  Ball* other = _otherBall.get();
  _otherBall.reset();
  FlyByBuffer = false;  // a bottle's copy that gave up is a plain ball: its next merge is direct
  // Only a numbered mover lost its physics in CompoundTo, so only that kind gets it back, after
  // being returned to the z = 0 plane.
  if (!IsSpecial()) {
    tt::Vector3 p = m_MeshPos();
    SetMeshPosition({p.x, p.y, 0});
    AddPhysics();
  }
  SetFSMState(BallState::BallIdle);
  // A partner still waiting for this mover goes back to idle with it.
  if (other && other->m_BallFSMState == BallState::BeCompound && other->m_CompoundMover.get() == this) {
    // Reached only while the partner still waits for this very ball; one taken by another merge
    // keeps its state and physics.
    other->m_CompoundMover.reset();
    if (other->m_PhysicsRemovedForMerge) {
      other->m_PhysicsRemovedForMerge = false;
      other->AddPhysics();
    }
    other->SetFSMState(BallState::BallIdle);
  }
}

// The partner is checked again on arrival, since it may have left or been taken during the move.
// After that, obstacles around the partner are hit and the score is booked before the pair is
// resolved by kind.
void Ball::CompoundCallBack() {
  Ball* other = _otherBall.get();
  if (!other || !other->AwaitsMover(this)) {
    AbortCompound();
    return;
  }
  // Keep both alive through the callbacks below, whatever they hand back.
  auto selfKeep = std::static_pointer_cast<Ball>(shared_from_this());
  auto otherKeep = std::static_pointer_cast<Ball>(other->shared_from_this());
  other->Attack();
  IBallBoard& board = Context().Balls();
  board.StartDoubleHit(m_MeshPos(), m_Value, HitSorceDataMgr::Instance().CompoundScore, true);
  const bool moverNormal = IsNumberType(m_BallType);
  const bool otherNormal = IsNumberType(other->m_BallType);
  if (moverNormal && otherNormal) {
    // Two equal numbers become one ball of double value at the partner's place: 64 and 64 give
    // 128. The product saturates instead of overflowing.
    CreateCompoundBall(tt::Mathf::SaturatingMul(2, m_Value), other->m_MeshPos());
    board.RemoveBall(this);
    board.RemoveBall(other);
  } else if (moverNormal) {
    // A numbered ball that meets a special one is used up. The special one is set off with
    // Compound raised and an attack value of 0, which tells this from the hit of 1 given in
    // CompoundTo.
    board.RemoveBall(this);
    other->Compound = true;
    other->BeAttack(nullptr, 0);
  } else if (otherNormal) {
    board.RemoveBall(other);
    Compound = true;
    BeAttack(nullptr, 0);
  } else {
    Compound = true;
    BeAttack(nullptr, 0);
    other->Compound = true;
    other->BeAttack(nullptr, 0);
  }
  AudioMgr::RandomPlay(30006, 3);
}

// The ball is placed, given its state and put on the board before CheckTargetBall, which may send
// it straight on to NeedFly. If the board supplies no ball, there is no effect either.
void Ball::CreateCompoundBall(int32_t value, tt::Vector3 pos) {
  IBallBoard& board = Context().Balls();
  auto ball = board.CreateABall(value);
  if (!ball) return;
  ball->SetMeshPosition({pos.x, pos.y, 0});
  ball->SetBallState(BallState::CompoundBall);
  board.AddActiveBall(ball);
  ball->CheckTargetBall(false);
  ball->PlayActive();
  // The normal burst is shown for each new ball. A 64 at combo 2 gets just this one; a 64 at combo
  // 3, or any 128, gets both.
  PlayEffect(EffectType::eff_heqiu, pos, tt::Quaternion::identity(), kEffectSeconds);
  // Big merges and running combos get a stronger burst on top.
  if (value >= kBigMergeValue || board.DoubleHit() >= kBigMergeCombo)
    PlayEffect(EffectType::eff_heqiu_big, pos, tt::Quaternion::identity(), kEffectSeconds);
}

// Level targets come before locks. True means that the target or lock has been claimed and the
// ball is in NeedFly without physics, so callers should not treat it as a ball at rest. With
// `special` the id is looked up from the value instead of taken from m_ID.
bool Ball::CheckTargetBall(bool special) {
  const int32_t id = special ? BallDataMgr::Get().GetIDByValue(m_Value) : m_ID;
  const LevelContext& context = Context();
  int32_t index = 0;
  if (context.Targets().ISTarget(id, index)) {
    m_FlyTragert = FlyTragert::Ball;
    SetBallState(BallState::NeedFly);
    RemovePhysics();
    // Filled in after the switch to NeedFly, so code run by the switch itself still sees the
    // previous position.
    m_TargetFlyPos = context.TargetSlots().EliminateTargetPos(index);
    return true;
  }
  if (EntityPhysic* lock = context.BallObstacles().ClaimLock(m_Value)) {
    RemovePhysics();
    m_FlyTragert = FlyTragert::Obstacle;
    m_TragetObstacle = PoolHandle<EntityPhysic>(lock);
    SetBallState(BallState::NeedFly);
    m_TargetFlyPos = lock->m_MeshPos();
    return true;
  }
  return false;
}

// Hits each live obstacle found within the radius plus 0.1 for 1 point, up to 16 entries; further
// ones are left out. An exception is logged and ends the attack there, so the merge that called it
// goes on.
void Ball::Attack() {
  try {
    auto& found = AttackScratch();
    tt::Physics::OverlapSphere(m_MeshPos(), m_BallRadiu() + kAttackReach, found, AppLayers::RayEntity);
    // Collect first: a hit may change the physics world under the list.
    PoolHandle<EntityPhysic> targets[16];
    int n = 0;
    for (tt::Collider* c : found) {
      if (n == 16) break;
      if (!c->gameObject() || !c->gameObject()->CompareTag(AppTag::Obstacle)) continue;
      auto* obstacle = dynamic_cast<EntityPhysic*>(UnitBehaviour::EntityOf(c));
      if (!obstacle || obstacle->IsBall() || obstacle->ISDied()) continue;
      targets[n++] = PoolHandle<EntityPhysic>(obstacle);
    }
    // Works from the local handles only, because a hit that starts another attack refills the
    // shared list. An earlier hit may also have destroyed or returned a later target, hence the
    // second check.
    for (int i = 0; i < n; ++i)
      if (EntityPhysic* o = targets[i].get(); o && !o->ISDied()) o->BeAttack(this, 1);
  } catch (const std::exception& e) {
    Log::DebugError(e.what());
  }
}

void Ball::PlayEffect(EffectType type, tt::Vector3 pos, tt::Quaternion rot, float seconds) const {
  if (type != EffectType::None) Context().Effects().PlayEffect(type, pos, rot, seconds);
}

// Types without a number map to None, which PlayEffect drops.
EffectType Ball::EffectOfType(int32_t ballType) {
  switch (static_cast<BallType>(ballType)) {
    case BallType::Number2: return EffectType::eff_collider_2;
    case BallType::Number4: return EffectType::eff_collider_4;
    case BallType::Number8: return EffectType::eff_collider_8;
    case BallType::Number16: return EffectType::eff_collider_16;
    case BallType::Number32: return EffectType::eff_collider_32;
    case BallType::Number64: return EffectType::eff_collider_64;
    case BallType::Number128: return EffectType::eff_collider_128;
    case BallType::Number256: return EffectType::eff_collider_256;
    case BallType::Number512: return EffectType::eff_collider_512;
    case BallType::Number1024: return EffectType::eff_collider_1024;
    case BallType::Number2048: return EffectType::eff_collider_2048;
    default: return EffectType::None;
  }
}

// Shows an impact only when it is hard enough; it does not change the ball's state or movement. A
// ball in Compounding is on its way to its partner, so its contacts are ignored.
void Ball::CollisonBack(const tt::Collision& collision) {
  if (m_BallFSMState == BallState::Compounding) return;
  try {
    tt::GameObject* obj = collision.gameObject;
    if (!obj) return;
    const tt::Vector3 me = m_MeshPos();
    const EffectType effect = EffectOfType(m_BallType);
    Ball* otherBall = nullptr;
    if (obj->CompareTag(AppTag::Ball)) otherBall = dynamic_cast<Ball*>(UnitBehaviour::EntityOf(collision.collider));
    if (otherBall) {
      // Both the own speed and the difference must reach the threshold of 5. A ball at -6 hitting
      // one at rest passes with 6 and 6, while the resting one fails with 0, so the burst appears
      // once. Two balls falling together at -6 differ by 0 and stay silent.
      if (std::fabs(m_RealYVelocity) >= m_EffectVelocity &&
          std::fabs(m_RealYVelocity - otherBall->m_RealYVelocity) >= m_EffectVelocity) {
        const tt::Vector3 them = otherBall->m_MeshPos();
        const tt::Vector3 look = them - me;
        PlayEffect(effect, (me + them) * 0.5f,
                   look.SqrMagnitude() > 0 ? tt::Quaternion::LookRotation(look) : tt::Quaternion::identity(),
                   kEffectSeconds);
        AudioMgr::RandomPlay(30013, 5);
      }
      return;
    }
    if (std::fabs(m_RealYVelocity) >= m_EffectVelocity) {
      // Without a contact point the ball's own centre is used. The direction is then zero, which
      // gives no rotation to look along, so identity is taken below.
      const tt::Vector3 contact = collision.contactCount > 0 ? collision.GetContact(0).point : me;
      const tt::Vector3 look = contact - me;
      PlayEffect(effect, (me + contact) * 0.5f,
                 look.SqrMagnitude() > 0 ? tt::Quaternion::LookRotation(look) : tt::Quaternion::identity(),
                 kEffectSeconds);
      if (obj->CompareTag(AppTag::Obstacle))
        if (auto* o = dynamic_cast<EntityPhysic*>(UnitBehaviour::EntityOf(collision.collider));
            o && Context().BallObstacles().IsIceObstacle(o))
          AudioMgr::RandomPlay(30054, 3);
    }
  } catch (const std::exception& e) {
    Log::DebugError(e.what());
  }
}

}  // namespace game
