/*
 * An ice block carries a ball, an obstacle or nothing, and sets it free when it breaks.
 * SplitRelevance reads the content's id and value, InitModel creates the content without physics,
 * and UpdateState keeps it at the block's position. ActiveExitsBall hands the content to the board
 * and gives up the handle, so Reset returns to the pool just what was not released.
 */
#include "Frame/audio/AudioMgr.h"
#include "Frame/pools/PoolMgr.h"
#include "Frame/tables/TXTReadMgr.h"
#include "engine/core/Log.h"
#include "game/obstacles/Kinds.h"

namespace game {


namespace {
constexpr int32_t kRocketBall = 11002;
constexpr int32_t kTrophyBall = 12010;
const tt::Vector3 kRocketTilt{-90, 0, 0};

// The obstacle row of a held item; null when the item is no obstacle (or the
// table is not read yet).
Utils::Tables::RowPtr<TXTData::TObstacle> ObstacleRow(int32_t itemId) {
  auto table = Utils::Tables::TXTReadMgr<TXTData::TObstacle>::Cached(std::string(TXTData::TObstacle::TableKey));
  return table ? table->Find(itemId) : nullptr;
}
}  // namespace

void IceObstacle::SplitRelevance(const std::string& _relevance) {
  Obstacle::SplitRelevance(_relevance);
  // A reused block starts empty: nothing of its last content may leak into this one.
  m_BallID = 0;
  m_Value = 0;
  m_IncludeEntity.reset();
  if (!ObstacleRelevance::Ice(_relevance, m_BallID, m_Value)) {
    Log::DebugError("ice " + std::to_string(m_TLevelPos.Index) + ": malformed content \"" + _relevance + "\"");
    // The parser writes straight into the members, so a failure may leave one of them set. Zero in
    // both makes this a plain block.
    m_BallID = 0;
    m_Value = 0;
  }
  m_Relevance = {m_BallID, m_Value};
}

void IceObstacle::InitModel(const TXTData::TLevelPos& row) {
  Obstacle::InitModel(row);
  // The base InitModel must have led to SplitRelevance by now, since m_BallID decides what is
  // created below.
  if (m_BallID <= 0) return;  // a plain block
  EntityPhysic* content = nullptr;
  if (HoldsBall()) {
    content = Context().ObstacleBalls().CreateABall(m_BallID, m_Value);
  } else if (auto kind = ObstacleRow(m_BallID); !kind) {
    Log::DebugError("ice " + std::to_string(row.Index) + ": content " + std::to_string(m_BallID) +
                      " is neither a ball nor an obstacle of Tables/Obstacles");
  } else {
    TXTData::TLevelPos inner;
    // The inner obstacle borrows the block's index and position and gets a single hit point,
    // whatever the block itself has.
    inner.Index = row.Index;
    inner.ID = m_BallID;
    inner.HP = 1;
    inner.Pos = row.Pos;
    inner.ObstacleType = static_cast<int32_t>(IceContentKind(kind->Type));
    content = Context().Obstacles().CreateObstalce(inner, false).get();
  }
  if (!content) return;
  m_IncludeEntity = PoolHandle<EntityPhysic>(content);
  // The content sits inside the block, so a body of its own would collide with the ice around it.
  content->RemovePhysics();
  content->SetMeshPosition(row.Pos);
}

void IceObstacle::InstantiateSuccess(tt::GameObject* _obj) {
  Obstacle::InstantiateSuccess(_obj);
  const float s = Context().ObstacleBalls().GetScaleByValue(m_Value);
  SetLocalScale({s, s, s});
}

void IceObstacle::UpdateState(float _millisecond) {
  Obstacle::UpdateState(_millisecond);
  EntityPhysic* content = m_IncludeEntity.get();
  if (!content || m_ObstacleFSMState == ObstacleState::WaitReset || m_ObstacleFSMState == ObstacleState::Reset) return;
  // A rocket ball keeps its tilt on top of the block's rotation: a block at (0, 0, 30) shows it at
  // (-90, 0, 30).
  if (content->IsBall() && Context().ObstacleBalls().BallTypeOf(content) == kRocketBall)
    content->SetRotation(Rotation().EulerAngles() + kRocketTilt);
  else
    content->SetRotation(Rotation());
  content->SetMeshPosition(m_MeshPos());
}

void IceObstacle::BeAttack(EntityPhysic* _attacker, int32_t _attackValue) {
  if (m_ISDied) return;
  Obstacle::BeAttack(_attacker, _attackValue);
  if (m_ISDied) {
    // A block that counts as a target skips BeKill and with it the WaitReset state and the
    // breaking sound, but its content must still come out.
    if (CheckTargetObstacle()) {
      ActiveExitsBall();
      return;
    }
    BeKill();
  }
  PlayLifeAnimator();
}

void IceObstacle::UpdateWaitReset(float _millisecond) {
  Obstacle::UpdateWaitReset(_millisecond);
  if (waitTimer >= waitTimes()) ResetObstacle();
}

void IceObstacle::BeKill() {
  SetState(ObstacleState::WaitReset);
  // The block's body goes before the content gets its own, or the two would overlap at the same
  // spot.
  RemovePhysics();
  ActiveExitsBall();
  AudioMgr::RandomPlay(30057, 3);
}

void IceObstacle::ActiveExitsBall() {
  EntityPhysic* content = m_IncludeEntity.get();
  // Given up before the release, so UpdateState stops steering the content and Reset cannot pool
  // an entity that is in play.
  m_IncludeEntity.reset();
  if (!content) return;
  const tt::Vector3 at = m_MeshPos();
  if (content->IsBall()) {
    IObstacleBalls& balls = Context().ObstacleBalls();
    balls.AddActiveBall(content);
    const int32_t type = balls.BallTypeOf(content);
    content->SetRotation(type == kRocketBall ? kRocketTilt : tt::Vector3{});
    balls.SetBallIdle(content);
    // A ball of type 12010 joins the board without this target check.
    if (type != kTrophyBall) balls.CheckTargetBall(content, false);
  } else if (auto* obs = dynamic_cast<Obstacle*>(content)) {
    obs->SetState(ObstacleState::Idle);
    Context().Obstacles().AddObstacle(obs);
    obs->CheckTargetObstacle();
  }
  content->AddPhysics();
  content->SetMeshPosition(at);
}

void IceObstacle::Reset() {
  // Content still held here was not released to the board, so it goes back to its pool with the
  // block.
  if (EntityPhysic* content = m_IncludeEntity.get()) {
    content->RemovePhysics();
    PoolMgr::Reset(content);
  }
  m_IncludeEntity.reset();
  Obstacle::Reset();
}

}  // namespace game
