/*
 * Keeps a Box2D world and the scene's transforms in agreement, in both directions. Registering a
 * component only gives it a slot and raises dirty flags; SyncTransforms later creates or updates
 * the Box2D objects, in the order bodies, colliders, mass, joints, because each stage reads what
 * the one before it built. Changes are found by comparing transform version counters and chain
 * signatures, and WriteBack refreshes those records after writing simulated poses so that they are
 * not taken for moves by code. Box2D's callbacks arrive through Impl; collision begins are copied
 * into contacts_ during the step and handed to listeners later, when the world is no longer
 * locked.
 */
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "engine/app/Engine.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/physics/Physics.h"

namespace tt {

using physics_detail::Shape;

namespace {
// Used for metres, for scale factors and, in SyncCollider, for radians.
constexpr float kPoseTolerance = 1e-4f;
constexpr size_t kContactReserve = 512;

// Gives the turn about z in radians. For a quarter turn z and w are both 0.7071, so atan2 gives
// pi/4 and the result is pi/2. The same rotation with all signs flipped gives a value 2 pi away,
// so angles from here may differ by a full turn.
float Twist(Quaternion q) { return 2.0f * std::atan2(q.z, q.w); }
Quaternion AboutZ(float radians) { return {0, 0, std::sin(radians * 0.5f), std::cos(radians * 0.5f)}; }

bool NearPos(Vector3 a, Vector3 b) {
  return std::fabs(a.x - b.x) <= kPoseTolerance && std::fabs(a.y - b.y) <= kPoseTolerance &&
         std::fabs(a.z - b.z) <= kPoseTolerance;
}
// The absolute value is needed because q and -q are the same rotation. The dot product is the
// cosine of half the angle between them, so this threshold allows a difference of about a
// thousandth of a radian.
bool NearRot(Quaternion a, Quaternion b) {
  return std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w) >= 1.0f - 1e-7f;
}

// A hash of the transforms from `t` up to (not including) `stop` and their
// versions: it changes whenever any of them moves, scales or is reparented.
uint64_t ChainSignature(const Transform* t, const Transform* stop) {
  // When t is already stop the loop does not run and the result is this constant. A collider on
  // its body's own object thus has a signature that does not change when the body moves.
  uint64_t h = 1469598103934665603ull;
  for (; t && t != stop; t = t->parent()) {
    h ^= reinterpret_cast<uintptr_t>(t);
    h *= 1099511628211ull;
    h ^= t->version();
    h *= 1099511628211ull;
  }
  return h;
}

Collider* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

// The result points into the caller's circle or poly, so it is valid only until that object is
// reused or goes out of scope. A polygon may have at most 8 vertices, the size of the local array.
void ToB2(const Shape& s, b2CircleShape& circle, b2PolygonShape& poly, const b2Shape*& out) {
  if (s.kind == Shape::Circle) {
    circle.m_p = {s.center.x, s.center.y};
    circle.m_radius = s.radius;
    out = &circle;
  } else {
    b2Vec2 v[8];
    for (int i = 0; i < s.count; ++i) v[i] = {s.verts[i].x, s.verts[i].y};
    poly.Set(v, s.count);
    out = &poly;
  }
}

// Area, centroid and inertia per unit mass about the centroid of one piece.
void PieceMass(const Shape& s, float& area, Vector2& centroid, float& inertiaPerMass) {
  // A solid sphere has inertia 0.4 r² per unit mass and a flat disc 0.5 r². With radius 0.5 that
  // is 0.1 against 0.125, over the same area of about 0.785.
  if (s.kind == Shape::Circle) {
    area = Mathf::PI * s.radius * s.radius;
    centroid = s.center;
    inertiaPerMass = (s.solidSphere ? 0.4f : 0.5f) * s.radius * s.radius;
    return;
  }
  b2PolygonShape poly;
  b2Vec2 v[8];
  for (int i = 0; i < s.count; ++i) v[i] = {s.verts[i].x, s.verts[i].y};
  poly.Set(v, s.count);
  b2MassData md;
  // With density 1 the computed mass equals the area.
  poly.ComputeMass(&md, 1.0f);
  area = md.mass;
  centroid = {md.center.x, md.center.y};
  // Box2D gives the inertia about the shape's origin, so the parallel-axis term is taken off to
  // move it to the centroid. A unit square centred at (2, 0) has 1/6 + 4 about the origin and 1/6
  // after this.
  inertiaPerMass = md.mass > 0 ? (md.I - md.mass * b2Dot(md.center, md.center)) / md.mass : 0;
}
}  // namespace

// A collision begin caught inside the step, delivered after it.
struct PhysicsWorld::Contact {
  // Held as Ref because a listener may destroy either collider between the step and its delivery;
  // get() is asked again before each use.
  Ref<Collider> a, b;
  bool trigger = false;
  int count = 0;
  Vector2 points[2];
  float separations[2] = {0, 0};
  Vector2 normal;  // from a towards b
  Vector2 velA, velB;
};

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter, b2DestructionListener {
  PhysicsWorld* owner = nullptr;

  void BeginContact(b2Contact* contact) override { owner->RecordBegin(contact); }

  // Row a, bit b of the layer matrix decides, which replaces Box2D's own category and mask filter.
  // It reads the layer stored in the collider, so a changed layer takes effect once RefreshLayers
  // or a rebuild has copied it. Masking with 31 keeps the row index and the shift in range.
  bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
    const Collider* a = ColliderOf(fa);
    const Collider* b = ColliderOf(fb);
    if (!a || !b) return false;
    return (owner->collides_[a->layer_ & 31] >> (b->layer_ & 31)) & 1u;
  }

  // Box2D calls this when it removes a joint along with one of its bodies, not when DestroyJoint
  // is called on it. Clearing the pointer prevents a second destroy of the same joint, and the
  // flags let SyncJoint build a new one if both ends come back.
  void SayGoodbye(b2Joint* joint) override {
    auto* j = reinterpret_cast<CharacterJoint*>(joint->GetUserData().pointer);
    if (j && j->joint_ == joint) {
      j->joint_ = nullptr;
      j->dirty_ = true;
      owner->dirty_ = true;
    }
  }
  void SayGoodbye(b2Fixture*) override {}
};

PhysicsSettings PhysicsSettings::FromSettings() {
  PhysicsSettings s;
  s.gravity = static_cast<float>(Settings::GetDouble("physics.gravity", s.gravity));
  s.velocityIterations = static_cast<int>(Settings::GetInt("physics.velocityIterations", s.velocityIterations));
  s.positionIterations = static_cast<int>(Settings::GetInt("physics.positionIterations", s.positionIterations));
  s.allowSleep = Settings::GetBool("physics.allowSleep", s.allowSleep);
  s.defaultFriction = static_cast<float>(Settings::GetDouble("physics.defaultFriction", s.defaultFriction));
  s.defaultBounciness = static_cast<float>(Settings::GetDouble("physics.defaultBounciness", s.defaultBounciness));
  s.bounceThreshold = static_cast<float>(Settings::GetDouble("physics.bounceThreshold", s.bounceThreshold));
  s.queriesHitTriggers = Settings::GetBool("physics.queriesHitTriggers", s.queriesHitTriggers);
  // Whatever the settings say, each iteration count ends up between 1 and 100: 0 becomes 1 and 500
  // becomes 100.
  s.velocityIterations = std::clamp(s.velocityIterations, 1, 100);
  s.positionIterations = std::clamp(s.positionIterations, 1, 100);
  return s;
}

// Every Unregister asks this first, which makes unregistering twice harmless and protects Unslot
// from a bad index.
template <class T>
bool PhysicsWorld::Slotted(const std::vector<T*>& list, const T* item) {
  if (item->slot_ < 0) return false;  // not registered (or already gone): nothing to do
  const bool ours = item->slot_ < static_cast<int>(list.size()) && list[item->slot_] == item;
  TT_ASSERT_MSG(ours, "a physics slot that names another entry");
  return ours;
}

// Takes constant time but does not keep the order: removing A from [A, B, C] leaves [C, B], with
// C's slot now 0. The item's own slot is cleared last because, when it is the last entry, the
// second line has just written to it.
template <class T>
void PhysicsWorld::Unslot(std::vector<T*>& list, T* item) {
  list[item->slot_] = list.back();
  list[item->slot_]->slot_ = item->slot_;
  list.pop_back();
  item->slot_ = -1;
}

PhysicsWorld::PhysicsWorld() : settings_(PhysicsSettings::FromSettings()), impl_(std::make_unique<Impl>()) {
  // The callbacks reach the world through this pointer, so it is set before impl_ is handed to
  // Box2D, which keeps bare pointers to its listeners.
  impl_->owner = this;
  world_ = std::make_unique<b2World>(b2Vec2{0, settings_.gravity});
  world_->SetAllowSleeping(settings_.allowSleep);
  world_->SetContinuousPhysics(true);
  world_->SetContactListener(impl_.get());
  world_->SetContactFilter(impl_.get());
  world_->SetDestructionListener(impl_.get());
  // A default body definition is a static body at the origin, so local and world coordinates agree
  // on the anchor.
  b2BodyDef anchor;
  anchorBody_ = world_->CreateBody(&anchor);
  std::fill(std::begin(collides_), std::end(collides_), 0xFFFFFFFFu);
  contacts_.reserve(kContactReserve);
  scratchShapes_.reserve(16);
  scratchFixtures_.reserve(256);
  scratchColliders_.reserve(64);
  hookPhysics_ = Engine::Get().AddHook(Phase::Physics, "physics", [this] { Step(Time::fixedDeltaTime()); });
  hookContacts_ = Engine::Get().AddHook(Phase::Contacts, "contacts", [this] { DeliverContacts(); });
}

PhysicsWorld::~PhysicsWorld() {
  // Components outlive the world during a process reset; leave them inert.
  for (Rigidbody* rb : bodies_) {
    if (rb->stepped_)
      if (Transform* t = rb->transform()) t->clearSteppedPose();
    rb->stepped_ = false;
    rb->slot_ = -1;
    rb->body_ = nullptr;
    rb->colliders_.clear();
  }
  // The pointers are only dropped here, since the fixtures, static bodies and joints are freed
  // with world_ below. A slot of -1 makes a later Unregister stop in Slotted.
  for (Collider* c : colliders_) {
    c->slot_ = -1;
    c->owner_ = nullptr;
    c->staticBody_ = nullptr;
    c->fixtures_.clear();
  }
  for (CharacterJoint* j : joints_) {
    j->slot_ = -1;
    j->joint_ = nullptr;
  }
  Engine::Get().RemoveHook(hookPhysics_);
  Engine::Get().RemoveHook(hookContacts_);
  world_->SetDestructionListener(nullptr);
  world_->SetContactListener(nullptr);
  // Members are destroyed in reverse order of declaration, which would free impl_ before world_.
  // Resetting the world here lets it go while the contact filter it points to still exists.
  world_.reset();
}

int PhysicsWorld::bodyCount() const { return world_->GetBodyCount(); }

Vector3 PhysicsWorld::gravity() const {
  b2Vec2 g = world_->GetGravity();
  return {g.x, g.y, 0};
}

void PhysicsWorld::setGravity(Vector3 g) {
  world_->SetGravity({g.x, g.y});
  // A sleeping body is not integrated, so without waking it a resting body would ignore the new
  // gravity.
  for (b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) b->SetAwake(true);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Logger::Warning("IgnoreLayerCollision: layer out of range");
    return;
  }
  // Both halves of the matrix are written so that the answer does not depend on which fixture
  // Box2D names first. Ignoring layers 3 and 5 clears bit 5 of row 3 and bit 3 of row 5.
  auto set = [&](int x, int y) {
    if (ignore)
      collides_[x] &= ~(1u << y);
    else
      collides_[x] |= 1u << y;
  };
  set(a, b);
  set(b, a);
  // Pairs that already have a contact would keep colliding under the old rule; Refilter makes
  // Box2D ask ShouldCollide about them again.
  for (Collider* c : colliders_)
    for (b2Fixture* f : c->fixtures_) f->Refilter();
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return !((collides_[a] >> b) & 1u);
}

uint64_t PhysicsWorld::PoseHash() const {
  uint64_t sum = 0;
  for (const Rigidbody* rb : bodies_) {
    const Transform* t = rb->transform();
    const Vector3 p = t->localPosition();
    const Quaternion q = t->localRotation();
    const float parts[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
    uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a over the bits, then summed: order does not count
    for (float f : parts) {
      uint32_t bits = 0;
      std::memcpy(&bits, &f, sizeof bits);
      // The bytes are taken by shifting, lowest first, so the machine's byte order has no effect.
      // Since raw bits are hashed, 0.0 and -0.0 count as different poses.
      for (int b = 0; b < 4; ++b) h = (h ^ ((bits >> (8 * b)) & 0xFF)) * 0x100000001b3ull;
    }
    // The sum wraps modulo 2^64 and is needed because Unslot reorders bodies_.
    sum += h;
  }
  return sum;
}

// ---------------------------------------------------------------- registration

void PhysicsWorld::Reserve(size_t bodies, size_t colliders) {
  bodies_.reserve(bodies);
  colliders_.reserve(colliders);
  joints_.reserve(bodies / 4);
}

// No Box2D body is made here; SyncBody creates it at the next sync. The colliders below must look
// for their owner again, because until now they were static or belonged to a body higher up.
void PhysicsWorld::Register(Rigidbody* rb) {
  if (rb->slot_ >= 0) return;
  rb->slot_ = static_cast<int>(bodies_.size());
  rb->generation_ = ProcessState::Generation();
  bodies_.push_back(rb);
  rb->settingsDirty_ = rb->massDirty_ = true;
  dirty_ = true;
  MarkSubtreeColliders(rb->transform());
}

void PhysicsWorld::Unregister(Rigidbody* rb) {
  if (!Slotted(bodies_, rb)) return;
  if (rb->body_) {
    // Keep what the body was doing, so a re-enabled body carries on.
    rb->velocity_ = rb->velocity();
    // Must be read before DestroyBody; CreateBody starts the next body with these saved
    // velocities.
    rb->angularVelocity_ = rb->body_->GetAngularVelocity();
  }
  // The fixture lists are emptied before the body is destroyed, so no collider is left with
  // pointers to freed fixtures. With ownerDirty_ set, the next sync attaches each collider to
  // another body above it or makes it static.
  for (Collider* c : rb->colliders_) {
    c->fixtures_.clear();  // they go with the body
    c->built_.clear();
    c->owner_ = nullptr;
    c->ownerDirty_ = c->dirty_ = true;
  }
  rb->colliders_.clear();
  if (rb->stepped_) {
    if (Transform* t = rb->transform()) t->clearSteppedPose();
    rb->stepped_ = false;
  }
  if (rb->body_) world_->DestroyBody(rb->body_);
  rb->body_ = nullptr;
  Unslot(bodies_, rb);
  dirty_ = true;
}

void PhysicsWorld::Register(Collider* c) {
  if (c->slot_ >= 0) return;
  c->slot_ = static_cast<int>(colliders_.size());
  c->generation_ = ProcessState::Generation();
  colliders_.push_back(c);
  c->dirty_ = c->ownerDirty_ = true;
  dirty_ = true;
}

void PhysicsWorld::Unregister(Collider* c) {
  if (!Slotted(colliders_, c)) return;
  // Detaching reads each fixture's body, so it has to come before the static body is destroyed
  // below.
  DetachFixtures(c);
  if (c->owner_) {
    std::erase(c->owner_->colliders_, c);
    // The body's mass must now be spread over the pieces that remain.
    c->owner_->massDirty_ = true;
    c->owner_ = nullptr;
  }
  if (c->staticBody_) world_->DestroyBody(c->staticBody_);
  c->staticBody_ = nullptr;
  Unslot(colliders_, c);
  dirty_ = true;
}

void PhysicsWorld::Register(CharacterJoint* j) {
  if (j->slot_ >= 0) return;
  j->slot_ = static_cast<int>(joints_.size());
  j->generation_ = ProcessState::Generation();
  joints_.push_back(j);
  j->dirty_ = true;
  dirty_ = true;
}

void PhysicsWorld::Unregister(CharacterJoint* j) {
  if (!Slotted(joints_, j)) return;
  // The joint leaves Box2D at once and no body or collider is built from it, so no full sync is
  // requested.
  DestroyJoint(j);
  Unslot(joints_, j);
}

void PhysicsWorld::MarkSubtreeColliders(Transform* root) {
  if (!root) return;
  scratchColliders_.clear();
  root->gameObject()->GetComponentsInChildren<Collider>(scratchColliders_);
  for (Collider* c : scratchColliders_) c->ownerDirty_ = c->dirty_ = true;
  scratchColliders_.clear();
}

// ---------------------------------------------------------------- sync

void PhysicsWorld::SyncTransforms() {
  // The quick way out for an unchanged scene. Layers have a version counter of their own, so they
  // are still checked here.
  if (!dirty_ && Transform::GlobalVersion() == syncedVersion_) {
    if (GameObject::LayerVersion() != layersVersion_) RefreshLayers();
    return;
  }
  // Cleared before the work, so that a flag raised while syncing survives until the next call.
  dirty_ = false;
  // Bodies come first because SyncCollider attaches fixtures to the owner's body. Mass waits for
  // the colliders, whose built shapes it measures, and joints need both of their bodies in place.
  for (size_t i = 0; i < bodies_.size(); ++i) SyncBody(bodies_[i]);
  for (size_t i = 0; i < colliders_.size(); ++i) SyncCollider(colliders_[i]);
  positionFrozen_ = 0;
  for (size_t i = 0; i < bodies_.size(); ++i) {
    Rigidbody* rb = bodies_[i];
    if (rb->settingsDirty_) ApplyBodySettings(rb);
    if (rb->massDirty_) ApplyMass(rb);
    // Adds 1 for each body with a frozen x or y; Step and WriteBack skip the freezing work while
    // the total is 0.
    positionFrozen_ += HasAny(rb->constraints_, RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionY);
  }
  for (size_t i = 0; i < joints_.size(); ++i) SyncJoint(joints_[i]);
  RefreshLayers();
  syncedVersion_ = Transform::GlobalVersion();
}

void PhysicsWorld::CreateBody(Rigidbody* rb) {
  Transform* t = rb->transform();
  Vector3 p = t->position();
  Quaternion q = t->rotation();
  b2BodyDef def;
  def.type = rb->isKinematic_ ? b2_kinematicBody : b2_dynamicBody;
  def.position = {p.x, p.y};
  def.angle = Twist(q);
  def.linearVelocity = {rb->velocity_.x, rb->velocity_.y};
  def.angularVelocity = rb->freezeRotation() ? 0.0f : rb->angularVelocity_;
  def.bullet = rb->ccd_ == CollisionDetectionMode::Continuous;
  def.fixedRotation = rb->freezeRotation();
  def.gravityScale = rb->useGravity_ ? 1.0f : 0.0f;
  def.linearDamping = rb->drag_;
  def.angularDamping = rb->angularDrag_;
  def.userData.pointer = reinterpret_cast<uintptr_t>(rb);
  rb->body_ = world_->CreateBody(&def);
  rb->lastPos_ = p;
  rb->lastRot_ = q;
  rb->lastScale_ = t->lossyScale();
  // rotBase_ keeps the full orientation and angleBase_ its turn about z. WriteBack applies only
  // the turn made since then, so any tilt about x or y survives the simulation.
  rb->rotBase_ = q;
  rb->angleBase_ = def.angle;
  rb->lastBodyPos_ = {p.x, p.y};
  rb->lastBodyAngle_ = def.angle;
  rb->chainSignature_ = ChainSignature(t, nullptr);
  rb->settingsDirty_ = false;
  rb->massDirty_ = true;
  // The stored force is given to the new body once and then zeroed, so that creating the body
  // again does not repeat it.
  if (rb->pendingForce_.x != 0 || rb->pendingForce_.y != 0)
    rb->body_->ApplyForceToCenter({rb->pendingForce_.x, rb->pendingForce_.y}, true);
  rb->pendingForce_ = {};
}

void PhysicsWorld::ApplyBodySettings(Rigidbody* rb) {
  rb->settingsDirty_ = false;
  if (!rb->body_) return;
  b2BodyType type = rb->isKinematic_ ? b2_kinematicBody : b2_dynamicBody;
  if (rb->body_->GetType() != type) rb->body_->SetType(type);
  if (rb->body_->IsFixedRotation() != rb->freezeRotation()) rb->body_->SetFixedRotation(rb->freezeRotation());
  // Changing the type or the fixed rotation makes Box2D recompute the mass from the fixtures'
  // densities, which are 0 here, so the configured mass has to be applied again.
  rb->massDirty_ = true;
}

void PhysicsWorld::ApplyMass(Rigidbody* rb) {
  rb->massDirty_ = false;
  if (!rb->body_ || rb->body_->GetType() != b2_dynamicBody) return;
  // Spread the body's mass over its solid pieces by area.
  float totalArea = 0;
  for (Collider* c : rb->colliders_) {
    // Triggers have no substance and take no share of the mass.
    if (c->builtTrigger_) continue;
    for (const Shape& s : c->built_) {
      float a, j;
      Vector2 cen;
      PieceMass(s, a, cen, j);
      totalArea += a;
    }
  }
  b2MassData md;
  md.mass = rb->mass_;
  md.center = {0, 0};
  md.I = 0;
  if (totalArea > 0) {
    Vector2 com{};
    float originInertia = 0;
    for (Collider* c : rb->colliders_) {
      if (c->builtTrigger_) continue;
      for (const Shape& s : c->built_) {
        float a, j;
        Vector2 cen;
        PieceMass(s, a, cen, j);
        // Each piece gets mass in proportion to its area. A 3 kg body with pieces of area 1 and 2
        // gives them 1 kg and 2 kg.
        float m = rb->mass_ * a / totalArea;
        com += cen * m;
        // SetMassData expects the inertia about the body's origin, not about the centre of mass,
        // so each piece adds its squared distance from the origin.
        originInertia += m * (j + cen.SqrMagnitude());
      }
    }
    com = com / rb->mass_;
    md.center = {com.x, com.y};
    md.I = originInertia;
  } else {
    // An inertia of 0 would make Box2D treat the body as unable to turn.
    md.I = 0.1f * rb->mass_;  // no solid shape: any sane inertia
  }
  rb->body_->SetMassData(&md);
}

void PhysicsWorld::SyncBody(Rigidbody* rb) {
  if (!rb->body_) {
    CreateBody(rb);
    return;
  }
  Transform* t = rb->transform();
  uint64_t sig = ChainSignature(t, nullptr);
  // The signature covers every ancestor up to the root, so moving a parent counts as well. A
  // changed signature is only a hint: the pose is compared below, and a body whose world pose
  // stayed within tolerance is not teleported.
  if (sig == rb->chainSignature_) return;
  rb->chainSignature_ = sig;
  Vector3 p = t->position();
  Quaternion q = t->rotation();
  Vector3 s = t->lossyScale();
  if (!NearPos(p, rb->lastPos_) || !NearRot(q, rb->lastRot_)) {
    // Moved by code: teleport, keeping the velocity.
    rb->rotBase_ = q;
    rb->angleBase_ = Twist(q);
    rb->body_->SetTransform({p.x, p.y}, rb->angleBase_);
    rb->body_->SetAwake(true);
    rb->lastPos_ = p;
    rb->lastRot_ = q;
    // Recording the teleported pose as the last body pose keeps WriteBack from taking the teleport
    // for simulated motion.
    rb->lastBodyPos_ = {p.x, p.y};
    rb->lastBodyAngle_ = rb->angleBase_;
  }
  // Box2D bodies have no scale, so it is baked into the shapes. Colliders on the body's own object
  // have a constant signature, and this flag is what makes them rebuild later in the same sync.
  if (!NearPos(s, rb->lastScale_)) {
    rb->lastScale_ = s;
    for (Collider* c : rb->colliders_) c->dirty_ = true;
  }
}

static Rigidbody* FindOwner(Collider* c) {
  // The search starts at the collider's own object and the nearest active body wins. A disabled
  // body is passed over, so its colliders go to one further up or become static.
  for (Transform* t = c->transform(); t; t = t->parent()) {
    GameObject* g = t->gameObject();
    for (size_t i = 1; i < g->componentCount(); ++i)
      if (auto* rb = dynamic_cast<Rigidbody*>(g->componentAt(i)); rb && rb->isActiveAndEnabled()) return rb;
  }
  return nullptr;
}

void PhysicsWorld::DetachFixtures(Collider* c) {
  for (b2Fixture* f : c->fixtures_) f->GetBody()->DestroyFixture(f);
  c->fixtures_.clear();
  // With built_ empty, SyncCollider can't mistake the next shapes for ones that already have
  // fixtures.
  c->built_.clear();
  if (c->owner_) c->owner_->massDirty_ = true;
}

void PhysicsWorld::SyncCollider(Collider* c) {
  Transform* t = c->transform();
  // Only the chain below the owner is hashed, because fixtures ride in the body's frame and its
  // own motion changes nothing for them. A static collider is hashed up to the root.
  uint64_t sig = ChainSignature(t, c->owner_ ? c->owner_->transform() : nullptr);
  bool moved = sig != c->chainSignature_;
  if (!moved && !c->dirty_ && !c->ownerDirty_) return;
  if (moved || c->ownerDirty_) {
    Rigidbody* owner = FindOwner(c);
    c->ownerDirty_ = false;
    // An owner without a Box2D body counts as none for now. The collider is static until that body
    // registers, which marks it to look again.
    if (owner != c->owner_ || (owner && !owner->body_)) {
      DetachFixtures(c);
      if (c->owner_) std::erase(c->owner_->colliders_, c);
      c->owner_ = owner && owner->body_ ? owner : nullptr;
      if (c->owner_) {
        c->owner_->colliders_.push_back(c);
        if (c->staticBody_) world_->DestroyBody(c->staticBody_);
        c->staticBody_ = nullptr;
      }
    }
    // The owner may have changed, and with it the point where the chain stops, so the earlier
    // signature can't be stored.
    sig = ChainSignature(t, c->owner_ ? c->owner_->transform() : nullptr);
  }
  c->chainSignature_ = sig;
  c->dirty_ = false;

  Vector3 p = t->position();
  Quaternion q = t->rotation();
  Vector3 scale = t->lossyScale();
  // The collider's pose in the frame of the body that will carry it.
  Vector2 relPos{};
  float relAngle = 0;
  b2Body* target = nullptr;
  if (c->owner_) {
    target = c->owner_->body_;
    Transform* bt = c->owner_->transform();
    if (bt != t) {
      Vector3 bp = bt->position();
      float ba = Twist(bt->rotation());
      // The world offset is turned back by the body's angle but not divided by its scale, so it
      // stays in metres. For a body at (1, 0) turned 90 degrees and a collider at (1, 2), the
      // offset (0, 2) becomes (2, 0) in the body's frame.
      Vector2 d{p.x - bp.x, p.y - bp.y};
      float cs = std::cos(-ba), sn = std::sin(-ba);
      relPos = {cs * d.x - sn * d.y, sn * d.x + cs * d.y};
      relAngle = Twist(q) - ba;
    }
  }

  scratchShapes_.clear();
  c->BuildShapes(scale, scratchShapes_);
  float cs = std::cos(relAngle), sn = std::sin(relAngle);
  auto place = [&](Vector2 v) { return Vector2{cs * v.x - sn * v.y + relPos.x, sn * v.x + cs * v.y + relPos.y}; };
  for (Shape& s : scratchShapes_) {
    if (s.kind == Shape::Circle)
      s.center = place(s.center);
    else
      for (int i = 0; i < s.count; ++i) s.verts[i] = place(s.verts[i]);
  }

  // Fixtures are kept when the shapes and the trigger state match. Recreating them would end their
  // contacts, and bodies resting on them would report a new collision begin.
  bool same = scratchShapes_.size() == c->built_.size() && c->builtTrigger_ == c->isTrigger_ && !c->fixtures_.empty();
  for (size_t i = 0; same && i < scratchShapes_.size(); ++i) same = scratchShapes_[i].NearlyEquals(c->built_[i]);
  if (same && c->fixtures_.size() == c->built_.size()) {
    // Same shape: a static collider may still have moved with its ancestors.
    if (!c->owner_ && c->staticBody_) {
      float angle = Twist(q);
      if (std::fabs(p.x - c->staticPos_.x) > kPoseTolerance || std::fabs(p.y - c->staticPos_.y) > kPoseTolerance ||
          std::fabs(angle - c->staticAngle_) > kPoseTolerance) {
        c->staticBody_->SetTransform({p.x, p.y}, angle);
        c->staticPos_ = {p.x, p.y};
        c->staticAngle_ = angle;
        WakeAround(c->staticBody_);
      }
    }
    return;
  }

  DetachFixtures(c);
  // The collider stays registered without fixtures, and a later change of scale or settings can
  // bring it back.
  if (scratchShapes_.empty()) return;  // nothing to build (zero size): invisible
  if (!target) {
    float angle = Twist(q);
    if (!c->staticBody_) {
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position = {p.x, p.y};
      def.angle = angle;
      c->staticBody_ = world_->CreateBody(&def);
    } else {
      c->staticBody_->SetTransform({p.x, p.y}, angle);
    }
    c->staticPos_ = {p.x, p.y};
    c->staticAngle_ = angle;
    target = c->staticBody_;
  }
  c->layer_ = c->gameObject()->layer();
  // Records what the fixtures were really made with; ApplyMass and the comparison above rely on
  // this rather than on the requested value.
  c->builtTrigger_ = c->isTrigger_;
  b2FixtureDef fd;
  fd.density = 0;  // the body's mass is set explicitly
  // A negative friction or bounciness stands for unset: -1 takes the default from the settings,
  // while 0 is kept as a real value.
  fd.friction = c->friction_ >= 0 ? c->friction_ : settings_.defaultFriction;
  fd.restitution = c->bounciness_ >= 0 ? c->bounciness_ : settings_.defaultBounciness;
  fd.restitutionThreshold = settings_.bounceThreshold;
  fd.isSensor = c->isTrigger_;
  fd.userData.pointer = reinterpret_cast<uintptr_t>(c);
  b2CircleShape circle;
  b2PolygonShape poly;
  for (const Shape& s : scratchShapes_) {
    const b2Shape* shape = nullptr;
    // CreateFixture makes its own copy of the shape, so one circle and one polygon serve all the
    // pieces.
    ToB2(s, circle, poly, shape);
    fd.shape = shape;
    c->fixtures_.push_back(target->CreateFixture(&fd));
  }
  // Copied rather than moved, so the scratch vector keeps its capacity for the next collider.
  c->built_ = scratchShapes_;
  if (c->owner_) c->owner_->massDirty_ = true;
  target->SetAwake(true);
  if (!c->owner_) WakeAround(target);
}

void PhysicsWorld::WakeAround(b2Body* body) {
  // The contact list holds the bodies that touched the collider before it changed, which would
  // otherwise go on sleeping where their support used to be.
  for (b2ContactEdge* e = body->GetContactList(); e; e = e->next) e->other->SetAwake(true);
  // Sleeping bodies a moved static shape now reaches would not notice it.
  struct Waker : b2QueryCallback {
    bool ReportFixture(b2Fixture* f) override {
      // Returning true below keeps the query going, so every body whose box overlaps is woken and
      // not just the first.
      if (f->GetBody()->GetType() != b2_staticBody) f->GetBody()->SetAwake(true);
      return true;
    }
  } waker;
  for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext())
    world_->QueryAABB(&waker, f->GetAABB(0));
}

void PhysicsWorld::RefreshLayers() {
  layersVersion_ = GameObject::LayerVersion();
  for (Collider* c : colliders_) {
    int layer = c->gameObject()->layer();
    if (layer == c->layer_) continue;
    // Stored before refiltering, because ShouldCollide reads this field when Box2D asks about the
    // pair again.
    c->layer_ = layer;
    for (b2Fixture* f : c->fixtures_) f->Refilter();
  }
}

// ---------------------------------------------------------------- joints

void PhysicsWorld::DestroyJoint(CharacterJoint* j) {
  // The pointer is already null if Box2D removed the joint together with a body, so it is not
  // destroyed twice.
  if (j->joint_) world_->DestroyJoint(j->joint_);
  j->joint_ = nullptr;
  j->builtA_ = j->builtB_ = nullptr;
}

void PhysicsWorld::SyncJoint(CharacterJoint* j) {
  Rigidbody* own = j->gameObject()->GetComponent<Rigidbody>();
  Rigidbody* other = j->connected_.get();
  b2Body* a = own && own->slot_ >= 0 ? own->body_ : nullptr;
  // The world anchor is used only for a joint that had no connected body from the start. If there
  // was one and it is gone or unregistered, b is null and the joint is dropped rather than pinned
  // to the world.
  b2Body* b = other ? (other->slot_ >= 0 ? other->body_ : nullptr) : (j->hadConnected_ ? nullptr : anchorBody_);
  if (j->joint_ && (j->dirty_ || a != j->builtA_ || b != j->builtB_)) DestroyJoint(j);
  j->dirty_ = false;
  // An incomplete joint stays unbuilt and is tried again at each full sync. Box2D does not allow a
  // joint from a body to itself.
  if (j->joint_ || !a || !b || a == b) return;
  Transform* t = j->transform();
  Vector3 wa = t->TransformPoint(j->anchor_);
  b2RevoluteJointDef def;
  // Initialize also stores the current angle between the bodies as the reference, so the limits
  // count from the pose at build time. If the bodies stand at 10 and 40 degrees, that 30-degree
  // difference is joint angle 0.
  def.Initialize(a, b, {wa.x, wa.y});
  if (!j->autoConnectedAnchor_) {
    // Without a connected body the connected anchor is taken as a world position.
    Vector3 ca = other ? other->transform()->TransformPoint(j->connectedAnchor_) : j->connectedAnchor_;
    def.localAnchorB = b->GetLocalPoint({ca.x, ca.y});
  } else {
    j->connectedAnchor_ = other ? other->transform()->InverseTransformPoint(wa) : Vector3{wa.x, wa.y, 0};
  }
  def.enableLimit = j->limits_;
  def.lowerAngle = j->low_ * Mathf::Deg2Rad;
  def.upperAngle = j->high_ * Mathf::Deg2Rad;
  def.collideConnected = j->collide_;
  def.userData.pointer = reinterpret_cast<uintptr_t>(j);
  j->joint_ = world_->CreateJoint(&def);
  j->builtA_ = a;
  j->builtB_ = b;
}

// ---------------------------------------------------------------- step

void PhysicsWorld::Step(float dt) {
  SyncTransforms();
  // Freezing an axis takes two parts. The velocity is zeroed before the step, but contacts can
  // still push the body during it, so the position is saved here and WriteBack puts it back.
  for (size_t i = 0; positionFrozen_ > 0 && i < bodies_.size(); ++i)
    if (Rigidbody* rb = bodies_[i]; HasAny(rb->constraints_, RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionY)) {
      b2Vec2 v = rb->body_->GetLinearVelocity();
      if (HasAny(rb->constraints_, RigidbodyConstraints::FreezePositionX)) v.x = 0;
      if (HasAny(rb->constraints_, RigidbodyConstraints::FreezePositionY)) v.y = 0;
      rb->body_->SetLinearVelocity(v);
      rb->frozenPos_ = {rb->body_->GetPosition().x, rb->body_->GetPosition().y};
    }
  world_->Step(dt, settings_.velocityIterations, settings_.positionIterations);
  ++steps_;
  WriteBack();
}

void PhysicsWorld::WriteBack() {
  // The new global version may be adopted at the end only if nothing else changed a transform
  // since the sync; otherwise the next sync would miss that change.
  bool synced = Transform::GlobalVersion() == syncedVersion_;
  // Bodies mostly share one parent (the balls' root): invert its pose once.
  const Transform* cachedParent = nullptr;
  // The signature is compared along with the pointer, because a parent may itself be a body that
  // was written earlier in this loop.
  uint64_t cachedParentSig = 0;
  Matrix4 parentInverse;
  Quaternion parentInverseRot;
  for (Rigidbody* rb : bodies_) {
    b2Body* body = rb->body_;
    // Asleep now and not simulated the step before: the step left it where the
    // last write-back (or a move by code, which wakes it) put it.
    if (!rb->stepped_ && !body->IsAwake()) continue;
    if (positionFrozen_ > 0 && HasAny(rb->constraints_, RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionY)) {
      b2Vec2 p = body->GetPosition();
      if (HasAny(rb->constraints_, RigidbodyConstraints::FreezePositionX)) p.x = rb->frozenPos_.x;
      if (HasAny(rb->constraints_, RigidbodyConstraints::FreezePositionY)) p.y = rb->frozenPos_.y;
      if (p != body->GetPosition()) body->SetTransform(p, body->GetAngle());
    }
    b2Vec2 p = body->GetPosition();
    float angle = body->GetAngle();
    // Exact comparison is enough here, since a body the step did not touch returns the very same
    // numbers.
    const bool moved = p.x != rb->lastBodyPos_.x || p.y != rb->lastBodyPos_.y || angle != rb->lastBodyAngle_;
    if (!moved && !rb->stepped_) continue;  // at rest, no history: nothing to do
    // Only bodies the step simulated are drawn between steps.
    const bool simulated = body->GetType() == b2_dynamicBody && body->IsAwake() && body->IsEnabled();
    // A body that fell asleep or turned kinematic gives up its stepped pose, so the transform no
    // longer draws it between two steps.
    if (!simulated && rb->stepped_) {
      rb->transform()->clearSteppedPose();
      rb->stepped_ = false;
    }
    // An awake body that happened to stay put remains marked as stepped, so that the following
    // step examines it even if it falls asleep.
    if (!moved) {
      if (simulated) {
        rb->transform()->holdSteppedPose();
        rb->stepped_ = true;
      }
      continue;
    }
    rb->lastBodyPos_ = {p.x, p.y};
    rb->lastBodyAngle_ = angle;
    // Box2D has no z, so the last known one is carried over.
    Vector3 wp{p.x, p.y, rb->lastPos_.z};
    // Only the turn since angleBase_ is applied, about the world's z axis. A body based at 30
    // degrees and now at 50 has its original orientation turned by 20.
    Quaternion wr = (AboutZ(angle - rb->angleBase_) * rb->rotBase_).Normalized();
    Transform* t = rb->transform();
    Vector3 lp = wp;
    Quaternion lr = wr;
    if (Transform* parent = t->parent()) {
      uint64_t sig = ChainSignature(parent, nullptr);
      if (parent != cachedParent || sig != cachedParentSig) {
        cachedParent = parent;
        cachedParentSig = sig;
        parentInverse = parent->worldToLocalMatrix();
        parentInverseRot = parent->rotation().Inverse();
      }
      lp = parentInverse.MultiplyPoint3x4(wp);
      lr = parentInverseRot * wr;
    }
    if (simulated) {
      t->setSteppedLocalPose(lp, lr);
      rb->stepped_ = true;
    } else {
      t->setLocalPositionAndRotation(lp, lr);
    }
    rb->lastPos_ = wp;
    rb->lastRot_ = wr;
    // Taken after the write, so that SyncBody sees this pose as already known and does not
    // teleport the body back onto it.
    rb->chainSignature_ = ChainSignature(t, nullptr);
  }
  // Our own writes are not moves by code.
  if (synced) syncedVersion_ = Transform::GlobalVersion();
}

// ---------------------------------------------------------------- contacts

void PhysicsWorld::RecordBegin(b2Contact* contact) {
  // Runs while Box2D has the world locked, so it only reads and copies; creating or destroying
  // anything must wait for DeliverContacts.
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider* a = ColliderOf(fa);
  Collider* b = ColliderOf(fb);
  if (!a || !b || a == b) return;
  // Colliders made of several pieces begin once, with their first touching piece.
  if (a->fixtures_.size() > 1 || b->fixtures_.size() > 1) {
    // All of a collider's fixtures sit on one body, so one body's contact list shows every contact
    // of the pair. If a second piece of a collider reaches the floor while the first still touches
    // it, the first contact is found and nothing is recorded.
    for (b2ContactEdge* e = fa->GetBody()->GetContactList(); e; e = e->next) {
      b2Contact* other = e->contact;
      if (other == contact || !other->IsTouching()) continue;
      Collider* oa = ColliderOf(other->GetFixtureA());
      Collider* ob = ColliderOf(other->GetFixtureB());
      if ((oa == a && ob == b) || (oa == b && ob == a)) return;
    }
  }
  Contact e;
  e.a = a;
  e.b = b;
  e.trigger = fa->IsSensor() || fb->IsSensor();
  b2WorldManifold wm;
  contact->GetWorldManifold(&wm);
  // Sensors get no contact points from Box2D, so a trigger has count 0 and its velocities are
  // measured at the centre of mass of the first body.
  e.count = e.trigger ? 0 : contact->GetManifold()->pointCount;
  e.normal = {wm.normal.x, wm.normal.y};
  b2Vec2 at = fa->GetBody()->GetWorldCenter();
  for (int i = 0; i < e.count; ++i) {
    e.points[i] = {wm.points[i].x, wm.points[i].y};
    e.separations[i] = wm.separations[i];
  }
  if (e.count > 0) at = wm.points[0];
  // The velocity at the point includes spin, and it is read now because the solver has not yet
  // answered this contact.
  b2Vec2 va = fa->GetBody()->GetLinearVelocityFromWorldPoint(at);
  b2Vec2 vb = fb->GetBody()->GetLinearVelocityFromWorldPoint(at);
  e.velA = {va.x, va.y};
  e.velB = {vb.x, vb.y};
  contacts_.push_back(e);
}

void PhysicsWorld::DeliverContacts() {
  for (size_t i = 0; i < contacts_.size(); ++i) {
    // Copied, and the size is read anew each time round, because a listener that leads to new
    // contacts could make the vector reallocate.
    const Contact e = contacts_[i];
    Collider* a = e.a.get();
    Collider* b = e.b.get();
    if (!a || !b) continue;
    Deliver(e, a, b, true);
    // The first call's listeners may have destroyed either collider, so both are looked up again.
    // The pair counts as one delivery even if the second side is skipped.
    a = e.a.get();
    b = e.b.get();
    if (a && b) Deliver(e, b, a, false);
    ++contactsDelivered_;
  }
  contacts_.clear();
}

void PhysicsWorld::Deliver(const Contact& e, Collider* self, Collider* other, bool selfIsA) {
  Collision col;
  col.collider = other;
  col.thisCollider = self;
  col.gameObject = other->gameObject();
  col.rigidbody = other->attachedRigidbody();
  // The receiver sees the normal pointing towards itself and the other's velocity minus its own.
  // If a falls at (0, -5) onto a still b, the stored normal is (0, -1); a receives normal (0, 1)
  // and relative velocity (0, 5), and b receives both negated.
  Vector2 n = selfIsA ? -e.normal : e.normal;
  Vector2 rel = selfIsA ? e.velB - e.velA : e.velA - e.velB;
  col.relativeVelocity = {rel.x, rel.y, 0};
  col.contactCount = e.count;
  for (int i = 0; i < e.count; ++i) col.contactBuffer[i] = {{e.points[i].x, e.points[i].y, 0}, {n.x, n.y, 0}, e.separations[i]};

  Ref<Collider> otherRef(other);
  GameObject* targets[2] = {self->gameObject(), nullptr};
  // The body's object is added only when it differs from the collider's, so a listener there is
  // not called twice for one contact.
  if (Rigidbody* rb = self->attachedRigidbody(); rb && rb->gameObject() != targets[0]) targets[1] = rb->gameObject();
  Ref<GameObject> refs[2] = {targets[0], targets[1]};
  for (Ref<GameObject>& ref : refs) {
    // The object and its component count are tested on every pass, because a listener may destroy
    // the object or remove components.
    for (size_t i = 0; ref && i < ref->componentCount(); ++i) {
      auto* listener = dynamic_cast<ICollisionListener*>(ref->componentAt(i));
      if (!listener) continue;
      const char* hook = e.trigger ? "OnTriggerEnter" : "OnCollisionEnter";
      // The object may be gone by the time an exception is logged, in which case its name is given
      // as "?".
      auto name = [&] { return ref ? ref->name() : std::string("?"); };
      // Exceptions are caught for each listener, so one that throws does not keep the others from
      // hearing of the contact.
      try {
        if (e.trigger) {
          if (Collider* o = otherRef.get()) listener->OnTriggerEnter(o);
        } else if (otherRef) {
          // col holds bare pointers to the other side, so it is passed on only while the other
          // collider still exists.
          listener->OnCollisionEnter(col);
        }
      } catch (const std::exception& ex) {
        Logger::Error(std::string(hook) + " of " + name() + ": " + ex.what());
      } catch (...) {
        Logger::Error(std::string(hook) + " of " + name() + ": unknown exception");
      }
    }
  }
}

}  // namespace tt
