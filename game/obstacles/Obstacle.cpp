/*
 * Runs the common life of a board obstacle and the container that ticks one kind of them. A layout
 * row fills a pooled obstacle, its model arrives later and puts it in Idle, and hits, target
 * flights or break-ups then move it through the state machine. The states call back into their
 * owner, which reaches the level, the targets and the obstacle logic through its context. Removal
 * is only requested while things run; the box carries it out at the end of its tick, when the
 * obstacle leaves the list and returns to its pool.
 */
#include "game/obstacles/Obstacle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

#include "Frame/app/AppConstant.h"
#include "Frame/app/ChangeLayerTool.h"
#include "Frame/app/CommonRoot.h"
#include "Frame/audio/AudioMgr.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/tween/TransformTweens.h"
#include "game/entities/EffectMgr.h"
#include "game/obstacles/Kinds.h"

namespace game {

namespace {
// The board rectangle obstacles are kept in.
constexpr float kLeftMargin = -4.4f;
constexpr float kRightMargin = 4.4f;
constexpr float kTopMargin = 5.5f;
constexpr float kBottomMargin = -6.5f;
constexpr float kFlightSeconds = 1.0f;
constexpr float kEffectSeconds = 1.0f;
}  // namespace

Obstacle::Obstacle() {
  m_Fsm.AddState(static_cast<int32_t>(ObstacleState::Idle), std::make_unique<ObstacleIdle>(this));
  m_Fsm.AddState(static_cast<int32_t>(ObstacleState::NeedFly), std::make_unique<ObstacleNeedFly>(this));
  m_Fsm.AddState(static_cast<int32_t>(ObstacleState::Active), std::make_unique<ObstacleActivite>(this));
  m_Fsm.AddState(static_cast<int32_t>(ObstacleState::WaitReset), std::make_unique<ObstacleWaitReset>(this));
  m_Fsm.AddState(static_cast<int32_t>(ObstacleState::Reset), std::make_unique<ObstacleReset>(this));
}

Obstacle::~Obstacle() {
  // The flight's completion calls back into this obstacle: it ends with it.
  m_Flight.Kill();
}

tt::Transform* Obstacle::Root() const { return CommonRoot::Obstacles.get(); }

void Obstacle::InitModel(const TXTData::TLevelPos& _TLevelPos) {
  // The row is read first because the pose lines below use the values it fills in. The death flag
  // is cleared here since a pooled obstacle may have died in its last use.
  ParsData(_TLevelPos);
  m_ISDied = false;
  SetMeshPosition(m_StartPos);
  SetRotation(m_StartEuler);
  InitAnimatorHash();
  EntityPhysic::InitModel(_TLevelPos.ID);
}

void Obstacle::ParsData(const TXTData::TLevelPos& row) {
  m_TLevelPos = row;
  m_HP = row.HP;
  m_StartPos = row.Pos;
  m_StartEuler = row.Euler;
  // Overrides run before m_ObstacleType is taken from this row, so they must not read it: a reused
  // obstacle still carries its old type here. The row copy, hit points and pose are already set.
  SplitRelevance(row.Relevance);
  m_ObstacleType = static_cast<ObstacleType>(row.ObstacleType);
}

// Drops the numbers of the previous use. Kinds that carry numbers call this first and then append
// their own, as the lock does.
void Obstacle::SplitRelevance(const std::string&) { m_Relevance.clear(); }

void Obstacle::InitAnimatorHash() {
  m_LifeHash = tt::Animator::StringToHash("life");
  m_BombHash = tt::Animator::StringToHash("bomb");
  m_ExitHashCode = tt::Animator::StringToHash("Exit");
}

void Obstacle::InstantiateSuccess(tt::GameObject* _obj) {
  EntityPhysic::InstantiateSuccess(_obj);
  InitUnit();
  // A hit that came before the model (a flight, a break-up) keeps its state; the
  // flight starts now that there is something to fly.
  if (!m_Fsm.m_currentFsm || m_ObstacleFSMState == ObstacleState::Reset) SetState(ObstacleState::Idle);
}

void Obstacle::InitUnit() {
  EntityPhysic::InitUnit();
  if (UnitBehaviour* unit = unitBehaviour()) {
    // The unit's entity handle (set just above, to this obstacle) reads null once
    // it is given back; capturing only the unit keeps the callback inline.
    unit->AddCollisonEnterCallBack([unit](const tt::Collision& c) {
      if (auto* o = dynamic_cast<Obstacle*>(unit->Entity())) o->CollisonBack(c);
    });
    if (tt::GameObject* effect = unit->m_Effect.get()) effect->SetActive(false);
  }
}

// Plays a sound when something tagged as an obstacle hits this one and is ice with a vertical
// speed of at least 1 either way: -1.2 sounds, 0.4 stays silent.
void Obstacle::CollisonBack(const tt::Collision& collision) {
  tt::GameObject* other = collision.gameObject;
  if (!other || !other->CompareTag(AppTag::Obstacle)) return;
  auto* ice = dynamic_cast<Obstacle*>(UnitBehaviour::EntityOf(collision.collider));
  if (ice && ice->m_ObstacleType == ObstacleType::Ice && std::abs(ice->m_RealYVelocity) >= 1.0f)
    AudioMgr::RandomPlay(30054, 3);
}

void Obstacle::SetFSMState(ObstacleState _state, const tt::Objects& objects) {
  // Stored before the machine switches, so code run by the switch already reads the new state.
  m_ObstacleFSMState = _state;
  m_Fsm.SetFsmState(static_cast<int32_t>(_state), objects);
}

void Obstacle::UpdateState(float _millisecond) {
  m_Fsm.OnUpdate(_millisecond);
  EntityPhysic::UpdateState(_millisecond);
}

// Lowers the hit points and marks death at zero or below, but leaves the state as it is. With 2
// hit points and hits of 1, the first leaves 1 and the second reaches 0, sets m_ISDied and has the
// chains look again. The wait timer restarts so that a following WaitReset counts from zero.
void Obstacle::BeAttack(EntityPhysic*, int32_t _attackValue) {
  m_HP -= _attackValue;
  if (m_HP <= 0) {
    waitTimer = 0;
    m_ISDied = true;
    Context().Obstacles().ResfeshIronChainState();
  }
}

bool Obstacle::CheckTargetObstacle() {
  int32_t index = 0;
  if (!Context().Targets().ISTarget(m_ID, index)) return false;
  // The destination must be stored before the state changes, because the flight reads it when it
  // starts.
  m_TargetFlyPos = Context().TargetSlots().EliminateTargetPos(index);
  SetState(ObstacleState::NeedFly);
  return true;
}

void Obstacle::InitLefeAnimator() {
  if (tt::Animator* a = m_Animator.get()) a->SetInteger(m_LifeHash, m_HP);
}

void Obstacle::PlayLifeAnimator() {
  if (tt::Animator* a = m_Animator.get()) a->SetTrigger(m_BombHash);
}

int32_t Obstacle::BoardLayer() const { return AppLayers::Entity; }

// Chooses the layer from the NeedFly flag, not from the state, so the flag has to be set before
// this call. Without a model it does nothing, which is why the flight calls it again once the
// model is ready.
void Obstacle::ChangeLayer() {
  if (!ModelReady || !transform()) return;
  ChangeLayerTool::ChangeLayer(transform(), NeedFly == Fly::NeedFly ? int32_t(AppLayers::Effect3D) : BoardLayer());
}

void Obstacle::PlayEffect(EffectType type) {
  EffectMgr::PlayEffect(type, EffectDimensionality::_3D, m_MeshPos(), tt::Quaternion::identity(), kEffectSeconds);
}

// Blasts push buckets, rocks and bombs only, and those only while they have a rigidbody.
void Obstacle::AddExplosionForce(tt::Vector3 _pos, float _radiu, float _force) {
  if (m_ObstacleType != ObstacleType::Bucket && m_ObstacleType != ObstacleType::Rock &&
      m_ObstacleType != ObstacleType::Bomb)
    return;
  if (m_Rigidbody) EntityPhysic::AddExplosionForce(_pos, _radiu, _force);
}

void Obstacle::ResetObstacle() { Context().Obstacles().RemoveObstacle(this); }

void Obstacle::Complet() {
  try {
    Context().Targets().CutTargetCount(m_ID);
    Context().Targets().RefeshTargetView(m_ID);
    Context().Obstacles().RemoveObstacle(this);
  } catch (const std::exception& e) {
    Log::DebugError(e.what());
  } catch (...) {
    Log::DebugError("obstacle flight completion failed");
  }
}

// Returns the obstacle to a reusable condition. The base reset comes last because the steps before
// it still use the transform and the animator.
void Obstacle::Reset() {
  if (ModelReady && transform()) {
    tt::Tween::Kill(transform());
    if (tt::Animator* a = m_Animator.get()) {
      a->SetInteger(m_LifeHash, -1);
      a->SetTrigger(m_ExitHashCode);
      // A bomb trigger still pending would otherwise carry over into the next use of the model.
      a->ResetTrigger(m_BombHash);
    }
  }
  SelectRemove();
  // Leaving NeedFly through this change also clears the fly flag. The Reset state then tells
  // InstantiateSuccess to start the next use in Idle.
  SetState(ObstacleState::Reset);
  m_Animator.reset();
  EntityPhysic::Reset();
}

// --- states ---

void ObstacleIdle::OnEnter(const tt::Objects&) {
  Owner()->InitLefeAnimator();
  Owner()->ChangeLayer();
}

// Only notes that a flight is due. The model may still be loading, so OnUpdate starts the flight
// on the first tick that finds it ready.
void ObstacleNeedFly::OnEnter(const tt::Objects&) {
  NeedFly = true;
  Owner()->SetNeedFly(EntityPhysic::Fly::NeedFly);
}

void ObstacleNeedFly::OnUpdate(float) {
  Obstacle* o = Owner();
  if (!NeedFly || !o->ModelReady || !o->transform()) return;
  o->ChangeLayer();
  // Physics goes off before the tween starts, so that the body and the tween do not both move the
  // transform. Older tweens on it are ended for the same reason.
  o->RemovePhysics();
  tt::Tween::Kill(o->transform());
  // A pointer and the pool generation: small enough to be held inline. The
  // obstacle's end kills the flight; a reuse from the pool changes the generation.
  const uint32_t gen = o->PoolGeneration();
  o->m_Flight = tt::DOMove(o->transform(), o->m_TargetFlyPos, kFlightSeconds).SetEase(tt::Ease::OutCubic);
  o->m_Flight.OnComplete([o, gen] {
    if (o->PoolGeneration() == gen && !o->IsDisposed()) o->Complet();
  });
  // Cleared after the start, so later ticks in this state do not launch a second flight.
  NeedFly = false;
}

void ObstacleNeedFly::OnExit(const tt::Objects&) { Owner()->SetNeedFly(EntityPhysic::Fly::None); }

// --- box ---

ObstaclePtr ObstacleBox::CreateObstacle(const TXTData::TLevelPos& row, bool add) {
  const ::PoolType pool = ObstaclePoolType(row.ObstacleType);
  if (pool == ::PoolType::None) return nullptr;
  auto obs = PoolMgr::Get<Obstacle>(pool);
  if (!obs) return nullptr;
  // The context goes in before InitModel, since a kind's overrides may call Context(), which
  // asserts when none is set.
  obs->SetContext(&context_);
  obs->RemovePhysics();
  obs->InitModel(row);
  // With add false the box does not know the obstacle and will not tick it until AddObstacle is
  // called.
  if (add) AddObstacle(obs);
  return obs;
}

bool ObstacleBox::Contains(const Obstacle* obs) const {
  for (auto& o : m_Obstacles)
    if (o.get() == obs) return true;
  return false;
}

void ObstacleBox::AddObstacle(const ObstaclePtr& obs) {
  if (obs && !Contains(obs.get())) m_Obstacles.push_back(obs);
}

void ObstacleBox::RemoveObstacle(Obstacle* obs) {
  if (!obs) return;
  for (auto& o : m_NeedResetObstacle)
    if (o.get() == obs) return;
  // The queue holds a shared pointer, so the obstacle stays alive until the box resets it even if
  // its other owners let go.
  auto self = std::dynamic_pointer_cast<Obstacle>(obs->shared_from_this());
  if (self) m_NeedResetObstacle.push_back(std::move(self));
}

void ObstacleBox::OnUpdate(float _millisecond) {
  // Fragments and freed contents may join the list during the pass; they wait for
  // the next tick. Removals are only scheduled, so the list never shrinks here.
  for (size_t i = m_Obstacles.size(); i-- > 0;) {
    if (i >= m_Obstacles.size()) continue;
    ObstaclePtr obs = m_Obstacles[i];
    obs->UpdateState(_millisecond);
  }
  // The scratch list is empty here, so the swap leaves an empty queue. Removals requested while
  // the resets below run land in that queue and wait for the next tick instead of changing the
  // list being walked.
  resetScratch_.swap(m_NeedResetObstacle);
  for (size_t i = resetScratch_.size(); i-- > 0;) {
    ObstaclePtr obs = resetScratch_[i];
    auto it = std::find(m_Obstacles.begin(), m_Obstacles.end(), obs);
    // Taken off the list before the pool reset, so the box no longer holds an obstacle that may be
    // handed out again.
    if (it != m_Obstacles.end()) m_Obstacles.erase(it);
    PoolMgr::Reset(obs.get());
  }
  resetScratch_.clear();
  LimitMap();
}

// Clamps x and y to the board and keeps z: an obstacle at (5.0, -7.0) is put at (4.4, -6.5). Those
// flying to the HUD are skipped because their path may leave the board.
void ObstacleBox::LimitMap() {
  if (context_.Level().LevelID() == 1) return;
  for (size_t i = 0; i < m_Obstacles.size(); ++i) {
    Obstacle* o = m_Obstacles[i].get();
    if (o->m_ObstacleFSMState == ObstacleState::Reset || o->m_ObstacleFSMState == ObstacleState::NeedFly) continue;
    const tt::Vector3 p = o->m_MeshPos();
    const tt::Vector3 c{std::clamp(p.x, kLeftMargin, kRightMargin), std::clamp(p.y, kBottomMargin, kTopMargin), p.z};
    // Obstacles already inside are not written to, which leaves their pose to the physics.
    if (c.x != p.x || c.y != p.y) o->SetMeshPosition(c);
  }
}

bool ObstacleBox::LoadComplete() const {
  for (auto& o : m_Obstacles)
    if (!o->ModelReady) return false;
  return true;
}

// Physics is taken off while the laid-out position is restored, then put back, so play starts from
// the layout whatever moved before.
void ObstacleBox::Active() {
  for (size_t i = 0; i < m_Obstacles.size(); ++i) {
    Obstacle* o = m_Obstacles[i].get();
    o->RemovePhysics();
    o->SetMeshPosition(o->m_StartPos);
    o->AddPhysics();
  }
}

void ObstacleBox::ResetAllObstacles() {
  while (!m_Obstacles.empty()) {
    // Each obstacle is moved out of the list before its reset, so a call back into the box during
    // the reset does not find it there.
    ObstaclePtr obs = std::move(m_Obstacles.back());
    m_Obstacles.pop_back();
    PoolMgr::Reset(obs.get());
  }
  // Cleared last, which also drops removals queued by the resets above.
  m_NeedResetObstacle.clear();
}

// The board counts as settled when every obstacle still on the map is in Idle. One in flight or
// breaking up is enough to answer false, and the first one found is logged.
bool ObstacleBox::CheckStability() const {
  for (size_t i = m_Obstacles.size(); i-- > 0;) {
    const Obstacle* o = m_Obstacles[i].get();
    if (o->EntityBase::IsOutMap()) continue;
    if (o->m_ObstacleFSMState != ObstacleState::Idle) {
      // Asked every frame of a wait: the line is built in place, not in new strings.
      char line[64];
      std::snprintf(line, sizeof line, "obstacle %d state %d", static_cast<int>(o->m_ID),
                    static_cast<int>(o->m_ObstacleFSMState));
      Log::Debug(line);
      return false;
    }
  }
  return true;
}

void ObstacleBox::ResfeshIronChainState() {
  for (size_t i = m_Obstacles.size(); i-- > 0;) {
    if (i >= m_Obstacles.size()) continue;
    // The copied pointer keeps the chain alive through its own refresh, which may change the list.
    ObstaclePtr o = m_Obstacles[i];
    if (auto* chain = dynamic_cast<IronChainObstacle*>(o.get())) chain->ResfeshIronChainState();
  }
}

// Finds the first lock with this number that is neither dead nor breaking up. On failure obs is
// null, so callers need not clear it.
bool ObstacleBox::HasLock(Obstacle*& obs, int32_t value) const {
  obs = nullptr;
  for (auto& o : m_Obstacles) {
    auto* lock = dynamic_cast<LockObstacle*>(o.get());
    if (lock && lock->m_Value == value && !lock->ISDied() && lock->m_ObstacleFSMState != ObstacleState::WaitReset) {
      obs = lock;
      return true;
    }
  }
  return false;
}

void ObstacleBox::AddABall() {
  // The count is fixed on entry, so obstacles added by a hole during the loop are not asked in the
  // same pass.
  for (size_t i = 0, n = m_Obstacles.size(); i < n && i < m_Obstacles.size(); ++i) {
    ObstaclePtr o = m_Obstacles[i];
    if (auto* hole = dynamic_cast<HoleObstacle*>(o.get())) hole->AddABall();
  }
}

bool ObstacleBox::IsTarget() const {
  for (auto& o : m_Obstacles) {
    int32_t index = 0;
    if (context_.Targets().ISTarget(o->m_ID, index)) return true;
  }
  return false;
}

}  // namespace game
