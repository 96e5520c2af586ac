#pragma once
// Every obstacle kind. A hit is BeAttack(attacker, 1); "leave" is ResetObstacle().
// Kinds that die from hits ignore further hits once dead, so an area attack that
// does not filter dead obstacles cannot count a target twice or restart a break-up.
#include <cstdint>
#include <string>
#include <vector>

#include "Frame/tables/TXTReadMgr.h"
#include "game/obstacles/Obstacle.h"
#include "game/obstacles/ObstacleRelevance.h"

namespace tt {
class CharacterJoint;
}

namespace game {

class ObstacleLogic;

// Decorative: never hit (always reads as dead for attack sources).
class CommonObstacle : public Obstacle {
 public:
  ::PoolType PoolType() const override { return ::PoolType::CommonObstacle; }
  bool ISDied() const override { return true; }
};

// Iron case: takes hits, never dies.
class MetlaObstacle : public Obstacle {
 public:
  ::PoolType PoolType() const override { return ::PoolType::MetlaObstacle; }
  bool ISDied() const override { return false; }
  bool CanDestroy() const override { return false; }
};

// The kinds whose death is "target, else break up for waitTimes": subclasses say
// what a surviving hit and a death play.
class BreakableObstacle : public Obstacle {
 public:
  void BeAttack(EntityPhysic* _attacker, int32_t _attackValue) override;
  void UpdateWaitReset(float _millisecond) override;

 protected:
  virtual void OnHitAlive() = 0;
  // `target`: the obstacle is flying to the HUD.
  virtual void OnDeath(bool target) = 0;
  virtual void OnLeave() {}
};

class WoodenCaseObstacle : public BreakableObstacle {
 public:
  ::PoolType PoolType() const override { return ::PoolType::WoodenCaseObstacle; }

 protected:
  void OnHitAlive() override;
  void OnDeath(bool target) override;
};

class BucketObstacle : public BreakableObstacle {
 public:
  ::PoolType PoolType() const override { return ::PoolType::BucketObstacle; }

 protected:
  void OnHitAlive() override;
  void OnDeath(bool target) override;
};

class WallObstacle : public BreakableObstacle {
 public:
  ::PoolType PoolType() const override { return ::PoolType::WallObstacle; }

 protected:
  void OnHitAlive() override;
  void OnDeath(bool target) override;
};

class WallpaperObstacle : public BreakableObstacle {
 public:
  ::PoolType PoolType() const override { return ::PoolType::WallpaperObstacle; }

 protected:
  void OnHitAlive() override;
  void OnDeath(bool target) override;
  void OnLeave() override;
};

// --- flowerpot ---

class FlowerpotObstacle;

class ChildFlowerpotObstacle : public Obstacle {
 public:
  ::PoolType PoolType() const override { return ::PoolType::ChildFlowerpotObstacle; }
  // Parent, hit points, model, pose and animator ids.
  void InstModel(FlowerpotObstacle* parent, int32_t id, tt::Vector3 pos, tt::Vector3 euler);
  void InstantiateSuccess(tt::GameObject* _obj) override;
  // Hits go to the flowerpot.
  void BeAttack(EntityPhysic* _attacker, int32_t _attackValue) override;
  void Reset() override;
  FlowerpotObstacle* Parent() const { return m_ParentFlower.get(); }

  PoolHandle<FlowerpotObstacle> m_ParentFlower;
};

class FlowerpotObstacle : public Obstacle {
 public:
  ::PoolType PoolType() const override { return ::PoolType::FlowerpotObstacle; }
  using Obstacle::InitModel;
  void InitModel(const TXTData::TLevelPos& row) override;
  void SplitRelevance(const std::string&) override {}  // parts are read when the model arrives
  void InstantiateSuccess(tt::GameObject* _obj) override;
  void BeAttack(EntityPhysic* _attacker, int32_t _attackValue) override;
  void UpdateIdle(float _millisecond) override;
  void UpdateWaitReset(float _millisecond) override;
  void ResetObstacle() override;
  void Reset() override;

  std::vector<std::shared_ptr<ChildFlowerpotObstacle>> m_Flowerpots;
  PoolHandle<EntityPhysic> m_Attacker;
  bool hasAttacker = false;  // an attacker is remembered (it may since have gone to its pool)
  float idleTimer = 0;
  static constexpr float idleTimes = 300.0f;

 private:
  void ReleaseParts();
  void Forget();
};

// --- lock ---

class LockObstacle : public Obstacle {
 public:
  static constexpr float ActiveTimes = 20.0f;
  ::PoolType PoolType() const override { return ::PoolType::LockObstacle; }
  void SplitRelevance(const std::string& _relevance) override;
  void InstantiateSuccess(tt::GameObject* _obj) override;
  void BeAttack(EntityPhysic*, int32_t) override {}
  void UpdateWaitReset(float _millisecond) override;
  // The ball of the lock's number has arrived; false when already opening.
  bool Open();
  // A ball that flies here claims the lock (false) so no second ball picks it.
  void SetCanFly(bool on = false) { CanFly = on; }
  void Reset() override;

  int32_t m_Value = 0;
  bool CanFly = false;
  float activeTimer = 0;
  tt::Ref<tt::Transform> m_BallNumber;  // the label showing m_Value
};

// --- iron chain ---

class IronChainObstacle;

class ChildIronChain : public Obstacle {
 public:
  ::PoolType PoolType() const override { return ::PoolType::ChildIronChain; }
  void InstModel(IronChainObstacle* parent, int32_t id, tt::Vector3 pos, tt::Vector3 euler);
  void InstantiateSuccess(tt::GameObject* _obj) override;
  void BeAttack(EntityPhysic*, int32_t) override {}
  // Joint to `rb` (the next link or anchor B) about (0, 1, 0).
  void SetLink(tt::Rigidbody* rb);
  void RemoveHingeJoint() override;
  void AddUPForce();
  void BackToStartPose();
  void Reset() override;

  PoolHandle<IronChainObstacle> m_ParentChainObstacle;
  tt::Vector3 StartPos;
  tt::Vector3 StartRot;
  tt::Ref<tt::CharacterJoint> _CharacterJoint;

 protected:
  int32_t BoardLayer() const override;
};

class IronChainObstacle : public Obstacle {
 public:
  enum class CheckCreate : int32_t { None = 0, Create = 1, Success = 2 };
  static constexpr float Times = 2000.0f;

  ::PoolType PoolType() const override { return ::PoolType::IronChainObstacle; }
  using Obstacle::InitModel;
  void InitModel(const TXTData::TLevelPos& row) override;
  void InstantiateSuccess(tt::GameObject* _obj) override;
  // Anchors are positions in the layout's entity list, so they are looked up once
  // the whole layout is laid, whatever the order of the rows and whenever the
  // chain's own model arrives. A chain without its two anchors lets go at once.
  void ResolveAnchors(const ObstacleLogic& logic);
  void UpdateState(float _millisecond) override;
  void BeAttack(EntityPhysic*, int32_t) override {}
  void ResfeshIronChainState();
  bool CanActive() const;
  void ActiveIronChain();
  void UpdateWaitReset(float _millisecond) override;
  void Reset() override;

  CheckCreate m_CheckCreate = CheckCreate::None;
  std::vector<PoolHandle<EntityPhysic>> m_RelevanceObstacles;
  std::vector<std::shared_ptr<ChildIronChain>> m_ChildIronChains;
  float timer = 0;
  // Readies the joints the chain takes when it is assembled in play (the models are in).
  void ReadyJoints();

 protected:
  int32_t BoardLayer() const override;

 private:
  void AssembleChain();
  void BeDestory();
  bool PartsReady() const;
  void BuildLinks();
  void ReleaseLinks();

  // The layout row's Relevance, read in InitModel.
  std::vector<int32_t> anchorIndexes_;
  std::vector<ObstacleRelevance::PartPose> linkPoses_;
  std::string relevanceError_;
  bool anchorsResolved_ = false;
  bool letGo_ = false;  // resolving failed: release as soon as the model is there
};

// --- rock ---

class RockObstacle : public Obstacle {
 public:
  static constexpr int32_t m_Count = 2;
  static constexpr float activeTimes = 300.0f;
  ::PoolType PoolType() const override { return ::PoolType::RockObstacle; }
  void InstantiateSuccess(tt::GameObject* _obj) override;
  void BeAttack(EntityPhysic* _attacker, int32_t _attackValue) override;
  void UpdateActive(float _millisecond) override;
  void UpdateWaitReset(float _millisecond) override;
  // Mass and size by the rock's hit points.
  void ApplyRockData(const std::vector<Utils::Tables::RowPtr<TXTData::TRockData>>& rows);
  void SetHp(int32_t hp) {
    m_HP = hp;
    m_ISDied = false;
  }
  // Two rocks of one hit point less, half the rock's width left and right.
  void Create();

  float activeTimer = 0;
};

// --- ice ---

class IceObstacle : public Obstacle {
 public:
  ::PoolType PoolType() const override { return ::PoolType::IceObstacle; }
  using Obstacle::InitModel;
  void InitModel(const TXTData::TLevelPos& row) override;
  void SplitRelevance(const std::string& _relevance) override;
  void InstantiateSuccess(tt::GameObject* _obj) override;
  void UpdateState(float _millisecond) override;
  void BeAttack(EntityPhysic* _attacker, int32_t _attackValue) override;
  void UpdateWaitReset(float _millisecond) override;
  // Lets the content go; nothing when the ice holds nothing.
  void ActiveExitsBall();
  void Reset() override;
  bool HoldsBall() const { return IceHoldsBall(m_BallID); }

  PoolHandle<EntityPhysic> m_IncludeEntity;
  int32_t m_BallID = 0;
  int32_t m_Value = 0;

 private:
  void BeKill();
};

// --- bomb ---

class BombObstacle : public Obstacle {
 public:
  static constexpr float kRadius = 2.0f;
  static constexpr float kPushRadius = 4.0f;
  static constexpr float kForce = 1500.0f;
  // Room for what a blast reaches on a full board: it allocates nothing.
  BombObstacle() {
    hits_.reserve(kReach);
    targets_.reserve(kReach);
  }
  ::PoolType PoolType() const override { return ::PoolType::BombObstacle; }
  float waitTimes() const override { return 1000.0f; }
  using Obstacle::InitModel;
  void InitModel(const TXTData::TLevelPos& row) override;
  void InstantiateSuccess(tt::GameObject* _obj) override;
  void BeAttack(EntityPhysic* _attacker, int32_t _attackValue) override;
  void UpdateWaitReset(float _millisecond) override;
  void Bomb();

 private:
  void ShowParticles(bool on);
  static constexpr size_t kReach = 64;
  struct Target {
    PoolHandle<EntityPhysic> entity;
    bool ball = false;
  };
  std::vector<tt::Collider*> hits_;
  std::vector<Target> targets_;
};

// --- blocker cannon ---

class BlockerCannonObstacle : public Obstacle {
 public:
  static constexpr float kCastRadius = 0.3f;
  static constexpr float kCastDistance = 100.0f;
  ::PoolType PoolType() const override { return ::PoolType::BlockerCannonObstacle; }
  float waitTimes() const override { return 1200.0f; }
  void InstantiateSuccess(tt::GameObject* _obj) override;
  void BeAttack(EntityPhysic* _attacker, int32_t _attackValue) override;
  void UpdateWaitReset(float _millisecond) override;
  BlockerCannonObstacle() {
    // A line across the board: a shot allocates nothing.
    hits_.reserve(kLineRoom);
    obstacles_.reserve(kLineRoom);
    balls_.reserve(kLineRoom);
  }
  void Attack();
  void LineAttack();

  tt::Ref<tt::GameObject> Effect;

 private:
  static constexpr size_t kLineRoom = 64;
  std::vector<tt::RaycastHit> hits_;
  std::vector<PoolHandle<EntityPhysic>> obstacles_, balls_;  // what the shot found
};

// --- hole ---

class HoleObstacle : public Obstacle {
 public:
  ::PoolType PoolType() const override { return ::PoolType::HoleObstacle; }
  // One step of the drop cycle: nothing, prepare a ball, release it.
  void AddABall();
  void RandomBall();
  void UseBall();
  void Reset() override;

  int32_t Count = 0;
  PoolHandle<EntityPhysic> m_CurrentBall;
};

}  // namespace game
