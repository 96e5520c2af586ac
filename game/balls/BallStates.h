#pragma once
// The fourteen ball states. Each is registered in the ball's machine under its
// BallState id; times are milliseconds.
#include <cstdint>

#include "Frame/fsm/FSMMachine.h"
#include "engine/core/Math.h"
#include "engine/tween/Tween.h"
#include "game/balls/BallTypes.h"

namespace game {

class Ball;

class BallStateBase : public FSM::StateBase<Ball> {
 public:
  using FSM::StateBase<Ball>::StateBase;
  void OnEnter(const tt::Objects&) override {}
  void OnUpdate(float) override {}
  void OnLateUpdate(float) override {}
  void OnFixedUpdate(float) override {}
  void OnExit(const tt::Objects&) override {}
};

#define TT_BALL_STATE_ID(Name) \
  int32_t StateID() const override { return static_cast<int32_t>(BallState::Name); }

// Glide into the next-ball slot.
class BallReadyPipeline : public BallStateBase {
 public:
  using BallStateBase::BallStateBase;
  TT_BALL_STATE_ID(BallReadyPipeline)
  void OnEnter(const tt::Objects&) override;
  void OnUpdate(float ms) override;
};

class BallIdlePipeline : public BallStateBase {
 public:
  using BallStateBase::BallStateBase;
  TT_BALL_STATE_ID(BallIdlePipeline)
};

// Glide from the slot to the drop row, growing to full size.
class BallOutPipeline : public BallStateBase {
 public:
  using BallStateBase::BallStateBase;
  TT_BALL_STATE_ID(BallOutPipeline)
  void OnEnter(const tt::Objects&) override;
  void OnUpdate(float ms) override;
};

class BallReadyDown : public BallStateBase {
 public:
  using BallStateBase::BallStateBase;
  TT_BALL_STATE_ID(BallReadyDown)
};

class BallIdle : public BallStateBase {
 public:
  static constexpr float winWaitTimes = 1500;
  using BallStateBase::BallStateBase;
  TT_BALL_STATE_ID(BallIdle)
  void OnEnter(const tt::Objects&) override { timer = 0; }
  void OnUpdate(float ms) override;
  float timer = 0;
};

class BallCompounding : public BallStateBase {
 public:
  enum class BufferAction : int32_t { None = 0, First = 1, Second = 2, Three = 3 };
  static constexpr float bufferRoateSpeed = 3;  // degrees per tick
  static constexpr float bufferBallWiteTime = 1000;
  using BallStateBase::BallStateBase;
  TT_BALL_STATE_ID(Compounding)
  void OnEnter(const tt::Objects&) override;
  void OnUpdate(float ms) override;
  float timer = 0;
  BufferAction m_BufferAction = BufferAction::None;
  // Time spent moving towards a point (the detour's wait not counted).
  float approachMs = 0;

 private:
  // One approach step towards `target`; true on arrival. `strict`: arrived
  // without moving only when the distance is strictly below the step.
  bool Approach(tt::Vector3 target, float step, bool strict);
  void Arrive();
};

class BallBeCompound : public BallStateBase {
 public:
  static constexpr float BeCompoundTimes = 500;
  using BallStateBase::BallStateBase;
  TT_BALL_STATE_ID(BeCompound)
  void OnEnter(const tt::Objects&) override { timer = 0; }
  void OnUpdate(float ms) override;
  float timer = 0;
};

class BallCompounded : public BallStateBase {
 public:
  using BallStateBase::BallStateBase;
  TT_BALL_STATE_ID(Compounded)
};

// A ball just made by a merge or a special ball: no physics for a moment.
class BallCompoundBall : public BallStateBase {
 public:
  static constexpr float m_WriteTime = 200;
  using BallStateBase::BallStateBase;
  TT_BALL_STATE_ID(CompoundBall)
  void OnEnter(const tt::Objects&) override { timer = 0; }
  void OnUpdate(float ms) override;
  void OnExit(const tt::Objects&) override;
  float timer = 0;
};

class BallActivite : public BallStateBase {
 public:
  using BallStateBase::BallStateBase;
  TT_BALL_STATE_ID(Activite)
  void OnEnter(const tt::Objects&) override;
  void OnUpdate(float ms) override;
};

class BallWaitReset : public BallStateBase {
 public:
  using BallStateBase::BallStateBase;
  TT_BALL_STATE_ID(BallWaitReset)
  void OnEnter(const tt::Objects&) override;
  void OnUpdate(float ms) override;
  void OnExit(const tt::Objects&) override;
};

class BallIsChange : public BallStateBase {
 public:
  using BallStateBase::BallStateBase;
  TT_BALL_STATE_ID(ISChange)
};

// Flight to a level target slot or a lock, then off the board.
class BallNeedFly : public BallStateBase {
 public:
  static constexpr float kFlySeconds = 1.0f;
  using BallStateBase::BallStateBase;
  // The flight's completion calls back into this state: it ends with it.
  ~BallNeedFly() override { flight_.Kill(); }
  TT_BALL_STATE_ID(NeedFly)
  void OnEnter(const tt::Objects&) override { pending = true; }
  void OnUpdate(float ms) override;
  // The position tween has finished.
  void Complet();
  bool pending = false;

 private:
  tt::Tween flight_;
};

class BallReset : public BallStateBase {
 public:
  using BallStateBase::BallStateBase;
  TT_BALL_STATE_ID(Reset)
};

#undef TT_BALL_STATE_ID

// Pipeline glide rule: move by (end - position) x f with f = ms x 0.005; snap when
// f reaches the remaining distance, when f reaches 1 (a long frame never
// overshoots), or when the ball is within 0.3 afterwards. True when snapped.
bool PipelineApproach(Ball* ball, float ms);

}  // namespace game
