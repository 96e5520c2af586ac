#pragma once
// What obstacles ask of the rest of the game: the level's targets, the HUD's target
// slots and bands, and the ball logic. The modules that own the
// answers install their adapters here; until one is installed its slot answers
// "none" (no target, no ball, nothing shown), so obstacles run on their own in tests
// and tools. Installed objects are not owned and must outlive their installation.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/ProcessState.h"
#include "game/entities/EntityBase.h"

namespace game {

// Level rules (targets, level id, hole draws).
class IObstacleLevel {
 public:
  virtual ~IObstacleLevel() = default;
  virtual int32_t LevelID() const { return 0; }
  // An open elimination target (remaining count above 0) and its HUD slot.
  virtual bool ISTarget(int32_t _id, int32_t& _index) {
    _index = 0;
    return false;
  }
  virtual void CutTargetCount(int32_t _id) {}
  virtual void RefeshTargetView(int32_t _targetid) {}
  virtual int32_t RandomHoleBallID() { return -1; }
  virtual int32_t RandomHoleBallValue() { return -1; }
};

// The in-level HUD.
class IObstacleHud {
 public:
  virtual ~IObstacleHud() = default;
  // World point of target slot `index`.
  virtual tt::Vector3 EliminateTargetPos(int32_t index) { return {0, 8, 0}; }
  virtual void AllLandLeave() {}
  virtual void AllLandCome() {}
};

// The ball logic and what obstacles ask of single balls. Balls are pooled
// entities; null means "no ball".
class IObstacleBalls {
 public:
  virtual ~IObstacleBalls() = default;
  virtual EntityPhysic* CreateABall(int32_t _id, int32_t _value) { return nullptr; }
  virtual void AddActiveBall(EntityPhysic* ball) {}
  virtual void SetBallIdle(EntityPhysic* ball) {}
  // The ball's own target and lock check after it was set free.
  virtual void CheckTargetBall(EntityPhysic* ball, bool _isTrophy) {}
  virtual void ChangeValue(EntityPhysic* ball, int32_t _value) {}
  // Ball type id (11001 and up are special balls, 12010 the trophy) and value.
  virtual int32_t BallTypeOf(const EntityPhysic* ball) const { return 0; }
  virtual int32_t BallValueOf(const EntityPhysic* ball) const { return 0; }
  // The size of a ball of `_value`; always positive: a value the ball table has no
  // row for gets the size of the nearest one.
  virtual float GetScaleByValue(int32_t _value) const { return 1.0f; }
  virtual int32_t GetValueByID(int32_t _id) const { return 2; }
};

class ObstacleServices : public tt::Singleton<ObstacleServices> {
 public:
  static IObstacleLevel& Level() { return *Instance().level_; }
  static IObstacleHud& Hud() { return *Instance().hud_; }
  static IObstacleBalls& Balls() { return *Instance().balls_; }

  // Null puts the "none" answers back.
  static void SetLevel(IObstacleLevel* p) { Instance().level_ = p ? p : &Instance().noLevel_; }
  static void SetHud(IObstacleHud* p) { Instance().hud_ = p ? p : &Instance().noHud_; }
  static void SetBalls(IObstacleBalls* p) { Instance().balls_ = p ? p : &Instance().noBalls_; }

 private:
  friend class tt::Singleton<ObstacleServices>;
  ObstacleServices() = default;
  IObstacleLevel noLevel_;
  IObstacleHud noHud_;
  IObstacleBalls noBalls_;
  IObstacleLevel* level_ = &noLevel_;
  IObstacleHud* hud_ = &noHud_;
  IObstacleBalls* balls_ = &noBalls_;
};

}  // namespace game
