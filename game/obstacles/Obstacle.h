#pragma once
// The obstacle base, its five states and the per-kind container.
//
// The hit contract (what balls, special balls, props, bombs and cannons call):
//     obstacle->BeAttack(attacker, 1);
// Attack sources skip obstacles whose ISDied() is true; bombs, cannons and props
// also skip those in WaitReset or Reset (`ObstacleFSMState()`).
//
// Lifecycle: ObstacleBox::CreateObstacle (pool, physics off, InitModel) -> model
// arrives -> Idle -> ObstacleBox::Active (laid-out pose, physics on) -> hits ->
// NeedFly (a target flies to the HUD) or WaitReset (break-up) -> removal through
// ObstacleLogic::RemoveObstacle -> reset into its pool at the end of the box tick.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Frame/fsm/FSMMachine.h"
#include "Frame/tables/TXTData.h"
#include "engine/core/Assert.h"
#include "engine/tween/Tween.h"
#include "game/context/LevelContext.h"
#include "game/entities/EntityBase.h"
#include "game/obstacles/ObstacleTypes.h"

namespace game {

class Obstacle : public EntityPhysic {
 public:
  Obstacle();
  ~Obstacle() override;

  // --- EntityPhysic overrides ---
  ::PoolType PoolType() const override { return ::PoolType::Obstacle; }
  tt::Transform* Root() const override;
  void InstantiateSuccess(tt::GameObject* _obj) override;
  void Reset() override;
  bool IsBall() const override { return false; }
  void InitUnit() override;
  void AddExplosionForce(tt::Vector3 _pos, float _radiu, float _force) override;
  void UpdateState(float _millisecond) override;
  bool ISDied() const override { return m_ISDied; }
  void BeAttack(EntityPhysic* _attacker, int32_t _attackValue) override;

  // --- virtual operations added here, in slot order ---
  virtual float waitTimes() const { return 300.0f; }
  using EntityPhysic::InitModel;
  virtual void InitModel(const TXTData::TLevelPos& _TLevelPos);
  virtual void InitAnimatorHash();
  virtual void SplitRelevance(const std::string& _relevance);
  virtual void UpdateIdle(float _millisecond) {}
  virtual void UpdateActive(float _millisecond) {}
  virtual void UpdateWaitReset(float _millisecond) { waitTimer += _millisecond; }
  // Leave the board: removal through the obstacle logic.
  virtual void ResetObstacle();

  void ParsData(const TXTData::TLevelPos& row);
  void SetObstacleType(ObstacleType type) { m_ObstacleType = type; }
  void SetFSMState(ObstacleState _state, const tt::Objects& objects);
  void SetState(ObstacleState _state) { SetFSMState(_state, {}); }
  ObstacleState ObstacleFSMState() const { return m_ObstacleFSMState; }
  // True when the obstacle is an open target; it is then flying to the HUD.
  bool CheckTargetObstacle();
  void InitLefeAnimator();
  void PlayLifeAnimator();
  // Effect_3D while flying to the HUD, the board layer otherwise.
  void ChangeLayer();
  // Plays `type` at the obstacle's mesh position.
  void PlayEffect(EffectType type);
  // Flight completion: counts the target and removes the obstacle. A failure is
  // logged and stops here; it never reaches the tween system.
  void Complet();

  // The level context of the obstacle logic that laid the obstacle out (its
  // owner, the level's targets, the HUD, the balls); every obstacle has one.
  const LevelContext& Context() const {
    TT_ASSERT_MSG(m_Context, "an obstacle made without its level context");
    return *m_Context;
  }
  void SetContext(const LevelContext* context) { m_Context = context; }

  FSM::FSMMachine m_Fsm;
  ObstacleState m_ObstacleFSMState = ObstacleState::Idle;
  ObstacleType m_ObstacleType = ObstacleType::None;
  int32_t m_HP = 0;
  bool m_ISDied = false;
  std::vector<int32_t> m_Relevance;
  int32_t m_LifeHash = 0;
  int32_t m_BombHash = 0;
  int32_t m_ExitHashCode = 0;
  float waitTimer = 0;
  TXTData::TLevelPos m_TLevelPos;
  tt::Vector3 m_StartPos;
  tt::Vector3 m_StartEuler;
  tt::Vector3 m_TargetFlyPos;
  tt::Tween m_Flight;  // the flight to the HUD

 protected:
  // The layer the obstacle lives on while on the board.
  virtual int32_t BoardLayer() const;
  void CollisonBack(const tt::Collision& collision);

  const LevelContext* m_Context = nullptr;
};

// --- states ---

class ObstacleIdle : public FSM::StateBase<Obstacle> {
 public:
  using StateBase::StateBase;
  int32_t StateID() const override { return static_cast<int32_t>(ObstacleState::Idle); }
  void OnEnter(const tt::Objects&) override;
  // Forwarded so kinds can age what they remember while at rest (the flowerpot's
  // last attacker).
  void OnUpdate(float ms) override { Owner()->UpdateIdle(ms); }
  void OnLateUpdate(float) override {}
  void OnFixedUpdate(float) override {}
  void OnExit(const tt::Objects&) override {}
};

class ObstacleNeedFly : public FSM::StateBase<Obstacle> {
 public:
  using StateBase::StateBase;
  int32_t StateID() const override { return static_cast<int32_t>(ObstacleState::NeedFly); }
  void OnEnter(const tt::Objects&) override;
  void OnUpdate(float ms) override;
  void OnLateUpdate(float) override {}
  void OnFixedUpdate(float) override {}
  void OnExit(const tt::Objects&) override;
  bool NeedFly = false;  // the flight still has to be started
};

class ObstacleActivite : public FSM::StateBase<Obstacle> {
 public:
  using StateBase::StateBase;
  int32_t StateID() const override { return static_cast<int32_t>(ObstacleState::Active); }
  void OnEnter(const tt::Objects&) override {}
  void OnUpdate(float ms) override { Owner()->UpdateActive(ms); }
  void OnLateUpdate(float) override {}
  void OnFixedUpdate(float) override {}
  void OnExit(const tt::Objects&) override {}
};

class ObstacleWaitReset : public FSM::StateBase<Obstacle> {
 public:
  using StateBase::StateBase;
  int32_t StateID() const override { return static_cast<int32_t>(ObstacleState::WaitReset); }
  void OnEnter(const tt::Objects&) override {}
  void OnUpdate(float ms) override { Owner()->UpdateWaitReset(ms); }
  void OnLateUpdate(float) override {}
  void OnFixedUpdate(float) override {}
  void OnExit(const tt::Objects&) override {}
};

class ObstacleReset : public FSM::StateBase<Obstacle> {
 public:
  using StateBase::StateBase;
  int32_t StateID() const override { return static_cast<int32_t>(ObstacleState::Reset); }
  void OnEnter(const tt::Objects&) override {}
  void OnUpdate(float) override {}
  void OnLateUpdate(float) override {}
  void OnFixedUpdate(float) override {}
  void OnExit(const tt::Objects&) override {}
};

// --- the container of one kind ---

using ObstaclePtr = std::shared_ptr<Obstacle>;

class ObstacleBox {
 public:
  // Its obstacles get `context`.
  explicit ObstacleBox(const LevelContext& context) : context_(context) {
    // Room for a full board: fragments arriving and obstacles cleared allocate nothing.
    m_Obstacles.reserve(kRemovalsReserved);
    m_NeedResetObstacle.reserve(kRemovalsReserved);
    resetScratch_.reserve(kRemovalsReserved);
  }

  // From the pool of `row.ObstacleType`, frozen, model loading; null for kinds
  // without a pool.
  ObstaclePtr CreateObstacle(const TXTData::TLevelPos& row, bool add);
  void AddObstacle(const ObstaclePtr& obs);
  // Deferred to the end of the next OnUpdate; repeated requests are ignored.
  void RemoveObstacle(Obstacle* obs);
  void OnUpdate(float _millisecond);
  bool LoadComplete() const;
  void Active();
  void ResetAllObstacles();
  bool CheckStability() const;
  void ResfeshIronChainState();
  bool HasLock(Obstacle*& obs, int32_t value) const;
  void AddABall();
  bool IsTarget() const;
  // Keeps obstacles inside the board (not in level 1, not while flying to the HUD).
  void LimitMap();

  bool Contains(const Obstacle* obs) const;

  std::vector<ObstaclePtr> m_Obstacles;
  static constexpr size_t kRemovalsReserved = 64;
  std::vector<ObstaclePtr> m_NeedResetObstacle;

 private:
  const LevelContext& context_;
  std::vector<ObstaclePtr> resetScratch_;
};

}  // namespace game
