#pragma once
// The physics layer over Box2D 2.4. The board is a vertical plane: every body that
// simulates does so at z = 0, so one 2-D world serves every physical behaviour; z is
// carried in transforms for drawing and for flights that move with physics off.
//
// Each fixed step (Phase::Physics, 20 ms of scaled time) the world
//   1. syncs transforms into bodies: any transform moved by code (or under a moved
//      ancestor) since the world last wrote or read it teleports its body or static
//      collider; scale changes rebuild shapes;
//   2. steps Box2D by 0.02 s;
//   3. writes simulated poses back to the transforms.
// Collision begins are buffered during the step and delivered in Phase::Contacts to
// every ICollisionListener on both objects; nothing touches the world inside Box2D.
//
// Settings (tt::Settings keys, defaults here):
//   "physics.gravity"            -20  m/s^2 along y. The board is 12 m tall and balls
//                                     0.6-1.6 m wide; at 1 g they drift down like
//                                     balloons, at 2 g a dropped ball reads as brisk.
//   "physics.velocityIterations"  10  Box2D's 8 leaves a heap of 80 balls slightly
//                                     springy; 10 settles it in well under a second.
//   "physics.positionIterations"   4  one more than Box2D's 3: deep heaps stop
//                                     sinking into each other without visible creep.
//   "physics.allowSleep"        true  resting heaps cost almost nothing and show no
//                                     jitter.
//   "physics.defaultFriction"    0.4  balls roll into gaps instead of sticking.
//   "physics.defaultBounciness" 0.05  a small bounce on impact, none when resting.
//   "physics.bounceThreshold"    1.0  m/s; slower impacts never bounce (no chatter).
//   "physics.queriesHitTriggers" true
// Continuous collision: Box2D always sweeps moving bodies against static colliders
// (the walls at x = +-4.4 and the floor at y = -6.5), so no ball tunnels through
// them at any speed; CollisionDetectionMode::Continuous also sweeps against other
// moving bodies.
// Units: metres, kilograms, seconds.
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ProcessState.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"

class b2World;
class b2Body;
class b2Fixture;
class b2Contact;

namespace tt {

struct PhysicsSettings {
  float gravity = -20.0f;
  int velocityIterations = 10;
  int positionIterations = 4;
  bool allowSleep = true;
  float defaultFriction = 0.4f;
  float defaultBounciness = 0.05f;
  float bounceThreshold = 1.0f;
  bool queriesHitTriggers = true;
  // Defaults above, overridden by the "physics.*" keys of tt::Settings.
  static PhysicsSettings FromSettings();
};

class PhysicsWorld : public Singleton<PhysicsWorld> {
 public:
  static PhysicsWorld& Get() { return Instance(); }
  ~PhysicsWorld();

  // One fixed step: sync transforms, step Box2D by dt, write poses back. The main
  // loop calls it from Phase::Physics with Time::fixedDeltaTime().
  void Step(float dt);
  // Hands the collision begins buffered by the last steps to their listeners.
  void DeliverContacts();
  // Pushes transforms moved by code into the bodies now. Queries call it first, so
  // they always see the scene as it stands.
  void SyncTransforms();

  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  Vector3 gravity() const;
  void setGravity(Vector3 g);
  const PhysicsSettings& settings() const { return settings_; }
  bool queriesHitTriggers() const { return settings_.queriesHitTriggers; }
  void setQueriesHitTriggers(bool on) { settings_.queriesHitTriggers = on; }

  // Counters for run reports.
  int bodyCount() const;  // Box2D bodies: rigid bodies, static colliders, the world anchor
  int rigidbodyCount() const { return static_cast<int>(bodies_.size()); }
  // A hash of every rigid body's pose (the bits of its local position and
  // rotation), whatever their order: two runs that play alike agree on it frame
  // by frame.
  uint64_t PoseHash() const;
  int colliderCount() const { return static_cast<int>(colliders_.size()); }
  int64_t stepCount() const { return steps_; }
  int64_t contactsDelivered() const { return contactsDelivered_; }
  int64_t queryCount() const { return queries_; }

  // Queries (see Physics below for the meaning).
  int OverlapSphere(Vector3 centre, float radius, std::vector<Collider*>& results, uint32_t mask,
                    QueryTriggerInteraction triggers);
  int Cast(const physics_detail::Shape& shape, Vector2 origin, float angle, Vector3 direction, float maxDistance,
           uint32_t mask, QueryTriggerInteraction triggers, bool firstOnly, std::vector<RaycastHit>* all,
           RaycastHit* first);
  int Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t mask, QueryTriggerInteraction triggers,
              std::vector<RaycastHit>* all, RaycastHit* first);

  b2World& box2d() { return *world_; }

  // Room for this many bodies and colliders (and joints for a quarter of the
  // bodies), so registering them in play allocates nothing.
  void Reserve(size_t bodies, size_t colliders);

 private:
  // Swap-removes `item` from its slot in `list` (bodies, colliders, joints).
  template <class T>
  static void Unslot(std::vector<T*>& list, T* item);
  // True when `item` holds its slot in `list`; false when it is not registered.
  template <class T>
  static bool Slotted(const std::vector<T*>& list, const T* item);
  friend class Singleton<PhysicsWorld>;
  friend class Collider;
  friend class Rigidbody;
  friend class CharacterJoint;
  struct Impl;
  struct Contact;
  PhysicsWorld();

  void Register(Rigidbody* rb);
  void Unregister(Rigidbody* rb);
  void Register(Collider* c);
  void Unregister(Collider* c);
  void Register(CharacterJoint* j);
  void Unregister(CharacterJoint* j);
  void MarkDirty() { dirty_ = true; }

  void SyncBody(Rigidbody* rb);
  void CreateBody(Rigidbody* rb);
  void ApplyBodySettings(Rigidbody* rb);
  void ApplyMass(Rigidbody* rb);
  void SyncCollider(Collider* c);
  void DetachFixtures(Collider* c);
  void SyncJoint(CharacterJoint* j);
  void DestroyJoint(CharacterJoint* j);
  void WriteBack();
  void RefreshLayers();
  void WakeAround(b2Body* body);
  void MarkSubtreeColliders(Transform* root);
  bool Accept(const Collider* c, uint32_t mask, bool hitTriggers) const;
  bool HitTriggers(QueryTriggerInteraction q) const;
  void RecordBegin(b2Contact* contact);
  void Deliver(const Contact& e, Collider* self, Collider* other, bool selfIsA);

  PhysicsSettings settings_;
  std::unique_ptr<b2World> world_;
  std::unique_ptr<Impl> impl_;
  b2Body* anchorBody_ = nullptr;  // the world end of joints without a connected body
  std::vector<Rigidbody*> bodies_;
  std::vector<Collider*> colliders_;
  std::vector<CharacterJoint*> joints_;
  std::vector<Contact> contacts_;
  std::vector<physics_detail::Shape> scratchShapes_;
  std::vector<b2Fixture*> scratchFixtures_;
  std::vector<Collider*> scratchColliders_;
  uint32_t collides_[32];
  uint64_t syncedVersion_ = ~0ull;
  uint64_t layersVersion_ = ~0ull;  // GameObject::LayerVersion() the filters follow
  size_t positionFrozen_ = 0;       // bodies with a frozen x or y, counted at each full sync
  bool dirty_ = true;
  int hookPhysics_ = 0;
  int hookContacts_ = 0;
  int64_t steps_ = 0;
  int64_t contactsDelivered_ = 0;
  int64_t queries_ = 0;
};

// The static front the game calls. Results go into the caller's vectors (cleared
// first; their capacity is reused, so warm queries allocate nothing). Layer masks
// select the layers (bit 1 << layer) a query sees; triggers are seen unless the
// query ignores them (UseGlobal follows queriesHitTriggers). Casts are swept in the
// board plane; z of every argument is ignored and results have z = 0.
class Physics {
 public:
  static constexpr uint32_t AllLayers = 0xFFFFFFFFu;
  static constexpr uint32_t DefaultRaycastLayers = ~(1u << 2);  // all but "Ignore Raycast"
  static constexpr float Infinity = std::numeric_limits<float>::infinity();
  // Casts longer than this are cut to it: the map is 50 m across.
  static constexpr float kMaxCastDistance = 1000.0f;

  // Every collider whose shape meets the sphere (touching counts).
  static int OverlapSphere(Vector3 centre, float radius, std::vector<Collider*>& results,
                           uint32_t layerMask = AllLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // First hit of a sphere swept from `origin` along `direction`. A collider the
  // sphere already overlaps at the start is hit at distance 0, its point the
  // collider's point nearest the origin and its normal against the direction.
  static bool SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                         uint32_t layerMask = AllLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Every collider the sweep meets, one hit each, nearest first.
  static int SphereCastAll(Vector3 origin, float radius, Vector3 direction, std::vector<RaycastHit>& results,
                           float maxDistance = Infinity, uint32_t layerMask = AllLayers,
                           QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static bool BoxCast(Vector3 centre, Vector3 halfExtents, Vector3 direction, RaycastHit& hit,
                      Quaternion orientation = Quaternion::identity(), float maxDistance = Infinity,
                      uint32_t layerMask = AllLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static int BoxCastAll(Vector3 centre, Vector3 halfExtents, Vector3 direction, std::vector<RaycastHit>& results,
                        Quaternion orientation = Quaternion::identity(), float maxDistance = Infinity,
                        uint32_t layerMask = AllLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  // Rays do not see a collider they start inside.
  static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = Infinity,
                      uint32_t layerMask = AllLayers, QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);
  static int RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& results,
                        float maxDistance = Infinity, uint32_t layerMask = AllLayers,
                        QueryTriggerInteraction q = QueryTriggerInteraction::UseGlobal);

  static Vector3 gravity() { return PhysicsWorld::Get().gravity(); }
  static void setGravity(Vector3 g) { PhysicsWorld::Get().setGravity(g); }
  static void IgnoreLayerCollision(int a, int b, bool ignore = true) { PhysicsWorld::Get().IgnoreLayerCollision(a, b, ignore); }
  static bool GetIgnoreLayerCollision(int a, int b) { return PhysicsWorld::Get().GetIgnoreLayerCollision(a, b); }
  static void SyncTransforms() { PhysicsWorld::Get().SyncTransforms(); }
};

// Registers the physics component types with tt::ComponentRegistry ("Rigidbody",
// "SphereCollider", "BoxCollider", "CapsuleCollider", "MeshCollider",
// "CharacterJoint"). Safe to call more than once.
void LinkPhysicsComponents();

}  // namespace tt
