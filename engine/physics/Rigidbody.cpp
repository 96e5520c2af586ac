/*
 * Puts a component face on a Box2D body that may not exist yet. Enabling registers the component
 * with the physics world; disabling, destroying or destructing it unregisters it and drops the
 * body pointer. Some setters push their value straight to a live body, while mass, kinematic state
 * and constraints are flagged dirty and the world is notified. Getters read the live body when
 * there is one and otherwise fall back to stored values or the transform. Motion is planar, so
 * velocities carry no z and spin is about z only.
 */
#include "engine/physics/Rigidbody.h"

#include <box2d/box2d.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"

namespace tt {

namespace {
constexpr float kMinMass = 1e-4f;
}

Rigidbody::~Rigidbody() { Unregister(); }

void Rigidbody::OnEnable() { PhysicsWorld::Get().Register(this); }
void Rigidbody::OnDisable() { Unregister(); }
void Rigidbody::OnDestroy() { Unregister(); }

// Can be called repeatedly: the slot becomes -1 on the first call and later ones return at once.
// The world is contacted only if it exists and the generation still matches, but the local fields
// are reset either way.
void Rigidbody::Unregister() {
  if (slot_ < 0) return;
  if (PhysicsWorld::Exists() && generation_ == ProcessState::Generation()) PhysicsWorld::Get().Unregister(this);
  slot_ = -1;
  body_ = nullptr;
}

// An unregistered component just keeps the flag; the world is told only when a slot is held.
void Rigidbody::Changed() {
  settingsDirty_ = true;
  if (slot_ >= 0 && PhysicsWorld::Exists()) PhysicsWorld::Get().MarkDirty();
}

void Rigidbody::setMass(float m) {
  // The negated test also catches NaN. Mass must stay above zero because impulses are divided by
  // it.
  if (!(m >= kMinMass)) {
    Logger::Warning("Rigidbody mass must be positive; using " + std::to_string(kMinMass));
    m = kMinMass;
  }
  mass_ = m;
  massDirty_ = true;
  Changed();
}

void Rigidbody::setUseGravity(bool on) {
  useGravity_ = on;
  if (body_) body_->SetGravityScale(on ? 1.0f : 0.0f);
  // A sleeping body is not simulated, so it would hang in place after gravity returns unless
  // woken.
  if (on && body_) body_->SetAwake(true);
}

void Rigidbody::setIsKinematic(bool on) {
  if (isKinematic_ == on) return;
  isKinematic_ = on;
  massDirty_ = true;
  Changed();
}

void Rigidbody::setDrag(float d) {
  // Negative damping would add speed, so it is raised to 0.
  drag_ = std::max(0.0f, d);
  if (body_) body_->SetLinearDamping(drag_);
}

void Rigidbody::setAngularDrag(float d) {
  angularDrag_ = std::max(0.0f, d);
  if (body_) body_->SetAngularDamping(angularDrag_);
}

void Rigidbody::setConstraints(RigidbodyConstraints c) {
  constraints_ = c;
  massDirty_ = true;
  Changed();
}

void Rigidbody::setFreezeRotation(bool on) {
  int32_t bits = static_cast<int32_t>(constraints_);
  // Touches only the rotation bits, leaving position constraints as they were.
  bits = on ? bits | static_cast<int32_t>(RigidbodyConstraints::FreezeRotation)
            : bits & ~static_cast<int32_t>(RigidbodyConstraints::FreezeRotation);
  setConstraints(static_cast<RigidbodyConstraints>(bits));
}

void Rigidbody::setCollisionDetectionMode(CollisionDetectionMode m) {
  ccd_ = m;
  if (body_) body_->SetBullet(m == CollisionDetectionMode::Continuous);
}

Vector3 Rigidbody::velocity() const {
  if (!body_) return velocity_;
  b2Vec2 v = body_->GetLinearVelocity();
  return {v.x, v.y, 0};
}

void Rigidbody::setVelocity(Vector3 v) {
  // Stored as well as applied, so the value can be read back while there is no body.
  velocity_ = {v.x, v.y, 0};
  if (body_) body_->SetLinearVelocity({v.x, v.y});
}

Vector3 Rigidbody::angularVelocity() const { return {0, 0, body_ ? body_->GetAngularVelocity() : angularVelocity_}; }

void Rigidbody::setAngularVelocity(Vector3 w) {
  if (freezeRotation()) w.z = 0;  // Box2D would still turn a fixed-rotation body
  angularVelocity_ = w.z;
  if (body_) body_->SetAngularVelocity(w.z);
}

Vector3 Rigidbody::position() const {
  if (!body_) return transform()->position();
  b2Vec2 p = body_->GetPosition();
  // Box2D has no z, so depth comes from the last recorded position.
  return {p.x, p.y, lastPos_.z};
}

Vector3 Rigidbody::worldCenterOfMass() const {
  if (!body_) return transform()->position();
  b2Vec2 p = body_->GetWorldCenter();
  return {p.x, p.y, 0};
}

// Reduces four modes to two: Acceleration becomes Force, Impulse becomes VelocityChange. With mass
// 2, an impulse of 10 adds 5 to the velocity. Kinematic bodies ignore all of them.
void Rigidbody::AddForce(Vector3 f, ForceMode mode) {
  if (isKinematic_) return;
  b2Vec2 v{f.x, f.y};
  switch (mode) {
    case ForceMode::Force:
      // Without a body the force is added up in pendingForce_, so several calls accumulate.
      if (body_) body_->ApplyForceToCenter(v, true);
      else pendingForce_ += Vector2{f.x, f.y};
      break;
    case ForceMode::Acceleration:
      AddForce(f * mass_, ForceMode::Force);
      break;
    case ForceMode::Impulse:
      AddForce(f / mass_, ForceMode::VelocityChange);
      break;
    case ForceMode::VelocityChange:
      setVelocity(velocity() + Vector3{f.x, f.y, 0});
      // Setting a velocity of zero does not wake a Box2D body, so this is done explicitly.
      if (body_) body_->SetAwake(true);
      break;
  }
}

Vector3 Rigidbody::ExplosionVelocityChange(float force, Vector3 centre, float radius, float upwardsModifier,
                                           ForceMode mode, Vector3 bodyPos, float mass) {
  // Lowering the source by upwardsModifier tilts the push upwards; falloff still uses the distance
  // to the real centre.
  Vector2 from{centre.x, centre.y - upwardsModifier};
  Vector2 d{bodyPos.x - from.x, bodyPos.y - from.y};
  float dist = Vector2{bodyPos.x - centre.x, bodyPos.y - centre.y}.Magnitude();
  float falloff = 1.0f;
  // Falloff is linear: radius 10 at distance 4 leaves 0.6, so a force of 50 acts as 30. A radius
  // of 0 or less means full strength at any distance.
  if (radius > 0) {
    if (dist >= radius) return {};
    falloff = 1.0f - dist / radius;
  }
  float len = d.Magnitude();
  // A body right on the source has no direction, so it is pushed straight up.
  Vector2 dir = len > 1e-6f ? d / len : Vector2{0, 1};
  float amount = force * falloff;
  switch (mode) {
    case ForceMode::Force: amount *= Time::fixedDeltaTime() / mass; break;
    case ForceMode::Impulse: amount /= mass; break;
    case ForceMode::Acceleration: amount *= Time::fixedDeltaTime(); break;
    case ForceMode::VelocityChange: break;
  }
  return {dir.x * amount, dir.y * amount, 0};
}

void Rigidbody::AddExplosionForce(float force, Vector3 centre, float radius, float upwardsModifier, ForceMode mode) {
  if (isKinematic_) return;
  Vector3 dv = ExplosionVelocityChange(force, centre, radius, upwardsModifier, mode, worldCenterOfMass(), mass_);
  // Returning here keeps bodies out of range from being woken.
  if (dv.x == 0 && dv.y == 0) return;
  // Turns the velocity change back into a force: mass 2, change 0.1 and a step of 0.02 give 10.
  if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
    AddForce(dv * (mass_ / Time::fixedDeltaTime()), ForceMode::Force);  // a force for exactly one step
  else
    AddForce(dv, ForceMode::VelocityChange);
}

// Reports false when there is no body.
bool Rigidbody::IsSleeping() const { return body_ && !body_->IsAwake(); }
void Rigidbody::WakeUp() {
  if (body_) body_->SetAwake(true);
}
void Rigidbody::Sleep() {
  if (body_) body_->SetAwake(false);
  // Put to sleep between steps: drawn exactly where it is from now on.
  if (stepped_) {
    if (Transform* t = transform()) t->clearSteppedPose();
    stepped_ = false;
  }
}

}  // namespace tt
