/*
 * Lays out a level and keeps its obstacles in one box per kind, next to a flat list of entities
 * that also holds the laid-out balls. InitObstacle asks for the level's rows, and the callback
 * builds the obstacles and balls and then ties the chains to their anchors. Once LoadComplete is
 * true, Active turns physics on and OnUpdate_Entitys ticks the boxes. Lookups by kind go through
 * the boxes, while lookups by position or at random use the flat list.
 */
#include "game/obstacles/ObstacleLogic.h"

#include <algorithm>

#include "Frame/app/AppSet.h"
#include "Frame/app/CommonRoot.h"
#include "Frame/assets/AddressMgr.h"
#include "Frame/pools/PoolMgr.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/obstacles/Kinds.h"
#include "game/obstacles/ObstacleRelevance.h"

namespace game {

ObstacleLogic::ObstacleLogic(const LevelContext& context) : context_(context) {
  LinkObstaclePools();  // whoever makes the logic gets the kinds' pools
}

// A table read may still be pending and holds a weak pointer to this flag. Setting it false also
// stops a callback that manages to lock it.
ObstacleLogic::~ObstacleLogic() { *alive_ = false; }

void ObstacleLogic::InitObstacle() { InitObstacle(context_.Level().LevelID()); }

void ObstacleLogic::InitObstacle(int32_t levelId) {
  AppSet::ChangeTimeScale(1);
  // Stays false until the rows have been turned into entities. Models may still be loading after
  // it turns true; LoadComplete answers for those.
  ObstacleLoading = false;
  m_Obstacles.clear();
  // Only the newest request may fill the board: if request 1 is answered after request 2 was made,
  // its rows are dropped.
  const uint32_t request = ++request_;
  std::weak_ptr<bool> alive = alive_;
  Utils::Tables::TXTReadMgr<TXTData::TLevelPos>::GetData(
      TXTData::LevelPosKey(levelId),
      [this, alive, request](const std::vector<Utils::Tables::RowPtr<TXTData::TLevelPos>>& rows) {
        auto on = alive.lock();
        if (!on || !*on || request != request_) return;  // a later request or a gone logic
        ReadLevelPosBack(rows);
      });
}

namespace {
// A rock of n hit points breaks into two of n - 1, down to rocks of one:
// 2^n - 1 rocks from first to last, the laid-out one included. Beyond the common
// reserve, the level's own are readied with its layout, so breaking makes none.
void ReadyRockBreakage(const std::vector<Utils::Tables::RowPtr<TXTData::TLevelPos>>& rows) {
  // A rock of 3 hit points adds (1 << 3) - 1 = 7. Hit points are clamped to 1 through 8 to bound
  // the shift, and the sum is capped, so two rocks of 8 give 256 and not 510.
  constexpr int32_t kMostRocks = 256;
  int32_t rocks = 0;
  for (const auto& row : rows)
    if (row && static_cast<ObstacleType>(row->ObstacleType) == ObstacleType::Rock)
      rocks = std::min(kMostRocks, rocks + (1 << std::clamp(row->HP, 1, 8)) - 1);
  if (rocks <= kRocksReady) return;
  PoolMgr::Prefill(::PoolType::RockObstacle, rocks);
  Utils::Address::AddressMgr::Reserve(std::string(kRockPrefab), rocks);
  if (tt::Transform* root = CommonRoot::Obstacles.get()) root->ReserveChildren(root->childCount() + rocks);
}
}  // namespace

void ObstacleLogic::ReadLevelPosBack(const std::vector<Utils::Tables::RowPtr<TXTData::TLevelPos>>& rows) {
  m_EntityPhysics.clear();
  ReadyRockBreakage(rows);
  // A missile's pick among every obstacle of the board, rocks broken up included.
  pickScratch_.reserve(rows.size() + 256);
  for (const auto& row : rows) {
    if (!row) continue;
    const auto kind = static_cast<ObstacleType>(row->ObstacleType);
    if (kind != ObstacleType::Ball && kind != ObstacleType::Trophy) {
      CreateObstalce(*row, true);
      continue;
    }
    int32_t value = 0;
    bool empty = false;
    if (!ObstacleRelevance::BallValue(row->Relevance, value, empty)) {
      // A ball row with an empty number is skipped silently; only text that cannot be read is
      // logged.
      if (!empty)
        Log::DebugError("layout row " + std::to_string(row->Index) + ": ball number \"" + row->Relevance +
                          "\" is not readable");
      continue;
    }
    IObstacleBalls& balls = context_.ObstacleBalls();
    EntityPhysic* ball = balls.CreateABall(row->ID, value);
    if (!ball) continue;
    balls.SetBallIdle(ball);
    ball->SetMeshPosition(row->Pos);
    // Physics is off so that the ball stays at its laid-out position while the rest of the level
    // loads.
    ball->RemovePhysics();
    balls.AddActiveBall(ball);
    if (auto sp = std::dynamic_pointer_cast<EntityPhysic>(ball->shared_from_this())) m_EntityPhysics.push_back(sp);
  }
  // Chains name their anchors by entity-list position: only now is the list whole.
  if (ObstacleBox* chains = Box(ObstacleType::IronChain))
    for (auto& o : chains->m_Obstacles)
      if (auto* chain = dynamic_cast<IronChainObstacle*>(o.get())) chain->ResolveAnchors(*this);
  ObstacleLoading = true;
}

ObstacleBox* ObstacleLogic::Box(ObstacleType type) const {
  for (auto& [kind, box] : m_Obstacles)
    if (kind == type) return box.get();
  return nullptr;
}

// Makes the box on first use. Boxes are held by pointer, so the returned reference stays valid
// when the list of kinds grows.
ObstacleBox& ObstacleLogic::BoxFor(ObstacleType type) {
  if (ObstacleBox* b = Box(type)) return *b;
  m_Obstacles.emplace_back(type, std::make_unique<ObstacleBox>(context_));
  return *m_Obstacles.back().second;
}

ObstaclePtr ObstacleLogic::CreateObstalce(const TXTData::TLevelPos& row, bool add) {
  ObstacleBox& box = BoxFor(static_cast<ObstacleType>(row.ObstacleType));
  ObstaclePtr obs = box.CreateObstacle(row, add);
  // Kinds without a pool give null and take no place in the entity list.
  if (obs) m_EntityPhysics.push_back(obs);
  return obs;
}

// Joins the box of its kind only; the entity list is left unchanged, and nothing happens if that
// kind has no box yet.
void ObstacleLogic::AddObstacle(Obstacle* obs) {
  if (!obs) return;
  if (ObstacleBox* box = Box(obs->m_ObstacleType))
    box->AddObstacle(std::dynamic_pointer_cast<Obstacle>(obs->shared_from_this()));
}

// The entity list loses the obstacle at once, while its box keeps it until the end of its tick.
// Code walking the entity list must therefore expect it to shrink during a call.
void ObstacleLogic::RemoveObstacle(Obstacle* obs) {
  if (!obs) return;
  if (ObstacleBox* box = Box(obs->m_ObstacleType)) box->RemoveObstacle(obs);
  RemoveSceneEntityObs(obs);
}

void ObstacleLogic::RemoveSceneEntityObs(EntityPhysic* entity) {
  for (auto it = m_EntityPhysics.begin(); it != m_EntityPhysics.end(); ++it)
    if (it->get() == entity) {
      m_EntityPhysics.erase(it);
      return;
    }
}

// Positions shift down when an earlier entity is removed, so an index is good only until the next
// removal. Out of range gives null.
EntityPhysic* ObstacleLogic::GetEntityPhysicByIndex(int32_t index) const {
  if (index < 0 || index >= EntityCount()) return nullptr;
  return m_EntityPhysics[static_cast<size_t>(index)].get();
}

bool ObstacleLogic::LoadComplete() const {
  for (auto& [kind, box] : m_Obstacles)
    if (!box->LoadComplete()) return false;
  return true;
}

void ObstacleLogic::Active() {
  for (auto& [kind, box] : m_Obstacles) box->Active();
  // Every model is in: the chains' joints are readied before play assembles them.
  if (ObstacleBox* chains = Box(ObstacleType::IronChain))
    for (auto& o : chains->m_Obstacles)
      if (auto* chain = dynamic_cast<IronChainObstacle*>(o.get())) chain->ReadyJoints();
}

void ObstacleLogic::OnUpdate_Entitys(float _millisecond) {
  // A box may be created while another is ticked; it joins on the next tick.
  for (size_t i = 0, n = m_Obstacles.size(); i < n && i < m_Obstacles.size(); ++i)
    m_Obstacles[i].second->OnUpdate(_millisecond);
}

void ObstacleLogic::ResfeshIronChainState() {
  if (ObstacleBox* box = Box(ObstacleType::IronChain)) box->ResfeshIronChainState();
}

bool ObstacleLogic::HasLock(Obstacle*& obs, int32_t value) const {
  obs = nullptr;
  ObstacleBox* box = Box(ObstacleType::Lock);
  return box && box->HasLock(obs, value);
}

// Reserves a lock for one caller by clearing CanFly, so a second claim on the same lock gets null.
// The lock stays closed until OpenLock is called on it.
EntityPhysic* ObstacleLogic::ClaimLock(int32_t value) {
  Obstacle* found = nullptr;
  if (!HasLock(found, value)) return nullptr;
  auto* lock = dynamic_cast<LockObstacle*>(found);
  if (!lock || !lock->CanFly) return nullptr;
  lock->SetCanFly(false);
  return lock;
}

// Null and entities that are not locks give false, as does a lock already breaking up.
bool ObstacleLogic::OpenLock(EntityPhysic* e) {
  auto* lock = dynamic_cast<LockObstacle*>(e);
  return lock && lock->Open();
}

bool ObstacleLogic::IsIceObstacle(const EntityPhysic* e) const {
  auto* obs = dynamic_cast<const Obstacle*>(e);
  return obs && obs->m_ObstacleType == ObstacleType::Ice;
}

void ObstacleLogic::AddHole() {
  if (ObstacleBox* box = Box(ObstacleType::Hole)) box->AddABall();
}

// Picks at random from every box that holds at least one target. The whole box takes part: if one
// of its three obstacles matches, all three are candidates.
Obstacle* ObstacleLogic::GetTagrgetObstacle() {
  pickScratch_.clear();
  for (auto& [kind, box] : m_Obstacles)
    if (box->IsTarget())
      for (auto& o : box->m_Obstacles) pickScratch_.push_back(o.get());
  if (pickScratch_.empty()) return nullptr;
  return pickScratch_[static_cast<size_t>(tt::Random::Range(0, static_cast<int>(pickScratch_.size())))];
}

// Picks from the whole entity list, laid-out balls included, without asking whether the pick is a
// target.
EntityPhysic* ObstacleLogic::RandomTagrgetObstacle() {
  if (m_EntityPhysics.empty()) return nullptr;
  return m_EntityPhysics[static_cast<size_t>(tt::Random::Range(0, EntityCount()))].get();
}

bool ObstacleLogic::CheckStability() const {
  for (auto& [kind, box] : m_Obstacles)
    if (!box->CheckStability()) return false;
  return true;
}

void ObstacleLogic::ResetAllObstacles() {
  for (size_t i = 0; i < m_Obstacles.size(); ++i) m_Obstacles[i].second->ResetAllObstacles();
  m_Obstacles.clear();
  // The boxes do not own the laid-out balls, so the entity list is emptied as well. Each entry is
  // taken off before its reset, which keeps the loop correct if the reset changes the list.
  while (!m_EntityPhysics.empty()) {
    auto e = std::move(m_EntityPhysics.back());
    m_EntityPhysics.pop_back();
    PoolMgr::Reset(e.get());
  }
}

}  // namespace game
