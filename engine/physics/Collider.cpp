/*
 * Turns each kind of collider into convex circles and polygons in the board plane, and keeps its
 * registration with the physics world. Enabling registers a collider, while disabling, destroying
 * and the destructor all go through Unregister. Setters store a value and flag the change through
 * Changed. BuildShapes appends the pieces with the scale applied, or nothing when the shape is too
 * small.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"

namespace tt {

using physics_detail::Shape;

namespace {
constexpr float kShapeTolerance = 1e-5f;
constexpr float kMinExtent = 1e-3f;  // thinner than this a shape is not built

bool Near(Vector2 a, Vector2 b) { return std::fabs(a.x - b.x) <= kShapeTolerance && std::fabs(a.y - b.y) <= kShapeTolerance; }

Shape Circle(Vector2 c, float r, bool sphere) {
  Shape s;
  s.kind = Shape::Circle;
  s.center = c;
  s.radius = r;
  s.solidSphere = sphere;
  return s;
}

Shape Rectangle(Vector2 c, float hx, float hy) {
  Shape s;
  s.kind = Shape::Polygon;
  s.count = 4;
  s.verts[0] = {c.x - hx, c.y - hy};
  s.verts[1] = {c.x + hx, c.y - hy};
  s.verts[2] = {c.x + hx, c.y + hy};
  s.verts[3] = {c.x - hx, c.y + hy};
  return s;
}

// Positive when o, a, b turn left and zero when they lie on a line: (0,0), (1,0), (1,1) gives 1.
float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Counter-clockwise convex hull (monotone chain), collinear points dropped.
std::vector<Vector2> Hull(std::vector<Vector2> p) {
  std::sort(p.begin(), p.end(), [](Vector2 a, Vector2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  p.erase(std::unique(p.begin(), p.end()), p.end());
  if (p.size() < 3) return {};
  std::vector<Vector2> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && Cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // The way back starts at the last point but one; t keeps this pass from popping points of the
  // first chain.
  for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && Cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  // The last point repeats the first and is dropped. Points all on one line leave just 2, which
  // MeshCollider rejects.
  h.resize(k - 1);
  return h;
}

// Signed area, positive for counter-clockwise corners: the unit square sums to 2 and gives 1.
float Area(const std::vector<Vector2>& h) {
  float a = 0;
  for (size_t i = 0; i < h.size(); ++i) {
    Vector2 p = h[i], q = h[(i + 1) % h.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return 0.5f * a;
}
}  // namespace

bool Shape::NearlyEquals(const Shape& o) const {
  if (kind != o.kind || solidSphere != o.solidSphere) return false;
  if (kind == Circle) return Near(center, o.center) && std::fabs(radius - o.radius) <= kShapeTolerance;
  if (count != o.count) return false;
  // Corners are compared in order, so the same polygon started from another corner counts as
  // different.
  for (int i = 0; i < count; ++i)
    if (!Near(verts[i], o.verts[i])) return false;
  return true;
}

// ---------------------------------------------------------------- Collider

Collider::~Collider() { Unregister(); }

void Collider::OnEnable() { PhysicsWorld::Get().Register(this); }
void Collider::OnDisable() { Unregister(); }
void Collider::OnDestroy() { Unregister(); }

void Collider::Unregister() {
  // Several paths lead here for one object; after the first, slot_ is -1 and the others return at
  // once.
  if (slot_ < 0) return;
  if (PhysicsWorld::Exists() && generation_ == ProcessState::Generation()) PhysicsWorld::Get().Unregister(this);
  slot_ = -1;
}

void Collider::Changed() {
  dirty_ = true;
  if (slot_ >= 0 && PhysicsWorld::Exists()) PhysicsWorld::Get().MarkDirty();
}

void Collider::setIsTrigger(bool on) {
  if (isTrigger_ == on) return;
  isTrigger_ = on;
  Changed();
}
void Collider::setCenter(Vector3 c) {
  center_ = c;
  Changed();
}
void Collider::setFriction(float f) {
  friction_ = f;
  Changed();
}
void Collider::setBounciness(float b) {
  bounciness_ = b;
  Changed();
}

// ---------------------------------------------------------------- shapes

void SphereCollider::setRadius(float r) {
  radius_ = r;
  Changed();
}

void SphereCollider::BuildShapes(Vector3 s, std::vector<Shape>& out) const {
  // A ball stays a ball, so the largest scale counts: radius 0.5 at scale (1, 2, 1) becomes 1.
  float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  float r = std::fabs(radius_) * scale;
  if (r < kMinExtent) return;
  out.push_back(Circle({center().x * s.x, center().y * s.y}, r, true));
}

void BoxCollider::setSize(Vector3 sz) {
  size_ = sz;
  Changed();
}

void BoxCollider::BuildShapes(Vector3 s, std::vector<Shape>& out) const {
  float hx = std::fabs(size_.x * s.x) * 0.5f, hy = std::fabs(size_.y * s.y) * 0.5f;
  // These are half sizes, so a box with a side under 0.002 builds nothing.
  if (hx < kMinExtent || hy < kMinExtent) return;
  out.push_back(Rectangle({center().x * s.x, center().y * s.y}, hx, hy));
}

void CapsuleCollider::setRadius(float r) {
  radius_ = r;
  Changed();
}
void CapsuleCollider::setHeight(float h) {
  height_ = h;
  Changed();
}
void CapsuleCollider::setDirection(int d) {
  direction_ = std::clamp(d, 0, 2);
  Changed();
}

void CapsuleCollider::BuildShapes(Vector3 s, std::vector<Shape>& out) const {
  Vector2 c{center().x * s.x, center().y * s.y};
  float ax = std::fabs(s.x), ay = std::fabs(s.y), az = std::fabs(s.z);
  if (direction_ == 2) {  // axis through the board: a circle
    float r = std::fabs(radius_) * std::max(ax, ay);
    if (r >= kMinExtent) out.push_back(Circle(c, r, false));
    return;
  }
  bool alongX = direction_ == 0;
  float r = std::fabs(radius_) * (alongX ? std::max(ay, az) : std::max(ax, az));
  float half = std::fabs(height_) * 0.5f * (alongX ? ax : ay);
  if (r < kMinExtent) return;
  // The height includes both round ends. Radius 0.5 and height 2 at scale 1 give half 1 and body
  // 0.5: a 1 by 1 rectangle with circles centred 0.5 to either side. Height 1 gives body 0, and a
  // single circle is enough.
  float body = half - r;  // half length of the straight part
  if (body < kMinExtent) {
    out.push_back(Circle(c, r, false));
    return;
  }
  Vector2 axis = alongX ? Vector2{1, 0} : Vector2{0, 1};
  out.push_back(alongX ? Rectangle(c, body, r) : Rectangle(c, r, body));
  out.push_back(Circle(c + axis * body, r, false));
  out.push_back(Circle(c - axis * body, r, false));
}

void MeshCollider::setPoints(std::vector<Vector2> pts) {
  points_ = std::move(pts);
  Changed();
}

void MeshCollider::BuildShapes(Vector3 s, std::vector<Shape>& out) const {
  std::vector<Vector2> scaled;
  scaled.reserve(points_.size());
  for (Vector2 p : points_) scaled.push_back({(p.x + center().x) * s.x, (p.y + center().y) * s.y});
  // The hull is taken after scaling, so a negative scale that mirrors the outline cannot reverse
  // its winding.
  std::vector<Vector2> h = Hull(std::move(scaled));
  if (h.size() < 3 || std::fabs(Area(h)) < kMinExtent * kMinExtent) return;
  if (Area(h) < 0) std::reverse(h.begin(), h.end());
  // A fan of convex pieces sharing the first corner, each within Box2D's 8 corners.
  for (size_t start = 1; start + 1 < h.size(); start += 6) {
    // A piece holds the first corner and up to 7 more, and a step of 6 makes neighbours share an
    // edge. Ten corners give 0 to 7, then 0, 7, 8, 9. The loop condition leaves at least two
    // corners after the first, so each piece has 3 or more.
    Shape piece;
    piece.kind = Shape::Polygon;
    piece.verts[piece.count++] = h[0];
    for (size_t i = start; i < h.size() && piece.count < 8; ++i) piece.verts[piece.count++] = h[i];
    if (piece.count >= 3) out.push_back(piece);
  }
}

}  // namespace tt
