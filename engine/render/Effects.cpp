/*
 * Turns live particle systems and trails into world-space triangle meshes and appends one draw
 * item for each visible effect. Collect looks up the effect's cached mesh, refills it for the
 * given camera and hands out a bare pointer to it. A second Collect overwrites the same meshes, so
 * one camera's items must be drawn before the next camera collects. EndFrame advances the frame
 * counter that stamps the cache entries and now and then erases stale ones, so it belongs after
 * the frame's last draw.
 */
#include "engine/render/Effects.h"

#include <cmath>

#include "engine/app/Engine.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"

#include "engine/anim/ParticleSystem.h"
#include "engine/anim/TrailRenderer.h"

namespace tt {

// Alpha falls from the centre to zero at the inscribed circle, and the corners beyond it clamp to
// zero. Halfway out, a = 0.5 stays 0.5 after smoothing and is stored as 128. Colour stays white
// even where alpha is zero, so filtering brings in no dark fringe.
std::shared_ptr<Texture> EffectMeshes::SoftDisc() {
  constexpr int n = 64;
  auto t = std::make_shared<Texture>(n, n);
  auto& px = t->pixels();
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
      float r = std::sqrt(dx * dx + dy * dy);
      float a = Mathf::Clamp01(1 - r);
      a = a * a * (3 - 2 * a);  // smooth falloff
      uint8_t* p = px.data() + (size_t(y) * n + x) * 4;
      p[0] = p[1] = p[2] = 255;
      p[3] = uint8_t(a * 255 + 0.5f);
    }
  return t;
}

EffectMeshes::EffectMeshes() {
  auto disc = SoftDisc();
  particleMaterial_ = std::make_shared<Material>(ShaderKind::Transparent);
  particleMaterial_->name = "Default-Particle";
  particleMaterial_->mainTexture = disc;
  particleMaterial_->doubleSided = true;
  trailMaterial_ = std::make_shared<Material>(ShaderKind::Transparent);
  trailMaterial_->name = "Default-Trail";
  trailMaterial_->mainTexture = disc;  // sampled along its middle row: soft edges across
  trailMaterial_->doubleSided = true;
}

// The sizes count only when the entry is first made. Entries sit behind unique_ptr so that a
// rehash of the map does not move a mesh that a draw item already points to.
EffectMeshes::Entry& EffectMeshes::EntryFor(const Component* c, size_t vertices, size_t indices) {
  auto it = entries_.find(c);
  if (it == entries_.end()) {
    it = entries_.emplace(c, std::make_unique<Entry>()).first;
    // Room for the effect at its fullest: drawing it never grows the mesh.
    it->second->mesh.vertices.reserve(vertices);
    it->second->mesh.indices.reserve(indices);
  }
  it->second->lastFrame = frame_;
  return *it->second;
}

// Sweeps once every 256 frames. An effect listed at frame 256 and destroyed soon after is exactly
// 256 frames old at the next sweep, which keeps it; frame 768 drops it.
void EffectMeshes::EndFrame() {
  ++frame_;
  if (frame_ % 256 != 0) return;
  // An effect that still exists keeps its buffers for its next showing (pooled
  // effects come back); only those of effects gone are dropped.
  for (const Component* c : anim_detail::TickList<ParticleSystem>::Items())
    if (auto it = entries_.find(c); it != entries_.end()) it->second->lastFrame = frame_;
  for (const Component* c : anim_detail::TickList<TrailRenderer>::Items())
    if (auto it = entries_.find(c); it != entries_.end()) it->second->lastFrame = frame_;
  for (auto it = entries_.begin(); it != entries_.end();)
    it = frame_ - it->second->lastFrame > 256 ? entries_.erase(it) : std::next(it);
}

namespace {

// `right` and `up` are half extents, so the quad is twice as wide and high as they are long.
// Indices start from the current vertex count, which lets many quads share one mesh.
void PushQuad(Mesh& m, Vector3 c, Vector3 right, Vector3 up, Vector3 normal, uint32_t rgba) {
  uint32_t b = uint32_t(m.vertices.size());
  Vector3 p0 = c - right - up, p1 = c - right + up, p2 = c + right + up, p3 = c + right - up;
  m.vertices.push_back({p0.x, p0.y, p0.z, normal.x, normal.y, normal.z, 0, 0, rgba});
  m.vertices.push_back({p1.x, p1.y, p1.z, normal.x, normal.y, normal.z, 0, 1, rgba});
  m.vertices.push_back({p2.x, p2.y, p2.z, normal.x, normal.y, normal.z, 1, 1, rgba});
  m.vertices.push_back({p3.x, p3.y, p3.z, normal.x, normal.y, normal.z, 1, 0, rgba});
  m.indices.insert(m.indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
}

}  // namespace

void EffectMeshes::Collect(uint32_t mask, Vector3 camPos, Vector3 camFwd, Vector3 camRight, Vector3 camUp,
                           std::vector<DrawItem>& out) {
  const Vector3 normal = -camFwd;
  const float alpha = Mathf::Clamp01(Engine::Get().fixedStepAlpha());
  auto visible = [&](const Component* c) {
    if (!c->isActiveAndEnabled()) return false;
    int layer = c->gameObject()->layer();
    // The range test comes first because shifting a 32-bit value by a negative amount or by 32 or
    // more is undefined.
    return layer >= 0 && layer < 32 && (mask & (1u << layer));
  };
  for (ParticleSystem* ps : anim_detail::TickList<ParticleSystem>::Items()) {
    // Skipping empty systems also keeps the mean position below from dividing by zero.
    if (!visible(ps) || ps->particleCount() == 0) continue;
    const auto most = static_cast<size_t>(std::max(ps->capacity(), ps->particleCount()));
    Entry& e = EntryFor(ps, 4 * most, 6 * most);  // a quad a particle
    Mesh& m = e.mesh;
    m.vertices.clear();
    m.indices.clear();
    const bool local = ps->simulationSpace == ParticleSystem::Space::Local;
    // Local particles ride with their body between fixed steps, like its meshes.
    const Matrix4 toWorld = local ? ps->transform()->InterpolatedLocalToWorldMatrix(alpha) : Matrix4::Identity();
    Vector3 sum{};
    for (const Particle& p : ps->particles()) {
      // Only the position goes through the body's matrix; the size is used as world units, so the
      // body's scale does not change it.
      Vector3 w = local ? toWorld.MultiplyPoint3x4(p.position) : p.position;
      float h = p.size * 0.5f;
      PushQuad(m, w, camRight * h, camUp * h, normal, PackColor(p.color));
      sum += w;
    }
    m.MarkChanged();
    // The whole system sorts by its mean position: two particles 10 and 14 units along the view
    // axis sort at 12.
    Vector3 centre = sum / float(ps->particleCount());
    out.push_back(MakeDrawItem(&m, particleMaterial_.get(), nullptr, 0, Matrix4::Identity(), Vector3::Dot(centre - camPos, camFwd)));
    out.back().merge = true;
  }
  for (TrailRenderer* tr : anim_detail::TickList<TrailRenderer>::Items()) {
    if (!visible(tr) || tr->pointCount() == 0) continue;
    // Two corners a point, the head included, and two triangles between points.
    const auto most = static_cast<size_t>(std::max(tr->capacity(), tr->pointCount())) + 1;
    Entry& e = EntryFor(tr, 2 * most, 6 * most);
    Mesh& m = e.mesh;
    m.vertices.clear();
    m.indices.clear();
    // Head (where the transform draws this frame), then the points newest first. On
    // a body drawn between its fixed steps the head lags the stepped pose by up to
    // a step, so points sampled within the last step may lie ahead of it: skip them.
    const Vector3 head = tr->transform()->InterpolatedLocalToWorldMatrix(alpha).MultiplyPoint3x4(Vector3::zero());
    int skip = 0;
    if (Vector3::Distance(head, tr->headPosition()) > 1e-5f)
      while (skip < tr->pointCount() && tr->point(skip).age < Time::kFixedDeltaTime) ++skip;
    // The points kept, plus the head. With 5 points and 2 skipped, n is 4: index 0 is the head and
    // 1 to 3 are points 2 to 4.
    const int n = tr->pointCount() - skip + 1;
    auto pointAt = [&](int i) { return i == 0 ? head : tr->point(i - 1 + skip).position; };
    auto alongAt = [&](int i) { return i == 0 ? 0.0f : tr->AlongOf(i - 1 + skip); };
    for (int i = 0; i < n; ++i) {
      Vector3 p = pointAt(i);
      // The direction runs from the previous point to the next; clamping the indices makes it
      // one-sided at both ends.
      Vector3 tangent = pointAt(std::min(i + 1, n - 1)) - pointAt(std::max(i - 1, 0));
      Vector3 side = Vector3::Cross(tangent, camPos - p).Normalized();
      // A unit vector has squared length 1, so a value this low means the cross product had no
      // direction, as when points coincide or the trail runs straight at the camera.
      if (side.SqrMagnitude() < 0.5f) side = camRight;
      float along = alongAt(i);
      float half = tr->WidthAt(along) * 0.5f;
      uint32_t rgba = PackColor(tr->ColorAt(along));
      Vector3 a = p - side * half, b = p + side * half;
      // The first texture coordinate stays at 0.5 while the second goes from 0 to 1 across the
      // ribbon, passing from the disc's clear rim through its opaque centre to the other rim.
      m.vertices.push_back({a.x, a.y, a.z, normal.x, normal.y, normal.z, 0.5f, 0.0f, rgba});
      m.vertices.push_back({b.x, b.y, b.z, normal.x, normal.y, normal.z, 0.5f, 1.0f, rgba});
      if (i > 0) {
        uint32_t k = uint32_t(2 * i);
        // Joins this pair of corners to the one before: for i = 1 the triangles are 0, 1, 3 and 0,
        // 3, 2.
        m.indices.insert(m.indices.end(), {k - 2, k - 1, k + 1, k - 2, k + 1, k});
      }
    }
    // When every point was skipped only the head's two corners remain, and there is nothing to
    // draw.
    if (m.indices.empty()) continue;
    m.MarkChanged();
    out.push_back(MakeDrawItem(&m, trailMaterial_.get(), nullptr, 0, Matrix4::Identity(), Vector3::Dot(head - camPos, camFwd)));
    out.back().merge = true;
  }
}

}  // namespace tt
