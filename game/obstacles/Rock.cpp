/*
 * Carries a rock from the arrival of its model until it splits or leaves. The table row matching
 * its hit points gives mass and scale. A hit on a rock with more than one hit point starts a timed
 * Active state, after which two rocks with one point less take its place; a rock on its last point
 * flies to a target slot or waits for its reset. BeAttack just sets the state and clears the
 * timers, and the per-frame updates finish the work.
 */
#include "Frame/audio/AudioMgr.h"
#include "Frame/pools/PoolMgr.h"
#include "Frame/tables/TXTReadMgr.h"
#include "game/obstacles/Kinds.h"

namespace game {


void RockObstacle::InstantiateSuccess(tt::GameObject* _obj) {
  Obstacle::InstantiateSuccess(_obj);
  InitAnimatorHash();
  using Rocks = Utils::Tables::TXTReadMgr<TXTData::TRockData>;
  static const std::string key{TXTData::TRockData::TableKey};
  // Loaded with the level: applied at once, with no callback to hold.
  if (auto table = Rocks::Cached(key)) {
    if (ModelReady) ApplyRockData(table->rows);
    return;
  }
  // The rows may come later, so the callback keeps a handle instead of a bare pointer and skips a
  // rock that the handle no longer yields or that has no model.
  PoolHandle<RockObstacle> self(this);
  Rocks::GetData(key, [self](const std::vector<Utils::Tables::RowPtr<TXTData::TRockData>>& rows) {
    RockObstacle* rock = self.get();
    if (rock && rock->ModelReady) rock->ApplyRockData(rows);
  });
}

void RockObstacle::ApplyRockData(const std::vector<Utils::Tables::RowPtr<TXTData::TRockData>>& rows) {
  // Both stay 1 when no row has these hit points.
  float m = 1, scale = 1;
  for (auto& r : rows)
    if (r && r->HP == m_HP) {
      m = r->Mass;
      scale = r->Scale;
      break;
    }
  SetMass(m);
  SetLocalScale({scale, scale, scale});
}

void RockObstacle::BeAttack(EntityPhysic*, int32_t) {
  // A rock already splitting, waiting or flying ignores hits, so its timers are not restarted and
  // it splits once.
  if (m_ISDied || m_ObstacleFSMState == ObstacleState::Active || m_ObstacleFSMState == ObstacleState::WaitReset ||
      m_ObstacleFSMState == ObstacleState::NeedFly)
    return;
  waitTimer = 0;
  activeTimer = 0;
  AudioMgr::Play(30109 + m_HP);
  if (m_HP != 1) {
    SetState(ObstacleState::Active);
  } else {
    m_ISDied = true;
    if (!CheckTargetObstacle()) SetState(ObstacleState::WaitReset);
  }
  PlayEffect(EffectType::eff_Stone_bomb);
}

void RockObstacle::UpdateActive(float _millisecond) {
  activeTimer += _millisecond;
  if (activeTimer < activeTimes) return;
  Create();
  ResetObstacle();
}

void RockObstacle::UpdateWaitReset(float _millisecond) {
  Obstacle::UpdateWaitReset(_millisecond);
  if (waitTimer >= waitTimes()) ResetObstacle();
}

void RockObstacle::Create() {
  if (m_ISDied) return;
  IObstacleOwner& logic = Context().Obstacles();
  const tt::Vector3 centre = m_MeshPos();
  // At scale 1.4 half is 0.7, so the fragments start 0.7 left and right of the centre.
  const float half = 0.5f * LocalScale().x;
  const float offsets[m_Count] = {-half, half};
  for (float dx : offsets) {
    auto rock = PoolMgr::Get<RockObstacle>(::PoolType::RockObstacle);
    if (!rock) continue;
    rock->SetContext(m_Context);
    rock->m_StartPos = centre + tt::Vector3{dx, 0, 0};
    rock->m_StartEuler = m_StartEuler;
    rock->m_TLevelPos = m_TLevelPos;
    rock->SetMeshPosition(rock->m_StartPos);
    rock->AddPhysics();
    // Must precede InitModel: ApplyRockData picks the fragment's row by these hit points.
    rock->SetHp(m_HP - 1);
    rock->SetObstacleType(ObstacleType::Rock);
    rock->InitAnimatorHash();
    rock->EntityPhysic::InitModel(m_ID);
    logic.AddObstacle(rock.get());
  }
  m_ISDied = true;
  logic.ResfeshIronChainState();
}

}  // namespace game
