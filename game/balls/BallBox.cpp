/*
 * Ticks the balls of one box, starts merges between touching idle pairs and returns removed balls
 * to their pool. Removal has two steps: RemoveBall marks and queues a ball, and the end of
 * UpdateCollision takes it off the list, so indices stay valid while a tick or a physics step
 * walks the balls. The physics step finds candidate pairs through the sweep, and Compound decides
 * which of the two moves.
 */
#include "game/balls/BallBox.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Frame/pools/PoolMgr.h"
#include "engine/core/Log.h"
#include "game/balls/Ball.h"

namespace game {

namespace {

std::string Describe(const Ball& b) {
  return std::string(PoolTypeName(b.PoolType())) + " " + std::to_string(b.m_Value);
}

}  // namespace

BallBox::BallBox(int32_t value) : value_(value) {
  m_ActiveBalls.reserve(64);
  m_NeedRemoveBalls.reserve(16);
}

bool BallBox::Contains(const Ball* ball) const {
  return std::any_of(m_ActiveBalls.begin(), m_ActiveBalls.end(), [ball](const BallPtr& b) { return b.get() == ball; });
}

// A ball listed twice would tick twice per update, so a duplicate is logged and dropped.
void BallBox::AddBall(const BallPtr& ball) {
  if (!ball) return;
  if (Contains(ball.get())) {
    Log::Warning(" M_Actives   Exit  _ball " + Describe(*ball));
    return;
  }
  m_ActiveBalls.push_back(ball);
}

// Repeated requests are harmless: the mark is simply set again and the queue holds each ball once.
void BallBox::RemoveBall(Ball* ball) {
  if (!ball) return;
  ball->MarkLeaving();
  for (auto& b : m_NeedRemoveBalls)
    if (b.get() == ball) return;
  auto self = std::static_pointer_cast<Ball>(ball->shared_from_this());
  m_NeedRemoveBalls.push_back(std::move(self));
}

void BallBox::UpdateCollision(float ms) {
  // Balls added while ticking (merges, copies) join at the end and tick next time.
  for (size_t i = m_ActiveBalls.size(); i-- > 0;) {
    // A tick may empty or shorten the list, so the index is checked again. The copied pointer
    // keeps the ball alive through its own update.
    if (i >= m_ActiveBalls.size()) continue;
    BallPtr ball = m_ActiveBalls[i];
    ball->UpdateState(ms);
  }
  for (size_t i = m_NeedRemoveBalls.size(); i-- > 0;) {
    BallPtr ball = m_NeedRemoveBalls[i];
    auto it = std::find(m_ActiveBalls.begin(), m_ActiveBalls.end(), ball);
    // A queued ball that is not in this box is skipped and not given back from here.
    if (it == m_ActiveBalls.end()) continue;
    m_ActiveBalls.erase(it);
    PoolMgr::Reset(ball);
  }
  m_NeedRemoveBalls.clear();
}

// With radius 0.8 and the default deviation, two centres up to 1.7 apart count as touching.
void BallBox::OnPhysicsStep() {
  // Positions once, then only the pairs within reach, in the order of a check of
  // every pair (i, then each later j).
  const size_t swept = m_ActiveBalls.size();
  sweep_.Clear();
  for (const BallPtr& ball : m_ActiveBalls) sweep_.Add(ball->m_MeshPos(), 2 * ball->m_BallRadiu() + m_Deviation);
  sweep_.Build();
  auto pairable = [](const Ball* b) { return b->State() == BallState::BallIdle && !b->IsLeaving(); };
  // A merge leaves BallIdle: ball i pairs at most once per step.
  auto tryPair = [&](Ball* a, Ball* b) {
    if (pairable(b)) Compound(a, b);
    return a->State() != BallState::BallIdle;
  };
  auto touching = [&](const Ball* a, const Ball* b) {
    return tt::Vector3::Distance(a->m_MeshPos(), b->m_MeshPos()) <= 2 * a->m_BallRadiu() + m_Deviation;
  };
  // The size is read anew on each round because a merge can add balls. The sweep knows only the
  // first `swept` indices; later ones go through the distance test below.
  for (size_t i = 0; i + 1 < m_ActiveBalls.size(); ++i) {
    Ball* a = m_ActiveBalls[i].get();
    if (!pairable(a)) continue;
    bool merged = false;
    if (i < swept)
      for (const uint32_t j : sweep_.After(i))
        if ((merged = tryPair(a, m_ActiveBalls[j].get()))) break;
    // Balls that joined the box during this pass are measured one by one.
    for (size_t j = std::max(i + 1, swept); !merged && j < m_ActiveBalls.size(); ++j) {
      Ball* b = m_ActiveBalls[j].get();
      if (pairable(b) && touching(a, b)) merged = tryPair(a, b);
    }
  }
}

// The ball with the shorter chain moves, so the result appears beside the next value. If a reaches
// 4 and b only 2, ball2 moves onto ball. On a tie the higher one moves down.
void BallBox::Compound(Ball* ball, Ball* ball2) {
  const int32_t a = ball->CheckCanComp(ball);
  const int32_t b = ball2->CheckCanComp(ball2);
  if (a == b) {
    if (ball->m_MeshPos().y >= ball2->m_MeshPos().y)
      ball->CompoundTo(ball2);
    else
      ball2->CompoundTo(ball);
  } else if (b > a) {
    ball->CompoundTo(ball2);
  } else {
    ball2->CompoundTo(ball);
  }
}

bool BallBox::HasIdleBall() const {
  for (const auto& b : m_ActiveBalls)
    if (!b->IsOutMap() && b->State() == BallState::BallIdle && !b->IsLeaving()) return true;
  return false;
}

// Balls outside the map are ignored. One fast, merging or activated ball is enough to make the box
// unstable.
bool BallBox::CheckStability() const {
  for (size_t i = m_ActiveBalls.size(); i-- > 0;) {
    const Ball& b = *m_ActiveBalls[i];
    if (b.IsOutMap()) continue;
    const BallState s = b.State();
    if (std::fabs(b.m_RealYVelocity) >= kStableSpeed || s == BallState::Compounding || s == BallState::Activite ||
        s == BallState::BallWaitReset) {
      // Asked every frame of a wait: the line is built in place, not in new strings.
      char line[96];
      const std::string_view state = BallStateName(s);
      std::snprintf(line, sizeof line, "%f  %.*s", static_cast<double>(b.m_RealYVelocity), static_cast<int>(state.size()),
                    state.data());
      Log::Debug(line);
      return false;
    }
  }
  return true;
}

// An empty box counts as loaded.
bool BallBox::LoadComplete() const {
  return std::all_of(m_ActiveBalls.begin(), m_ActiveBalls.end(), [](const BallPtr& b) { return b->ModelReady; });
}

void BallBox::Active() {
  for (auto& b : m_ActiveBalls) b->AddPhysics();
}

// Each ball leaves the list before its reset, so code run by the reset does not find it here.
void BallBox::ResetAllBalls() {
  while (!m_ActiveBalls.empty()) {
    BallPtr ball = std::move(m_ActiveBalls.back());
    m_ActiveBalls.pop_back();
    PoolMgr::Reset(ball);
  }
  m_NeedRemoveBalls.clear();
}

}  // namespace game
