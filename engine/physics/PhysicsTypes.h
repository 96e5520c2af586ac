#pragma once
// Value types shared by the physics components and queries.
#include <array>
#include <cstdint>
#include <span>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"

namespace tt {

class Collider;
class GameObject;
class Rigidbody;

enum class ForceMode : int32_t {
  Force = 0,           // newtons, integrated over the next fixed step
  Impulse = 1,         // newton-seconds, applied now
  VelocityChange = 2,  // metres per second, applied now, mass ignored
  Acceleration = 5,    // metres per second squared over the next step, mass ignored
};

// Bit values as the scene templates write them. The board is a plane: rotation
// about x and y never happens, and z never moves under simulation.
enum class RigidbodyConstraints : int32_t {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr bool HasAny(RigidbodyConstraints set, RigidbodyConstraints bits) {
  return (static_cast<int32_t>(set) & static_cast<int32_t>(bits)) != 0;
}

enum class CollisionDetectionMode : int32_t {
  Discrete = 0,    // swept only against static colliders (walls, floor)
  Continuous = 1,  // swept against moving bodies too (Box2D "bullet")
};

enum class QueryTriggerInteraction : int32_t { UseGlobal = 0, Ignore = 1, Collide = 2 };

struct RaycastHit {
  Collider* collider = nullptr;
  float distance = 0;  // along the cast direction; 0 when the shape overlapped at the start
  Vector3 point;       // world, z = 0
  Vector3 normal;      // surface normal of the hit collider, pointing against the cast
  Rigidbody* rigidbody() const;
  GameObject* gameObject() const;
};

struct ContactPoint {
  Vector3 point;   // world, z = 0
  Vector3 normal;  // pointing from the other collider towards this one
  float separation = 0;
};

// One collision begin, as seen from the object that receives it.
struct Collision {
  Collider* collider = nullptr;  // the other collider
  Collider* thisCollider = nullptr;
  GameObject* gameObject = nullptr;  // the other collider's object
  Rigidbody* rigidbody = nullptr;    // the other collider's body, null when static
  Vector3 relativeVelocity;          // other body's velocity minus ours, before the impact
  std::array<ContactPoint, 2> contactBuffer{};
  int contactCount = 0;

  std::span<const ContactPoint> contacts() const { return {contactBuffer.data(), static_cast<size_t>(contactCount)}; }
  const ContactPoint& GetContact(int i) const { return contactBuffer[static_cast<size_t>(i)]; }
};

// Components that want collision begins implement this; the physics layer finds
// them with dynamic_cast on both objects of a contact (and on the Rigidbody's object
// for colliders on child objects). Calls come after the step, in Phase::Contacts.
struct ICollisionListener {
  virtual ~ICollisionListener() = default;
  virtual void OnCollisionEnter(const Collision& collision) {}
  virtual void OnTriggerEnter(Collider* other) {}
};

}  // namespace tt
