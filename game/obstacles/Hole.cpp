#include "Frame/audio/AudioMgr.h"
#include "Frame/pools/PoolMgr.h"
#include "game/obstacles/Kinds.h"

namespace game {


namespace {
constexpr int32_t kFirstSpecialBall = 11001;
}

void HoleObstacle::AddABall() {
  if (Count >= 2) {
    UseBall();
    Count = 0;
  } else if (Count == 1) {
    RandomBall();
    Count = 2;
  } else {
    Count += 1;
  }
}

void HoleObstacle::RandomBall() {
  // A ball still waiting from an earlier cycle goes back first.
  if (EntityPhysic* old = m_CurrentBall.get()) PoolMgr::Reset(old);
  m_CurrentBall.reset();
  ILevelDraws& draws = Context().Draws();
  IObstacleBalls& balls = Context().ObstacleBalls();
  const int32_t id = draws.RandomHoleBallID();
  if (id < 0) return;
  const int32_t value = id >= kFirstSpecialBall ? draws.RandomHoleBallValue() : balls.GetValueByID(id);
  EntityPhysic* ball = balls.CreateABall(id, value);
  if (!ball) return;
  const tt::Vector3 p = m_MeshPos();
  ball->SetMeshPosition({p.x, p.y, 1});
  m_CurrentBall = PoolHandle<EntityPhysic>(ball);
}

void HoleObstacle::UseBall() {
  EntityPhysic* ball = m_CurrentBall.get();
  m_CurrentBall.reset();
  if (!ball) return;
  AudioMgr::Play(30053);
  ball->SetMeshPosition(m_MeshPos());
  ball->AddPhysics();
  Context().ObstacleBalls().SetBallIdle(ball);
  Context().ObstacleBalls().AddActiveBall(ball);
}

void HoleObstacle::Reset() {
  // The held ball never reached the board: it goes back to its pool with the hole.
  if (EntityPhysic* ball = m_CurrentBall.get()) PoolMgr::Reset(ball);
  m_CurrentBall.reset();
  Obstacle::Reset();
}

}  // namespace game
