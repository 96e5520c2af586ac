/*
 * Carries a prop from aiming to its strike and back to its pool. While aiming, each
 * UpdateAttackRange rebuilds the selection with a physics query and moves the highlights to match.
 * Attack freezes that selection and starts the active timer, UpdateActive poses the model until
 * Bomb strikes what is still standing, and UpdateWaitReset then returns the prop. The kinds differ
 * in their Kind() row and their poses, and the wand also in its strike. PropHelp only shows the
 * aim and selects nothing.
 */
#include "game/props/Props.h"

#include <algorithm>
#include <cmath>

#include "Frame/app/AppConstant.h"
#include "Frame/app/CommonRoot.h"
#include "Frame/audio/AudioMgr.h"
#include "engine/core/Log.h"

namespace game {

namespace {
// Props and markers show in front of the board's balls and obstacles.
constexpr float kPropFront = -1.5f;
constexpr float kMarkerFront = -1.0f;
constexpr float kHalfPi = 1.5707964f;

// Fast at first, slowing to a stop: half the time covers 0.75 of the way.
float EaseOut(float t) { return 1 - (1 - t) * (1 - t); }

// Query results, shared by every prop: one prop aims at a time.
std::vector<tt::Collider*>& Overlaps() {
  // Kept between calls so that aiming each frame reuses the storage. The contents last only until
  // the next query.
  static std::vector<tt::Collider*> found;
  return found;
}
std::vector<tt::RaycastHit>& Hits() {
  static std::vector<tt::RaycastHit> found;
  return found;
}
}  // namespace

const char* PropInfo::NameOf(PropType type) {
  switch (type) {
    case PropType::HammerProp: return HammerName;
    case PropType::DrumProp: return DrumName;
    case PropType::GlovesProp: return GlovesName;
    case PropType::MagicProp: return MagicName;
  }
  return "";
}

const char* PropInfo::InfoOf(PropType type) {
  switch (type) {
    case PropType::HammerProp: return HammerInfo;
    case PropType::DrumProp: return DrumInfo;
    case PropType::GlovesProp: return GlovesInfo;
    case PropType::MagicProp: return MagicInfo;
  }
  return "";
}

// ---------------------------------------------------------------- PropBase

tt::Transform* PropBase::Root() const { return CommonRoot::PropRoot.get(); }

void PropBase::InitModel(int32_t _ID) {
  EntityBase::InitModel(_ID);
  m_PropState = PropState::None;
}

// The model may arrive during aiming or after the hit button, so _active decides: an inactive prop
// is parked far off the board, an active one appears at its aimed point.
void PropBase::InstantiateSuccess(tt::GameObject* _obj) {
  EntityBase::InstantiateSuccess(_obj);
  Animate(0);
  const float s = Kind().showScale;
  if (tt::Transform* t = transform()) t->setLocalScale({s, s, s});
  if (_gameObj) _gameObj->SetActive(_active);
  SetPos(_active ? ShowPos(0) : tt::Vector3{-5000, -5000, -5000});
}

// Keeps the wish even without a model; InstantiateSuccess applies it when the model arrives.
void PropBase::Setm_Active(bool on) {
  _active = on;
  if (ModelReady && _gameObj) _gameObj->SetActive(on);
}

tt::Transform* PropBase::Node(const char* path) const {
  tt::Transform* t = ModelReady ? transform() : nullptr;
  return t ? t->Find(path) : nullptr;
}

tt::Vector3 PropBase::ShowPos(float) const { return {EndPos.x, EndPos.y, EndPos.z + kPropFront}; }

// The old selection has to move to m_LastFramePhysic before Select fills the new one, because
// Comparison works on the difference between the two.
void PropBase::UpdateAttackRange(tt::Vector3 _worldPos) {
  EndPos = _worldPos;
  m_LastFramePhysic = m_SelectEntityPhysic;
  m_SelectEntityPhysic.clear();
  Select(_worldPos);
  Comparison();
}

void PropBase::Select(tt::Vector3 p) {
  const PropKind& kind = Kind();
  const tt::Vector3 half{m_AttackRadiu, m_AttackRadiu, m_AttackRadiu};
  if (kind.reach == PropReach::Point) {
    tt::Physics::OverlapSphere(p, m_AttackRadiu, Overlaps(), AppLayers::RayEntity);
    for (const tt::Collider* c : Overlaps()) Consider(c);
    return;
  }
  const bool vertical = kind.reach == PropReach::Vertical;
  // A line ignores the aim along its own direction. The drum aimed at x 0.2 starts at y 20 and
  // sweeps down with a box covering x -0.3 to 0.7; the gloves start at x -10 and sweep right at
  // the aimed y.
  const tt::Vector3 from = vertical ? tt::Vector3{p.x, kPropLineHeight, p.z} : tt::Vector3{kPropLineLeft, p.y, p.z};
  const tt::Vector3 dir = vertical ? tt::Vector3::down() : tt::Vector3::right();
  tt::Physics::BoxCastAll(from, half, dir, Hits(), tt::Quaternion::identity(), kPropSweep, AppLayers::RayEntity);
  for (const tt::RaycastHit& h : Hits()) Consider(h.collider);
}

bool PropBase::Selected(const EntityPhysic* e) const {
  return std::any_of(m_SelectEntityPhysic.begin(), m_SelectEntityPhysic.end(),
                     [e](const PoolHandle<EntityPhysic>& h) { return h.get() == e; });
}

// Sorts a hit collider by its object's tag and ignores other tags. An obstacle must be standing to
// be selected; a ball is tested for that only at the strike, in Bomb.
void PropBase::Consider(const tt::Collider* c) {
  if (!c || !c->gameObject() || !m_Context) return;
  tt::GameObject* obj = c->gameObject();
  const IPropTargets& targets = m_Context->PropTargets();
  if (obj->CompareTag(AppTag::Obstacle)) {
    auto* e = dynamic_cast<EntityPhysic*>(EntityOfCollider(c));
    if (!e || !targets.IsObstacle(e)) {
      Log::Warning("_obstacle == null");
      return;
    }
    if (!targets.Standing(e)) return;
    // An obstacle of several colliders is hit once.
    if (!Selected(e)) AddSelect(e);
  } else if (obj->CompareTag(AppTag::Ball)) {
    auto* e = dynamic_cast<EntityPhysic*>(EntityOfCollider(c));
    if (!e || !e->IsBall()) {
      Log::Warning("_Ball == null");
      return;
    }
    if (!Selected(e)) AddSelect(e);
  }
}

void PropBase::AddSelect(EntityPhysic* entity) {
  // Runs again on every aim update for an entity that stays in reach, since the selection is
  // rebuilt each time.
  entity->BeSelect();
  m_SelectEntityPhysic.emplace_back(entity);
}

// Only entities that dropped out of the selection lose their highlight, so one that stays in reach
// does not flicker. A handle whose entity has gone reads null and is skipped. The panel then hears
// whether there is anything to hit.
void PropBase::Comparison() {
  for (const auto& last : m_LastFramePhysic)
    if (EntityPhysic* e = last.get(); e && !Selected(e)) e->SelectRemove();
  m_LastFramePhysic.clear();
  if (m_Context) m_Context->PropPanels().IsCheck(!m_SelectEntityPhysic.empty());
}

// Removes the highlights but keeps the list: Attack calls this and Bomb still needs the entities.
void PropBase::ClearSelect() {
  for (const auto& h : m_SelectEntityPhysic)
    if (EntityPhysic* e = h.get()) e->SelectRemove();
}

void PropBase::Attack() {
  AudioMgr::Play(Kind().sound);
  activeTimer = 0;
  m_PropState = PropState::Active;
  ClearSelect();
  Setm_Active(true);
  Animate(0);
  SetPos(ShowPos(0));
}

// One branch runs per tick, so the wait starts counting on the tick after the strike.
void PropBase::UpdateState(float _times) {
  if (m_PropState == PropState::WaitReset) UpdateWaitReset(_times);
  else if (m_PropState == PropState::Active) UpdateActive(_times);
}

void PropBase::UpdateActive(float _times) {
  activeTimer += _times;
  // The clamp makes the last pose exactly t = 1 even when a long frame overshoots the active time.
  const float t = std::clamp(activeTimer / activeTimes(), 0.0f, 1.0f);
  Animate(t);
  SetPos(ShowPos(t));
  if (activeTimer >= activeTimes()) Bomb(1);
}

void PropBase::UpdateWaitReset(float _times) {
  waitResetTimer += _times;
  // Leads to Reset() below, whose state PropLogic reads straight after this tick.
  if (waitResetTimer >= waitResetTimes()) PoolMgr::Reset(this);
}

void PropBase::Bomb(int32_t) {
  // Every attack source hits with 1 (the prop's own attack value is not used).
  waitResetTimer = 0;
  // Leaves Active before anything is struck, so the strike happens once per use.
  m_PropState = PropState::WaitReset;
  // A strike can break obstacles apart and change balls: work on a copy.
  const std::vector<PoolHandle<EntityPhysic>> selected = std::move(m_SelectEntityPhysic);
  // Leaves the member empty, so the later Reset has no highlight to remove from entities already
  // struck.
  m_SelectEntityPhysic.clear();
  for (const auto& h : selected) {
    EntityPhysic* e = h.get();
    // Given back, merged or broken since the hit button: nothing left to hit.
    if (!e || !m_Context || !m_Context->PropTargets().Standing(e)) continue;
    Strike(e);
  }
}

void PropBase::Strike(EntityPhysic* entity) { entity->BeAttack(nullptr, 1); }

// Also runs when a use is cut short, so highlights go first, while the list still names their
// entities. Both timers return to zero for the next use from the pool.
void PropBase::Reset() {
  ClearSelect();
  m_SelectEntityPhysic.clear();
  m_LastFramePhysic.clear();
  Animate(0);
  Setm_Active(false);
  m_PropState = PropState::Reset;
  activeTimer = waitResetTimer = 0;
  EntityBase::Reset();
}

// ---------------------------------------------------------------- kinds

void HammerProp::Animate(float t) {
  // The head rests on the point (-35 degrees); it is raised over most of the
  // active time and comes down on the point at the strike.
  tt::Transform* swing = Node("Model/Swing");
  if (!swing) return;
  constexpr float kRest = -35, kRaised = 45, kRaise = 0.7f;
  float angle = kRest;
  // Eases up, then falls with growing speed: t 0.35 gives -35 + 80 * 0.75 = 25 degrees, and t 0.85
  // on the way down gives 45 - 80 * 0.25 = 25 again.
  if (t > 0 && t < kRaise) angle = kRest + (kRaised - kRest) * EaseOut(t / kRaise);
  else if (t >= kRaise && t < 1) {
    const float k = (t - kRaise) / (1 - kRaise);
    angle = kRaised - (kRaised - kRest) * k * k;
  }
  swing->setLocalEulerAngles({0, 0, angle});
}

void DrumProp::Animate(float t) {
  // Five beats, each stick in turn.
  tt::Transform* sticks = Node("Model/Sticks");
  tt::Transform* body = Node("Model/Body");
  constexpr float kBeats = 5;
  // Zero at t 0, 0.2, 0.4 and so on up to 1, when the sticks are down, and 1 halfway between, when
  // they are highest.
  const float beat = std::fabs(std::sin(t * kBeats * 2 * kHalfPi));
  if (sticks) {
    sticks->setLocalPosition({0, 0.22f * beat, 0});
    sticks->setLocalEulerAngles({0, 0, t > 0 && t < 1 ? 8 * std::sin(t * kBeats * 4 * kHalfPi) : 0});
  }
  if (body) {
    // The drum swells by 6 percent as the sticks land and is back to its own size when they are
    // up. Both ends of the animation give exactly 1.
    const float s = 1 + (t > 0 && t < 1 ? 0.06f * (1 - beat) : 0);
    body->setLocalScale({s, s, s});
  }
}

tt::Vector3 GlovesProp::ShowPos(float t) const {
  // Draws back beyond the board's left edge, then punches right through the row.
  constexpr float kBack = -6.5f, kDrawBack = 0.35f, kThrough = 6.5f;
  float x = kBack;
  // Waits at the left for the first 35 percent, then speeds up: t 0.675 gives k 0.5 and x -6.5 +
  // 13 * 0.25 = -3.25. The aimed x plays no part.
  if (t > kDrawBack) {
    const float k = (t - kDrawBack) / (1 - kDrawBack);
    x = kBack + (kThrough - kBack) * k * k;
  }
  return {x, EndPos.y, EndPos.z + kPropFront};
}

// The wobble is a single half wave, 12 degrees at t 0.175 and back to 0 at 0.35, where the punch
// begins.
void GlovesProp::Animate(float t) {
  tt::Transform* glove = Node("Model/Glove");
  if (!glove) return;
  // A wind-up wobble while drawing back.
  glove->setLocalEulerAngles({0, 0, t > 0 && t < 0.35f ? 12 * std::sin(t / 0.35f * 2 * kHalfPi) : 0});
}

void MagicProp::Animate(float t) {
  tt::Transform* wand = Node("Model/Wand");
  tt::Transform* sparkles = Node("Model/Sparkles");
  const bool moving = t > 0 && t < 1;
  // One and a half waves: 25 degrees at t 1/6, -25 at 1/2, 25 at 5/6 and upright again at the
  // strike.
  if (wand) wand->setLocalEulerAngles({0, 0, moving ? 25 * std::sin(t * 6 * kHalfPi) : 0});
  if (sparkles) {
    sparkles->setLocalEulerAngles({0, 0, moving ? 360 * t : 0});
    const float s = moving ? 1 + 0.5f * t : 1;
    sparkles->setLocalScale({s, s, s});
  }
}

// Numbered balls are upgraded; anything else selected, such as a crate, takes the ordinary hit of
// 1.
void MagicProp::Strike(EntityPhysic* entity) {
  if (m_Context && m_Context->PropTargets().IsNumberBall(entity)) m_Context->PropTargets().Upgrade(entity);
  else PropBase::Strike(entity);
}

// ---------------------------------------------------------------- PropHelp

tt::Transform* PropHelp::Root() const { return CommonRoot::PropRoot.get(); }

void PropHelp::InitModel(PropType _type) {
  // Set before the model is asked for, because InstantiateSuccess reads it to turn the marker.
  m_PropType = _type;
  const PropKind* kind = KindOf(_type);
  EntityBase::InitModel(kind ? kind->markerId : kPropMarkerPoint);
}

void PropHelp::InstantiateSuccess(tt::GameObject* _obj) {
  EntityBase::InstantiateSuccess(_obj);
  const PropKind* kind = KindOf(m_PropType);
  // Drum and gloves share marker model 13005; the drum's 90 degrees stand the band upright.
  SetRotation(tt::Vector3{0, 0, kind ? kind->markerRotationZ : 0});
}

// Gloves aimed at (2, 0.3) put the band at (0, 0.3); the drum aimed at (0.2, -5) puts it at (0.2,
// 0).
void PropHelp::Follow(tt::Vector3 p) {
  const PropKind* kind = KindOf(m_PropType);
  const PropReach reach = kind ? kind->reach : PropReach::Point;
  if (reach == PropReach::Horizontal) p.x = 0;
  else if (reach == PropReach::Vertical) p.y = 0;
  SetPos({p.x, p.y, p.z + kMarkerFront});
}

}  // namespace game
