/*
 * Keeps a joint's settings and its registration with the physics world. Enabling registers it,
 * while disabling, destroying and the destructor all lead to Unregister. The setters here store a
 * value and flag the change through Changed.
 */
#include "engine/physics/CharacterJoint.h"

#include "engine/physics/Physics.h"

namespace tt {

CharacterJoint::~CharacterJoint() { Unregister(); }

void CharacterJoint::OnEnable() { PhysicsWorld::Get().Register(this); }
void CharacterJoint::OnDisable() { Unregister(); }
void CharacterJoint::OnDestroy() { Unregister(); }

void CharacterJoint::Unregister() {
  if (slot_ < 0) return;
  // With a slot from another generation the world is not told; only the fields here are reset.
  if (PhysicsWorld::Exists() && generation_ == ProcessState::Generation()) PhysicsWorld::Get().Unregister(this);
  slot_ = -1;
  joint_ = nullptr;
}

void CharacterJoint::Changed() {
  dirty_ = true;
  if (slot_ >= 0 && PhysicsWorld::Exists()) PhysicsWorld::Get().MarkDirty();
}

void CharacterJoint::setConnectedBody(Rigidbody* rb) {
  connected_ = rb;
  // Remembers that a body was given, so a reference that later goes null differs from one set to
  // null.
  hadConnected_ = rb != nullptr;
  Changed();
}
void CharacterJoint::setAnchor(Vector3 a) {
  anchor_ = a;
  Changed();
}
void CharacterJoint::setConnectedAnchor(Vector3 a) {
  connectedAnchor_ = a;
  Changed();
}
void CharacterJoint::setAutoConfigureConnectedAnchor(bool on) {
  autoConnectedAnchor_ = on;
  Changed();
}
void CharacterJoint::setAngularLimits(float lo, float hi) {
  // The order of the arguments does not matter: (30, -10) is stored as -10 to 30.
  low_ = std::min(lo, hi);
  high_ = std::max(lo, hi);
  Changed();
}
void CharacterJoint::setEnableLimits(bool on) {
  limits_ = on;
  Changed();
}
void CharacterJoint::setEnableCollision(bool on) {
  collide_ = on;
  Changed();
}

}  // namespace tt
