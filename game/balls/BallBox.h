#pragma once
// The balls of one value on the board. Balls tick here, touching idle pairs start
// their merges here (once per physics step), and removals are deferred to the end
// of the box's tick, where the balls go back to their pool.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/balls/PairSweep.h"

namespace game {

class Ball;

class BallBox {
 public:
  using BallPtr = std::shared_ptr<Ball>;
  static constexpr float kStableSpeed = 1.0f;  // distance per millisecond

  explicit BallBox(int32_t value = 0);

  void AddBall(const BallPtr& ball);
  // Deferred; the ball counts as leaving at once.
  void RemoveBall(Ball* ball);
  void UpdateCollision(float ms);
  void OnPhysicsStep();
  void Compound(Ball* ball, Ball* ball2);
  bool HasIdleBall() const;
  bool CheckStability() const;
  bool LoadComplete() const;
  void Active();
  const std::vector<BallPtr>& GetAllActiveBall() const { return m_ActiveBalls; }
  void ResetAllBalls();
  bool Contains(const Ball* ball) const;

  int32_t Value() const { return value_; }
  const std::vector<BallPtr>& m_ActiveBallsList() const { return m_ActiveBalls; }
  const std::vector<BallPtr>& m_NeedRemoveBallsList() const { return m_NeedRemoveBalls; }

  float m_Deviation = 0.1f;

 private:
  std::vector<BallPtr> m_ActiveBalls;
  std::vector<BallPtr> m_NeedRemoveBalls;
  PairSweep sweep_;
  int32_t value_;
};

}  // namespace game
