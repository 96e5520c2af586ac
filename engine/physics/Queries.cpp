/*
 * Answers spatial questions about the Box2D world: which colliders touch a circle, and what a
 * moving shape or a ray meets. The static entry points at the end build a shape where one is
 * needed and forward to the world object, whose queries sync transforms before they read Box2D.
 * Overlaps and shape casts gather candidate fixtures by bounding box into a shared scratch list,
 * then test each exactly; rays are filtered inside Box2D's callback. Everything happens in the XY
 * plane, so z of origins, centres and directions is ignored. A collider may own several fixtures,
 * and result lists are reduced to one entry per collider.
 */
#include <box2d/box2d.h>
#include <box2d/b2_distance.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/Physics.h"

namespace tt {

using physics_detail::Shape;

namespace {
// Relies on the fixture's user data holding a Collider pointer or zero; Accept turns the null case
// away.
Collider* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider*>(f->GetUserData().pointer); }

// Only gathers fixtures, so filtering and exact tests run after the tree walk has finished.
struct Collect : b2QueryCallback {
  std::vector<b2Fixture*>* out = nullptr;
  bool ReportFixture(b2Fixture* f) override {
    out->push_back(f);
    // True keeps the query going; false would stop it at the first fixture.
    return true;
  }
};

// Rotation about z in radians, ignoring any tilt about x or y. For example z = w = 0.7071 gives 2
// * atan2(1, 1), a quarter turn.
float Twist(Quaternion q) { return 2.0f * std::atan2(q.z, q.w); }

// Keeps one hit per collider (its nearest piece).
void Merge(std::vector<RaycastHit>& all, const RaycastHit& h, bool multiPiece) {
  // A collider with one fixture skips the linear search, which keeps long lists cheap.
  if (multiPiece)
    for (RaycastHit& o : all)
      if (o.collider == h.collider) {
        if (h.distance < o.distance) o = h;
        return;
      }
  all.push_back(h);
}

// Nearest first; the sort is not stable, so hits at equal distance come in no fixed order.
void SortByDistance(std::vector<RaycastHit>& all) {
  std::sort(all.begin(), all.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

// An infinite distance is cut to kMaxCastDistance, so the end point computed from it stays finite.
float CastLength(float maxDistance) {
  if (!(maxDistance > 0)) return 0;  // negative or NaN
  return std::min(maxDistance, Physics::kMaxCastDistance);
}
}  // namespace

Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }

// An explicit Collide wins over the world setting; UseGlobal defers to it, and other values leave
// triggers out.
bool PhysicsWorld::HitTriggers(QueryTriggerInteraction q) const {
  return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && settings_.queriesHitTriggers);
}

// Shared filter for all three queries. A collider without fixtures has nothing to hit. The layer
// must be 0 to 31 because a wider shift of a 32-bit mask is undefined; layer 3, for instance,
// passes when mask bit 0x8 is set.
bool PhysicsWorld::Accept(const Collider* c, uint32_t mask, bool hitTriggers) const {
  if (!c || c->fixtures_.empty()) return false;
  if (c->builtTrigger_ && !hitTriggers) return false;
  int layer = c->gameObject()->layer();
  return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
}

int PhysicsWorld::OverlapSphere(Vector3 centre, float radius, std::vector<Collider*>& results, uint32_t mask,
                                QueryTriggerInteraction triggers) {
  results.clear();
  // Written as a negation so that NaN is rejected along with negative radii; results is already
  // empty by then.
  if (!(radius >= 0)) return 0;
  SyncTransforms();
  ++queries_;
  bool hitTriggers = HitTriggers(triggers);
  scratchFixtures_.clear();
  Collect collect;
  collect.out = &scratchFixtures_;
  // The box is only a coarse filter: its corners lie about 1.41 radii from the centre, so the
  // circle test below must confirm each candidate.
  b2AABB box;
  box.lowerBound = {centre.x - radius, centre.y - radius};
  box.upperBound = {centre.x + radius, centre.y + radius};
  world_->QueryAABB(&collect, box);
  b2CircleShape circle;
  circle.m_p = {centre.x, centre.y};
  circle.m_radius = radius;
  // The circle's centre is already in world coordinates, so it needs no transform of its own.
  b2Transform identity;
  identity.SetIdentity();
  for (b2Fixture* f : scratchFixtures_) {
    Collider* c = ColliderOf(f);
    if (!Accept(c, mask, hitTriggers)) continue;
    // Another piece of this collider may already have matched; single-piece colliders skip the
    // search.
    if (c->fixtures_.size() > 1 && std::find(results.begin(), results.end(), c) != results.end()) continue;
    if (b2TestOverlap(&circle, 0, f->GetShape(), 0, identity, f->GetBody()->GetTransform())) results.push_back(c);
  }
  return static_cast<int>(results.size());
}

// Sweeps a shape along direction. Fills all with one hit per collider, sorted, or first with the
// nearest; first is left untouched on a miss. A polygon may have at most 8 vertices.
int PhysicsWorld::Cast(const Shape& shape, Vector2 origin, float angle, Vector3 direction, float maxDistance,
                       uint32_t mask, QueryTriggerInteraction triggers, bool firstOnly, std::vector<RaycastHit>* all,
                       RaycastHit* first) {
  if (all) all->clear();
  SyncTransforms();
  ++queries_;
  bool hitTriggers = HitTriggers(triggers);
  Vector2 dir{direction.x, direction.y};
  float len = dir.Magnitude();
  float dist = CastLength(maxDistance);
  Vector2 u = len > 1e-6f ? dir / len : Vector2{};
  // Without a usable direction the cast becomes an overlap test at the start pose, whereas Raycast
  // reports nothing in that case.
  if (len <= 1e-6f) dist = 0;
  Vector2 back = len > 1e-6f ? -u : Vector2{0, 1};

  b2Transform xfB({origin.x, origin.y}, b2Rot(angle));
  // Both shapes live outside the branch because query, and later the distance proxy, point into
  // the chosen one.
  b2CircleShape circle;
  b2PolygonShape poly;
  const b2Shape* query = nullptr;
  if (shape.kind == Shape::Circle) {
    circle.m_p = {shape.center.x, shape.center.y};
    circle.m_radius = shape.radius;
    query = &circle;
  } else {
    b2Vec2 v[8];
    for (int i = 0; i < shape.count; ++i) v[i] = {shape.verts[i].x, shape.verts[i].y};
    poly.Set(v, shape.count);
    query = &poly;
  }
  // Bounds the whole path by joining the boxes at both ends. A box spanning x 0 to 1 moved by 5
  // gives a swept span of 0 to 6.
  b2AABB start, end;
  query->ComputeAABB(&start, xfB, 0);
  end = start;
  end.lowerBound += b2Vec2{u.x * dist, u.y * dist};
  end.upperBound += b2Vec2{u.x * dist, u.y * dist};
  b2AABB swept;
  swept.Combine(start, end);

  scratchFixtures_.clear();
  Collect collect;
  collect.out = &scratchFixtures_;
  world_->QueryAABB(&collect, swept);

  b2DistanceProxy proxyB;
  proxyB.Set(query, 0);
  b2DistanceProxy originProxy;
  // A zero-radius circle stands for the cast origin, used to find a contact point when the shape
  // starts out overlapping.
  b2CircleShape originPoint;
  originPoint.m_p = {origin.x, origin.y};
  originPoint.m_radius = 0;
  originProxy.Set(&originPoint, 0);
  b2Transform identity;
  identity.SetIdentity();

  int found = 0;
  RaycastHit best;
  // Infinity lets the first real hit replace it.
  best.distance = std::numeric_limits<float>::infinity();
  for (b2Fixture* f : scratchFixtures_) {
    Collider* c = ColliderOf(f);
    if (!Accept(c, mask, hitTriggers)) continue;
    const b2Transform& xfA = f->GetBody()->GetTransform();
    RaycastHit h;
    h.collider = c;
    bool hit = false;
    // Already touching at the start: distance is 0, the point is the collider's closest point to
    // the cast origin, and the normal faces back along the cast, or up when there is no direction.
    if (b2TestOverlap(f->GetShape(), 0, query, 0, xfA, xfB)) {
      b2DistanceInput di;
      di.proxyA.Set(f->GetShape(), 0);
      di.proxyB = originProxy;
      di.transformA = xfA;
      di.transformB = identity;
      // Counts shape radii, so a circle collider yields a point on its rim and not its centre.
      di.useRadii = true;
      b2SimplexCache cache;
      // A zero count tells b2Distance there is no earlier simplex to reuse.
      cache.count = 0;
      b2DistanceOutput out;
      b2Distance(&out, &cache, &di);
      h.distance = 0;
      h.point = {out.pointA.x, out.pointA.y, 0};
      h.normal = {back.x, back.y, 0};
      hit = true;
    } else if (dist > 0) {
      b2ShapeCastInput in;
      in.proxyA.Set(f->GetShape(), 0);
      in.proxyB = proxyB;
      in.transformA = xfA;
      in.transformB = xfB;
      in.translationB = {u.x * dist, u.y * dist};
      b2ShapeCastOutput out;
      if (b2ShapeCast(&out, &in) && out.lambda <= 1.0f) {
        // lambda is the fraction of the translation travelled, so 0.25 of a cast of 8 gives a
        // distance of 2.
        h.distance = out.lambda * dist;
        h.point = {out.point.x, out.point.y, 0};
        h.normal = {out.normal.x, out.normal.y, 0};
        hit = true;
      }
    }
    if (!hit) continue;
    ++found;
    if (h.distance < best.distance) best = h;
    if (all) Merge(*all, h, c->fixtures_.size() > 1);
  }
  if (all) {
    SortByDistance(*all);
    // Until here found counted fixtures; a collider hit through three pieces now counts once.
    found = static_cast<int>(all->size());
  }
  if (first && found > 0) *first = best;
  if (firstOnly) return found > 0 ? 1 : 0;
  return found;
}

// Like Cast but for a thin ray, using Box2D's own ray walk. A zero direction or length finds
// nothing.
int PhysicsWorld::Raycast(Vector3 origin, Vector3 direction, float maxDistance, uint32_t mask,
                          QueryTriggerInteraction triggers, std::vector<RaycastHit>* all, RaycastHit* first) {
  if (all) all->clear();
  SyncTransforms();
  ++queries_;
  Vector2 dir{direction.x, direction.y};
  float len = dir.Magnitude();
  float dist = CastLength(maxDistance);
  if (len <= 1e-6f || dist <= 0) return 0;
  Vector2 u = dir / len;
  struct Ray : b2RayCastCallback {
    PhysicsWorld* world;
    uint32_t mask;
    bool hitTriggers;
    float length;
    std::vector<RaycastHit>* all;
    RaycastHit best;
    bool any = false;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fraction) override {
      Collider* c = ColliderOf(f);
      // -1 skips this fixture and leaves the ray as it was; 0 would end the whole ray cast.
      if (!world->Accept(c, mask, hitTriggers)) return -1;
      RaycastHit h;
      h.collider = c;
      h.distance = fraction * length;
      h.point = {p.x, p.y, 0};
      h.normal = {n.x, n.y, 0};
      // Box2D does not report fixtures in order of distance, so the nearest must be tracked by
      // comparison.
      if (!any || h.distance < best.distance) best = h;
      any = true;
      if (!all) return fraction;  // clip to the nearest so far
      Merge(*all, h, c->fixtures_.size() > 1);
      // Keeps the ray at full length so that farther colliders are still reported.
      return 1;
    }
  } ray;
  ray.world = this;
  ray.mask = mask;
  ray.hitTriggers = HitTriggers(triggers);
  ray.length = dist;
  ray.all = all;
  world_->RayCast(&ray, {origin.x, origin.y}, {origin.x + u.x * dist, origin.y + u.y * dist});
  if (first && ray.any) *first = ray.best;
  if (all) {
    SortByDistance(*all);
    return static_cast<int>(all->size());
  }
  return ray.any ? 1 : 0;
}

// ---------------------------------------------------------------- front

int Physics::OverlapSphere(Vector3 centre, float radius, std::vector<Collider*>& results, uint32_t mask,
                           QueryTriggerInteraction q) {
  return PhysicsWorld::Get().OverlapSphere(centre, radius, results, mask, q);
}

static Shape SphereShape(float radius) {
  Shape s;
  s.kind = Shape::Circle;
  // Negative radii become 0, and so does NaN, since the comparison inside max fails and keeps the
  // first argument.
  s.radius = std::max(0.0f, radius);
  return s;
}

static Shape BoxShape(Vector3 half) {
  Shape s;
  s.kind = Shape::Polygon;
  // Takes half sizes of either sign and keeps each at 0.001 or more, because Box2D cannot build a
  // polygon without area.
  float hx = std::max(std::fabs(half.x), 1e-3f), hy = std::max(std::fabs(half.y), 1e-3f);
  s.count = 4;
  s.verts[0] = {-hx, -hy};
  s.verts[1] = {hx, -hy};
  s.verts[2] = {hx, hy};
  s.verts[3] = {-hx, hy};
  return s;
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         uint32_t mask, QueryTriggerInteraction q) {
  // Passing no list and a hit pointer asks for the nearest hit only; hit keeps its old value when
  // nothing is struck.
  return PhysicsWorld::Get().Cast(SphereShape(radius), {origin.x, origin.y}, 0, direction, maxDistance, mask, q, true,
                                  nullptr, &hit) > 0;
}

int Physics::SphereCastAll(Vector3 origin, float radius, Vector3 direction, std::vector<RaycastHit>& results,
                           float maxDistance, uint32_t mask, QueryTriggerInteraction q) {
  return PhysicsWorld::Get().Cast(SphereShape(radius), {origin.x, origin.y}, 0, direction, maxDistance, mask, q, false,
                                  &results, nullptr);
}

bool Physics::BoxCast(Vector3 centre, Vector3 halfExtents, Vector3 direction, RaycastHit& hit, Quaternion orientation,
                      float maxDistance, uint32_t mask, QueryTriggerInteraction q) {
  return PhysicsWorld::Get().Cast(BoxShape(halfExtents), {centre.x, centre.y}, Twist(orientation), direction,
                                  maxDistance, mask, q, true, nullptr, &hit) > 0;
}

int Physics::BoxCastAll(Vector3 centre, Vector3 halfExtents, Vector3 direction, std::vector<RaycastHit>& results,
                        Quaternion orientation, float maxDistance, uint32_t mask, QueryTriggerInteraction q) {
  // Passing the list and no single hit returns every collider, nearest first.
  return PhysicsWorld::Get().Cast(BoxShape(halfExtents), {centre.x, centre.y}, Twist(orientation), direction,
                                  maxDistance, mask, q, false, &results, nullptr);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, uint32_t mask,
                      QueryTriggerInteraction q) {
  return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, mask, q, nullptr, &hit) > 0;
}

int Physics::RaycastAll(Vector3 origin, Vector3 direction, std::vector<RaycastHit>& results, float maxDistance,
                        uint32_t mask, QueryTriggerInteraction q) {
  return PhysicsWorld::Get().Raycast(origin, direction, maxDistance, mask, q, &results, nullptr);
}

}  // namespace tt
