#pragma once
// A simulated body on the object that carries it. The board is a vertical plane:
// bodies simulate at z = 0 (the transform's z is kept for drawing) and turn about z
// only. Until the first physics sync creates the Box2D body, settings and velocity
// are cached and applied then.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Scene.h"

class b2Body;

namespace tt {

class Collider;
class CharacterJoint;
class PhysicsWorld;

class Rigidbody : public Component {
 public:
  Rigidbody() { colliders_.reserve(2); }  // taking its colliders allocates nothing
  ~Rigidbody() override;

  // Mass in kilograms, independent of collider size; inertia follows the colliders
  // (a SphereCollider spreads it like a solid sphere).
  float mass() const { return mass_; }
  void setMass(float m);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  bool isKinematic() const { return isKinematic_; }
  void setIsKinematic(bool on);
  float drag() const { return drag_; }
  void setDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);
  RigidbodyConstraints constraints() const { return constraints_; }
  void setConstraints(RigidbodyConstraints c);
  bool freezeRotation() const { return HasAny(constraints_, RigidbodyConstraints::FreezeRotationZ); }
  void setFreezeRotation(bool on);
  CollisionDetectionMode collisionDetectionMode() const { return ccd_; }
  void setCollisionDetectionMode(CollisionDetectionMode m);

  Vector3 velocity() const;
  void setVelocity(Vector3 v);
  // Radians per second; only z turns in the board plane.
  Vector3 angularVelocity() const;
  void setAngularVelocity(Vector3 w);
  // The simulated pose (the transform's pose before the body exists).
  Vector3 position() const;
  Vector3 worldCenterOfMass() const;

  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  // Pushes along (body - centre), scaled by 1 - d / radius: nothing at or beyond the
  // radius (a radius of 0 or less reaches everywhere with the full force). d = 0
  // pushes straight up. In Force mode the push acts as a force for the next fixed
  // step, i.e. an impulse of force x 0.02 s. `upwardsModifier` lowers the apparent
  // centre, lifting what it throws.
  void AddExplosionForce(float force, Vector3 explosionPosition, float radius, float upwardsModifier = 0,
                         ForceMode mode = ForceMode::Force);
  // The change of velocity an explosion gives a body of `mass` at `bodyPos` (used by
  // AddExplosionForce; exposed for the falloff table in tests).
  static Vector3 ExplosionVelocityChange(float force, Vector3 centre, float radius, float upwardsModifier, ForceMode mode,
                                         Vector3 bodyPos, float mass);

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend class Collider;
  friend class CharacterJoint;
  void Unregister();
  void Changed();

  float mass_ = 1;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
  CollisionDetectionMode ccd_ = CollisionDetectionMode::Discrete;
  Vector3 velocity_{};
  float angularVelocity_ = 0;
  Vector2 pendingForce_{};  // Force-mode pushes before the body exists

  // Physics-world state, kept by PhysicsWorld.
  int slot_ = -1;
  int generation_ = -1;
  b2Body* body_ = nullptr;
  std::vector<Collider*> colliders_;
  uint64_t chainSignature_ = 0;
  Vector3 lastPos_{};       // world pose last read from or written to the transform
  Quaternion lastRot_{};
  Vector3 lastScale_{1, 1, 1};
  Quaternion rotBase_{};    // transform rotation when the body angle was angleBase_
  float angleBase_ = 0;
  Vector2 lastBodyPos_{};   // Box2D pose last written back
  float lastBodyAngle_ = 0;
  Vector2 frozenPos_{};
  bool stepped_ = false;    // the transform holds a stepped pose history for drawing
  bool settingsDirty_ = true;
  bool massDirty_ = true;
};

}  // namespace tt
