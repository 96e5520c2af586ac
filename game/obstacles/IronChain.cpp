/*
 * Hangs a row of jointed links between two anchor entities and drops it when the anchors are gone.
 * InitModel parses the row, BuildLinks takes the links from the pool when the chain's model
 * arrives, and ResolveAnchors looks up the anchors once the layout is laid. UpdateState waits for
 * both steps and for the models, then has AssembleChain put in the joints. ResfeshIronChainState
 * strikes out lost anchors, and ActiveIronChain frees the links, which go back to their pool after
 * a wait of 2000.
 */
#include "Frame/app/AppConstant.h"
#include "Frame/app/ChangeLayerTool.h"
#include "Frame/audio/AudioMgr.h"
#include "Frame/pools/PoolMgr.h"
#include "engine/core/Log.h"
#include "engine/physics/CharacterJoint.h"
#include "game/obstacles/Kinds.h"
#include "game/obstacles/ObstacleLogic.h"

namespace game {


namespace {
constexpr float kUpForce = 50.0f;
}

// --- link ---

void ChildIronChain::InstModel(IronChainObstacle* parent, int32_t id, tt::Vector3 pos, tt::Vector3 euler) {
  m_ParentChainObstacle = PoolHandle<IronChainObstacle>(parent);
  m_ObstacleType = ObstacleType::IronChain;
  m_ISDied = false;
  StartPos = pos;
  StartRot = euler;
  m_StartPos = pos;
  m_StartEuler = euler;
  SetMeshPosition(pos);
  SetRotation(euler);
  InitAnimatorHash();
  // Last, because a pooled model may arrive inside this call and InstantiateSuccess then reads the
  // parent handle.
  EntityPhysic::InitModel(id);
}

int32_t ChildIronChain::BoardLayer() const { return AppLayers::Chain; }

void ChildIronChain::InstantiateSuccess(tt::GameObject* _obj) {
  Obstacle::InstantiateSuccess(_obj);
  IronChainObstacle* parent = m_ParentChainObstacle.get();
  if (parent && parent->ModelReady && parent->transform() && transform()) transform()->SetParent(parent->transform(), true);
  if (transform()) ChangeLayerTool::ChangeLayer(transform(), AppLayers::Chain);
}

void ChildIronChain::BackToStartPose() {
  SetMeshPosition(StartPos);
  SetRotation(StartRot);
}

void ChildIronChain::SetLink(tt::Rigidbody* rb) {
  int32_t index = 0;
  // The call reports the new joint's index, and SetRelevanceRig needs that same index to connect
  // `rb` to this joint and not to another one.
  tt::CharacterJoint* joint = AddCharacterJoint(index);
  if (!joint) return;
  joint->setAxis({0, 1, 0});
  SetRelevanceRig(rb, index);
  _CharacterJoint = joint;
}

void ChildIronChain::RemoveHingeJoint() {
  if (tt::CharacterJoint* j = _CharacterJoint.get()) tt::GameObject::Destroy(j);
  _CharacterJoint.reset();
}

void ChildIronChain::AddUPForce() {
  if (tt::Rigidbody* rb = m_Rigidbody.get()) rb->AddForce(tt::Vector3{0, 1, 0} * kUpForce);
}

void ChildIronChain::Reset() {
  RemoveHingeJoint();
  m_ParentChainObstacle.reset();
  Obstacle::Reset();
}

// --- chain ---

int32_t IronChainObstacle::BoardLayer() const { return AppLayers::Chain; }

void IronChainObstacle::InitModel(const TXTData::TLevelPos& row) {
  // Reset before the base starts the load: a pooled model may arrive inside it.
  ReleaseLinks();
  m_RelevanceObstacles.clear();
  m_CheckCreate = CheckCreate::None;
  timer = 0;
  anchorsResolved_ = false;
  letGo_ = false;
  relevanceError_.clear();
  // A malformed row is not reported here. The error text waits for ResolveAnchors, and the emptied
  // lists keep BuildLinks from making links.
  if (!ObstacleRelevance::Chain(row.Relevance, anchorIndexes_, linkPoses_, relevanceError_)) {
    anchorIndexes_.clear();
    linkPoses_.clear();
  }
  Obstacle::InitModel(row);
}

void IronChainObstacle::InstantiateSuccess(tt::GameObject* _obj) {
  Obstacle::InstantiateSuccess(_obj);
  // The anchors failed to resolve before this model arrived, so the release put off then happens
  // now and no links are built.
  if (letGo_) {
    letGo_ = false;
    ActiveIronChain();
    return;
  }
  BuildLinks();
}

void IronChainObstacle::BuildLinks() {
  // Links that already exist are kept, so a repeated call does not add a second set.
  if (linkPoses_.empty() || !m_ChildIronChains.empty()) return;
  for (const auto& l : linkPoses_) {
    auto link = PoolMgr::Get<ChildIronChain>(::PoolType::ChildIronChain);
    if (!link) continue;
    link->SetContext(m_Context);
    m_ChildIronChains.push_back(link);
    link->InstModel(this, l.id, l.pos, l.euler);
    // Links stay without physics until AssembleChain has joined them; otherwise they would fall
    // out of place while models are still loading.
    link->RemovePhysics();
  }
  m_CheckCreate = CheckCreate::Create;
}

void IronChainObstacle::ReleaseLinks() {
  auto links = std::move(m_ChildIronChains);
  m_ChildIronChains.clear();
  for (auto& l : links) {
    l->RemoveHingeJoint();
    PoolMgr::Reset(l.get());
  }
}

void IronChainObstacle::ResolveAnchors(const ObstacleLogic& logic) {
  anchorsResolved_ = true;
  m_RelevanceObstacles.clear();
  std::string error = relevanceError_;
  // A parse error from InitModel skips the lookup and goes straight to the release below.
  if (error.empty())
    for (int32_t index : anchorIndexes_) {
      EntityPhysic* anchor = logic.GetEntityPhysicByIndex(index);
      if (!anchor) {
        error = "anchor " + std::to_string(index) + " is outside the entity list";
        break;
      }
      m_RelevanceObstacles.emplace_back(anchor);
    }
  if (error.empty()) return;
  // Nothing to hold: the chain lets go at once and leaves after its time.
  Log::DebugError("iron chain " + std::to_string(m_TLevelPos.Index) + ": " + error + " (\"" +
                    m_TLevelPos.Relevance + "\")");
  m_RelevanceObstacles.clear();
  ReleaseLinks();
  linkPoses_.clear();
  m_CheckCreate = CheckCreate::None;
  // Without a model the release is left to InstantiateSuccess through letGo_.
  if (ModelReady) ActiveIronChain();
  else letGo_ = true;
}

bool IronChainObstacle::PartsReady() const {
  for (auto& a : m_RelevanceObstacles) {
    EntityPhysic* e = a.get();
    // An anchor already back in its pool reads null and does not hold up the assembly;
    // AssembleChain leaves that end free.
    if (e && !e->ModelReady) return false;
  }
  for (auto& l : m_ChildIronChains)
    if (!l->ModelReady) return false;
  return true;
}

void IronChainObstacle::UpdateState(float _millisecond) {
  Obstacle::UpdateState(_millisecond);
  // Success is tested before Create, so the chain is assembled one update after its parts were
  // found ready.
  if (m_CheckCreate == CheckCreate::Success) {
    m_CheckCreate = CheckCreate::None;
    AssembleChain();
  } else if (m_CheckCreate == CheckCreate::Create && anchorsResolved_ && ModelReady && PartsReady()) {
    m_CheckCreate = CheckCreate::Success;
  }
}

void IronChainObstacle::ReadyJoints() {
  if (m_RelevanceObstacles.size() < 2 || m_ChildIronChains.empty()) return;
  // Readies the same joints AssembleChain will add. With three links these are one on anchor A,
  // one each on links 0 and 1, and one on link 2 if anchor B is still there.
  if (EntityPhysic* a = m_RelevanceObstacles[0].get()) a->ReadyJoint();
  for (size_t i = 0; i + 1 < m_ChildIronChains.size(); ++i) m_ChildIronChains[i]->ReadyJoint();
  if (EntityPhysic* b = m_RelevanceObstacles[1].get()) {
    m_ChildIronChains.back()->ReadyJoint();
    b->m_BeChains.reserve(4);  // the links it holds
  }
}

void IronChainObstacle::AssembleChain() {
  if (m_RelevanceObstacles.size() < 2 || m_ChildIronChains.empty()) return;
  EntityPhysic* a = m_RelevanceObstacles[0].get();
  EntityPhysic* b = m_RelevanceObstacles[1].get();
  const size_t n = m_ChildIronChains.size();
  ChildIronChain* first = m_ChildIronChains[0].get();
  if (a) {
    int32_t index = 0;
    if (a->AddCharacterJoint(index)) {
      // The first link returns to its layout pose before the anchor's joint takes hold of it, so
      // the joint forms at the intended distance.
      first->BackToStartPose();
      a->SetRelevanceRig(first->m_Rigidbody.get(), index);
    }
  }
  for (auto& l : m_ChildIronChains) l->BackToStartPose();
  // Link i holds link i + 1, so three links give the joints 0 to 1 and 1 to 2. The last link is
  // left for anchor B below, and stays free if B is gone.
  for (size_t i = 0; i + 1 < n; ++i) m_ChildIronChains[i]->SetLink(m_ChildIronChains[i + 1]->m_Rigidbody.get());
  for (auto& l : m_ChildIronChains) l->AddPhysics();
  if (b) {
    ChildIronChain* last = m_ChildIronChains[n - 1].get();
    last->SetLink(b->m_Rigidbody.get());
    // Anchor B has no joint of its own here; the last link holds it, so B is told which link that
    // is.
    b->SetBeChain(last);
  }
}

void IronChainObstacle::ResfeshIronChainState() {
  // Before the anchors are resolved the list is empty, which CanActive reads as nothing left to
  // hold; without this check a new chain would let go at once.
  if (!anchorsResolved_ || m_ObstacleFSMState == ObstacleState::Reset || m_ObstacleFSMState == ObstacleState::WaitReset)
    return;
  // Runs backwards so that erasing an entry does not shift those still to be checked.
  for (size_t i = m_RelevanceObstacles.size(); i-- > 0;) {
    EntityPhysic* anchor = m_RelevanceObstacles[i].get();
    // An anchor handed back to its pool has gone as surely as a dead one.
    if (!anchor || anchor->ISDied()) {
      if (anchor) anchor->TryRemoveJoint();
      m_RelevanceObstacles.erase(m_RelevanceObstacles.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  if (CanActive()) ActiveIronChain();
}

bool IronChainObstacle::CanActive() const {
  if (m_RelevanceObstacles.empty()) return true;
  if (m_RelevanceObstacles.size() >= 2) return false;
  const EntityPhysic* last = m_RelevanceObstacles[0].get();
  if (!last) return true;
  // With one anchor left, the chain lets go if that anchor is a ball, an ice block or something
  // that cannot be destroyed. From a destroyable obstacle it goes on hanging until that is gone
  // too.
  return last->IsBall() || last->PoolType() == ::PoolType::IceObstacle || !last->CanDestroy();
}

void IronChainObstacle::ActiveIronChain() {
  // The anchors may stay in play, so they must drop their joints before the list that leads to
  // them is cleared.
  for (size_t i = m_RelevanceObstacles.size(); i-- > 0;)
    if (EntityPhysic* a = m_RelevanceObstacles[i].get()) a->TryRemoveJoint();
  m_RelevanceObstacles.clear();
  m_CheckCreate = CheckCreate::None;
  SetState(ObstacleState::WaitReset);
  BeDestory();
}

void IronChainObstacle::BeDestory() {
  AudioMgr::Play(30038);
  timer = 0;
  for (size_t i = 0; i < m_ChildIronChains.size(); ++i) {
    // A link owns the joint to its successor. Going from first to last, the joint from the
    // previous link was removed one round earlier, so no neighbour holds this link when it is
    // pushed up.
    m_ChildIronChains[i]->RemoveHingeJoint();
    m_ChildIronChains[i]->AddUPForce();
  }
}

void IronChainObstacle::UpdateWaitReset(float _millisecond) {
  Obstacle::UpdateWaitReset(_millisecond);
  timer += _millisecond;
  // The chain waits on its own timer instead of waitTimer: in steps of 16 it leaves on the 125th
  // update.
  if (timer < Times) return;
  ReleaseLinks();
  timer = 0;
  ResetObstacle();
}

void IronChainObstacle::Reset() {
  // A reset can come while the chain still hangs, so the anchors let go before ReleaseLinks sends
  // the links they are tied to back to the pool.
  for (size_t i = m_RelevanceObstacles.size(); i-- > 0;)
    if (EntityPhysic* a = m_RelevanceObstacles[i].get()) a->TryRemoveJoint();
  m_RelevanceObstacles.clear();
  ReleaseLinks();
  m_CheckCreate = CheckCreate::None;
  anchorsResolved_ = false;
  letGo_ = false;
  SetState(ObstacleState::Reset);
  Obstacle::Reset();
}

}  // namespace game
