/*
 * Two adapters through which obstacles reach the level rules and the balls without knowing the
 * classes behind them. Both keep raw pointers to logic objects they do not own, so those objects
 * must outlive the adapters, and neither pointer is checked before use.
 */
#pragma once
// The hub's answers to what obstacles ask of the level rules and the balls.
#include <memory>

#include "game/obstacles/ObstacleServices.h"

// LevelLogic lives in the global namespace, unlike Ball and BallLogic, so it must be declared
// outside game.
class LevelLogic;
namespace game {
class Ball;
class BallLogic;
}  // namespace game

class HubObstacleLevel : public game::IObstacleLevel {
 public:
  explicit HubObstacleLevel(LevelLogic* level) : level_(level) {}
  int32_t LevelID() const override;
  bool ISTarget(int32_t _id, int32_t& _index) override;
  void CutTargetCount(int32_t _id) override;
  void RefeshTargetView(int32_t _targetid) override;
  int32_t RandomHoleBallID() override;
  int32_t RandomHoleBallValue() override;

 private:
  LevelLogic* level_;
};

class HubObstacleBalls : public game::IObstacleBalls {
 public:
  explicit HubObstacleBalls(game::BallLogic* balls) : balls_(balls) {}
  // The caller gets a bare pointer; created_ holds the ball until AddActiveBall takes it or
  // another ball is created.
  game::EntityPhysic* CreateABall(int32_t _id, int32_t _value) override;
  void AddActiveBall(game::EntityPhysic* ball) override;
  void SetBallIdle(game::EntityPhysic* ball) override;
  void CheckTargetBall(game::EntityPhysic* ball, bool _isTrophy) override;
  void ChangeValue(game::EntityPhysic* ball, int32_t _value) override;
  int32_t BallTypeOf(const game::EntityPhysic* ball) const override;
  int32_t BallValueOf(const game::EntityPhysic* ball) const override;
  float GetScaleByValue(int32_t _value) const override;
  int32_t GetValueByID(int32_t _id) const override;

 private:
  game::BallLogic* balls_;
  // Held from creation until the ball joins the board.
  std::shared_ptr<game::Ball> created_;
};
