/*
 * Ties a pooled entity to the body, colliders and joints of its model, and keeps the physics state
 * asked for while no model is there. InitUnit is the hinge: it collects the model's components and
 * pushes the stored switches, mass and joint links into them, so it has to run after the model has
 * arrived. The setters write to the model only while ModelReady is true, but store the value
 * either way. Reset and Dispose undo the binding before the base class lets go of the model.
 */
#include "Frame/app/CommonRoot.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/Components.h"
#include "game/entities/EntityBase.h"

namespace game {

EntityPhysic::EntityPhysic() = default;
EntityPhysic::~EntityPhysic() = default;

tt::Transform* EntityPhysic::Root() const { return CommonRoot::Balls.get(); }

void EntityPhysic::InitUnit() {
  tt::GameObject* go = gameObj();
  if (!go) return;
  UnitBehaviour* unit = go->GetComponentInChildren<UnitBehaviour>(true);
  if (!unit) unit = go->AddComponent<UnitBehaviour>();
  // Resolved before m_Animator is copied below, because the template paths may not have been
  // looked up yet.
  unit->ResolveReferences();
  unit->SetEntity(this);
  m_UnitBehaviour = unit;
  m_RigTran = unit->transform();

  tt::GameObject* body = unit->gameObject();
  m_SphereCollider = body->GetComponent<tt::SphereCollider>();
  m_MeshCollider = body->GetComponent<tt::MeshCollider>();
  m_BoxCollider = body->GetComponent<tt::BoxCollider>();
  m_CapsuleCollider = body->GetComponent<tt::CapsuleCollider>();
  m_Rigidbody = body->GetComponent<tt::Rigidbody>();

  // Passing each cached value back through its own setter applies it to the new components; the
  // setters touch them only if ModelReady is already true.
  Setm_SphereColliderEnable(ColliderCache);
  Setm_UseGravity(UseGravityCache);
  // Without a SetMass call the body keeps the mass its template gave it, rather than the default
  // of 1.
  if (massSet_)
    if (tt::Rigidbody* rb = m_Rigidbody.get()) rb->setMass(mass);

  // Joint i belongs to body i. The loop stops at the shorter list, so a joint with no body
  // recorded yet is left alone.
  for (size_t i = 0; i < m_HingeJoints.size() && i < m_RelevaRigidbodys.size(); ++i)
    if (tt::CharacterJoint* joint = m_HingeJoints[i].get()) joint->setConnectedBody(m_RelevaRigidbodys[i].get());

  m_Animator = unit->m_Animator;
  // A reused model can still carry the motion of its last use, so it starts at rest.
  if (ModelReady)
    if (tt::Rigidbody* rb = m_Rigidbody.get()) {
      rb->setVelocity({});
      rb->setAngularVelocity({});
    }
}

tt::Collider* EntityPhysic::FirstCollider() const {
  if (auto* c = m_SphereCollider.get()) return c;
  if (auto* c = m_BoxCollider.get()) return c;
  if (auto* c = m_CapsuleCollider.get()) return c;
  if (auto* c = m_MeshCollider.get()) return c;
  return nullptr;
}

void EntityPhysic::Setm_UseGravity(bool on) {
  if (ModelReady)
    if (tt::Rigidbody* rb = m_Rigidbody.get()) rb->setUseGravity(on);
  UseGravityCache = on;
}

void EntityPhysic::Setm_SphereColliderEnable(bool on) {
  if (ModelReady)
    if (tt::Collider* c = FirstCollider()) c->setEnabled(on);
  ColliderCache = on;
}

void EntityPhysic::SetMass(float m) {
  mass = m;
  massSet_ = true;
  if (ModelReady)
    if (tt::Rigidbody* rb = m_Rigidbody.get()) rb->setMass(m);
}

// The velocity is not cached: without a body the call is lost.
void EntityPhysic::SetVelocity(tt::Vector3 v) {
  if (tt::Rigidbody* rb = m_Rigidbody.get()) rb->setVelocity(v);
}

namespace {
void StopBody(tt::Rigidbody* rb) {
  if (!rb) return;
  rb->setVelocity({});
  rb->setAngularVelocity({});
}
}  // namespace

void EntityPhysic::AddPhysics() {
  if (ModelReady) StopBody(m_Rigidbody.get());
  Setm_SphereColliderEnable(true);
  Setm_UseGravity(true);
}

// The body is stopped last, after collisions and gravity are off; AddPhysics stops it first, so
// that it starts from rest.
void EntityPhysic::RemovePhysics() {
  Setm_SphereColliderEnable(false);
  Setm_UseGravity(false);
  if (ModelReady) StopBody(m_Rigidbody.get());
}

void EntityPhysic::AddForce() { SetVelocity({0, -18, 0}); }

void EntityPhysic::AddExplosionForce(tt::Vector3 _pos, float _radiu, float _force) {
  if (tt::Rigidbody* rb = m_Rigidbody.get()) rb->AddExplosionForce(_force, _pos, _radiu);
}

void EntityPhysic::SetMeshPosition(tt::Vector3 pos) {
  SetPosition(pos);
  m_MeshCachePos = pos;
}

tt::Vector3 EntityPhysic::m_RigLoclPos() const {
  if (ModelReady)
    if (tt::Transform* t = m_RigTran.get()) return t->localPosition();
  return m_CacheLocalPos;
}

void EntityPhysic::Setm_RigLoclPos(tt::Vector3 p) {
  if (ModelReady)
    if (tt::Transform* t = m_RigTran.get()) t->setLocalPosition(p);
  m_CacheLocalPos = p;
}

tt::Vector3 EntityPhysic::m_MeshPos() const {
  if (ModelReady)
    if (tt::Transform* t = m_RigTran.get()) return t->position();
  return m_MeshCachePos;
}

void EntityPhysic::Setm_MeshPos(tt::Vector3 p) {
  if (ModelReady)
    if (tt::Transform* t = m_RigTran.get()) t->setPosition(p);
  m_MeshCachePos = p;
}

// The result is the mean of the last two readings, in units per millisecond. With a previous
// reading of 0, a fall from y 10 to 9 in 20 ms gives nowVelocity -0.05 and m_RealYVelocity -0.025.
void EntityPhysic::UpdateState(float _millisecond) {
  // No time passed (or a bad step): there is no speed to measure, and dividing
  // would poison the reading with inf/NaN for the next ticks.
  if (!(_millisecond > 0)) return;
  const float y = m_MeshPos().y;
  lastVelocity = nowVelocity;
  nowVelocity = (y - lastPos) / _millisecond;
  m_RealYVelocity = (lastVelocity + nowVelocity) * 0.5f;
  lastPos = y;
}

// The qualified call runs the base bounds test directly; an unqualified one would dispatch back
// here and recurse without end.
bool EntityPhysic::IsOutMap(tt::Vector3) const { return EntityBase::IsOutMap(Pos()); }

tt::Transform* EntityPhysic::JointHost() const {
  if (tt::Transform* rig = m_RigTran.get()) return rig;
  return gameObj() ? gameObj()->transform() : nullptr;
}

void EntityPhysic::ReadyJoint() {
  tt::Transform* host = JointHost();
  if (!host) return;
  // One left off on a pooled model by an earlier level serves again.
  tt::CharacterJoint* joint = host->gameObject()->GetComponent<tt::CharacterJoint>();
  // An enabled joint is already holding something, so a second one is added beside it.
  if (!joint || joint->enabled()) {
    joint = host->gameObject()->AddComponent<tt::CharacterJoint>();
    joint->setEnabled(false);
  }
  m_ReadyJoint = joint;
  // A chain's anchor and link hold a joint or two each.
  m_HingeJoints.reserve(4);
  m_RelevaRigidbodys.reserve(4);
  m_BeChains.reserve(4);
}

// On failure index is -1 and the result null. Otherwise index is the joint's slot in
// m_HingeJoints, to be handed to SetRelevanceRig.
tt::CharacterJoint* EntityPhysic::AddCharacterJoint(int32_t& index) {
  index = -1;
  tt::Transform* host = JointHost();
  if (!host) {
    Log::Warning("AddCharacterJoint: no model");
    return nullptr;
  }
  tt::CharacterJoint* joint = m_ReadyJoint.get();
  m_ReadyJoint = nullptr;
  // The prepared joint counts only if it sits on the current host; one left from another model is
  // passed over and a new one is made.
  if (joint && joint->gameObject() == host->gameObject())
    joint->setEnabled(true);
  else
    joint = host->gameObject()->AddComponent<tt::CharacterJoint>();
  m_HingeJoints.emplace_back(joint);
  index = static_cast<int32_t>(m_HingeJoints.size()) - 1;
  return joint;
}

// The body is appended, not stored at i, so InitUnit's pairing holds only when this is called once
// per joint, in the order the joints were added.
void EntityPhysic::SetRelevanceRig(tt::Rigidbody* rigidbody, int32_t i) {
  m_RelevaRigidbodys.emplace_back(rigidbody);
  if (i < 0 || static_cast<size_t>(i) >= m_HingeJoints.size()) return;
  if (tt::CharacterJoint* joint = m_HingeJoints[static_cast<size_t>(i)].get()) joint->setConnectedBody(rigidbody);
}

void EntityPhysic::SetBeChain(EntityPhysic* childChain) { m_BeChains.emplace_back(childChain); }

void EntityPhysic::TryRemoveJoint() {
  for (size_t k = m_BeChains.size(); k-- > 0;)
    if (EntityPhysic* link = m_BeChains[k].get()) link->RemoveHingeJoint();
  m_BeChains.clear();
  for (auto& joint : m_HingeJoints)
    if (tt::CharacterJoint* j = joint.get()) tt::GameObject::Destroy(j);
  m_HingeJoints.clear();
  m_RelevaRigidbodys.clear();
}

// A UnitBehaviour on the collider's own object settles the answer, even when its entity is null;
// the body's object is tried only if there is none.
EntityBase* EntityOfCollider(const tt::Collider* c) {
  if (!c || !c->gameObject()) return nullptr;
  if (auto* unit = c->gameObject()->GetComponent<UnitBehaviour>()) return unit->Entity();
  if (tt::Rigidbody* rb = c->attachedRigidbody())
    if (auto* unit = rb->gameObject()->GetComponent<UnitBehaviour>()) return unit->Entity();
  return nullptr;
}

void EntityPhysic::BeSelect() {
  if (m_Selected) return;
  m_Selected = true;
  UnitBehaviour* unit = m_UnitBehaviour.get();
  // A marker takes precedence over lighting, and SelectRemove makes the same choice so that it
  // undoes what was shown here.
  if (tt::GameObject* marker = unit ? unit->m_Select.get() : nullptr) {
    if (!marker->activeSelf()) marker->SetActive(true);
    return;
  }
  LightUp(true);
}

void EntityPhysic::SelectRemove() {
  if (!m_Selected) return;
  m_Selected = false;
  UnitBehaviour* unit = m_UnitBehaviour.get();
  if (tt::GameObject* marker = unit ? unit->m_Select.get() : nullptr) {
    if (marker->activeSelf()) marker->SetActive(false);
    return;
  }
  LightUp(false);
}

void EntityPhysic::LightUp(bool on) {
  // A model without a marker of its own shows its selection lit up and brighter.
  tt::GameObject* model = gameObj();
  if (!model) return;
  // Shared by all entities to keep its capacity between calls, so LightUp must not run on two
  // threads at once.
  static std::vector<tt::Renderer*> renderers;
  renderers.clear();
  model->GetComponentsInChildren(renderers, true);
  for (tt::Renderer* r : renderers) {
    if (on) r->SetFloat("_Lighting", 1);
    else r->propertyBlock().Remove("_Lighting");
  }
}

// The callback and back reference are cleared while m_UnitBehaviour still points at the model;
// afterwards the component could not be reached.
void EntityPhysic::ForgetBody() {
  if (UnitBehaviour* unit = m_UnitBehaviour.get()) {
    unit->RemoveCollisonEnterCallBack();
    unit->SetEntity(nullptr);
  }
  m_UnitBehaviour = nullptr;
  // The model goes back to the idle list and may be handed to another entity;
  // nothing of it may be reachable from here any more.
  m_SphereCollider = nullptr;
  m_MeshCollider = nullptr;
  m_BoxCollider = nullptr;
  m_CapsuleCollider = nullptr;
  m_Rigidbody = nullptr;
  m_RigTran = nullptr;
  m_Animator = nullptr;
}

// The order matters: the first steps work through references that ForgetBody clears, and the base
// call gives the model away. RemovePhysics also leaves both cached switches false, so the next use
// starts without gravity or collisions until they are turned on.
void EntityPhysic::Reset() {
  SelectRemove();  // the model goes back lit as it came
  NeedFly = Fly::None;
  RemovePhysics();
  TryRemoveJoint();
  ForgetBody();
  EntityBase::Reset();
}

// Physics is not switched off here, since the model is destroyed rather than reused; the cached
// switches keep their values.
void EntityPhysic::Dispose() {
  SelectRemove();
  TryRemoveJoint();
  ForgetBody();
  EntityBase::Dispose();
}

}  // namespace game
