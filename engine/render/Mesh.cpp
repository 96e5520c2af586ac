/*
 * Builds triangle meshes on the CPU and keeps the bounds and version that the renderer reads.
 * Round shapes sweep a profile around y and share one index grid; flat-faced ones place their own
 * corners or turn each triangle away from an inner point. A builder fills the arrays first and
 * calls MarkChanged() last, because the bounds come from the finished vertices. Appending bakes a
 * transform and a tint into a copy of another mesh's data. GPU handles go back through
 * RenderResources, so no GL call is made here when a mesh dies.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/render/RenderResources.h"

namespace tt {

Mesh::~Mesh() {
  // Handles from an earlier generation belong to a context that is gone, and their numbers may
  // name other objects in the current one, so they are forgotten instead of queued.
  if (gpuDevice == RenderResources::DeviceGeneration()) RenderResources::ReleaseMesh(gpuVao, gpuVbo, gpuIbo);
}

// Clamps each channel to 0..1 before scaling, so bright colours saturate instead of spilling into
// the next byte. The added 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128. Red lands in the
// lowest byte.
uint32_t PackColor(const Color& c) {
  auto b = [](float v) { return uint32_t(Mathf::Clamp01(v) * 255.0f + 0.5f); };
  return b(c.r) | b(c.g) << 8 | b(c.b) << 16 | b(c.a) << 24;
}

// Raises the version, which is what makes the renderer upload again, then rebuilds the bounding
// sphere. An empty mesh gets a zero sphere at the origin, since the code below reads vertices[0].
void Mesh::MarkChanged() {
  ++version_;
  if (vertices.empty()) {
    boundsCenter_ = {};
    boundsRadius_ = 0;
    return;
  }
  Vector3 lo{vertices[0].px, vertices[0].py, vertices[0].pz}, hi = lo;
  for (auto& v : vertices) {
    lo = {std::min(lo.x, v.px), std::min(lo.y, v.py), std::min(lo.z, v.pz)};
    hi = {std::max(hi.x, v.px), std::max(hi.y, v.py), std::max(hi.z, v.pz)};
  }
  // The centre is the middle of the axis-aligned box and the radius reaches the farthest vertex
  // from it. This encloses the mesh but need not be the smallest such sphere.
  boundsCenter_ = (lo + hi) * 0.5f;
  float r2 = 0;
  for (auto& v : vertices) r2 = std::max(r2, (Vector3{v.px, v.py, v.pz} - boundsCenter_).SqrMagnitude());
  boundsRadius_ = std::sqrt(r2);
}

void Mesh::Append(const Mesh& o, const Matrix4& m, const Color& tint) {
  const uint32_t base = uint32_t(vertices.size());
  // Normals go by the inverse transpose of the upper 3 x 3 (m[col][row]).
  const Matrix4 inv = m.Inverse();
  auto normal = [&](Vector3 n) {
    return Vector3{inv.m[0][0] * n.x + inv.m[0][1] * n.y + inv.m[0][2] * n.z,
                   inv.m[1][0] * n.x + inv.m[1][1] * n.y + inv.m[1][2] * n.z,
                   inv.m[2][0] * n.x + inv.m[2][1] * n.y + inv.m[2][2] * n.z}
        .Normalized();
  };
  // White would leave the bytes as they are, so the multiplication is skipped for it.
  const bool tinted = !(tint == Color::white());
  const uint32_t t = PackColor(tint);
  auto mul = [&](uint32_t c) {
    uint32_t out = 0;
    // Multiplies byte by byte with rounding: 128 * 128 = 16384, plus 127, over 255 gives 64. A
    // tint byte of 255 returns the vertex byte exactly.
    for (int shift = 0; shift < 32; shift += 8)
      out |= ((((c >> shift) & 0xFFu) * ((t >> shift) & 0xFFu) + 127) / 255) << shift;
    return out;
  };
  for (const Vertex& v : o.vertices) {
    Vector3 p = m.MultiplyPoint3x4({v.px, v.py, v.pz});
    Vector3 n = normal({v.nx, v.ny, v.nz});
    vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, v.u, v.v, tinted ? mul(v.rgba) : v.rgba});
  }
  // A mirroring transform turns every triangle inside out: swap two corners back.
  const Vector3 cx{m.m[0][0], m.m[0][1], m.m[0][2]}, cy{m.m[1][0], m.m[1][1], m.m[1][2]},
      cz{m.m[2][0], m.m[2][1], m.m[2][2]};
  // The triple product of the columns is the determinant of the 3 x 3. A scale of (-1, 1, 1) gives
  // -1, which marks a mirror; two mirrored axes cancel out to a positive value.
  const bool mirrored = Vector3::Dot(Vector3::Cross(cx, cy), cz) < 0;
  // Written as i + 2 < size, the test cannot underflow on an empty list, and it ignores a last
  // triangle that lacks corners.
  for (size_t i = 0; i + 2 < o.indices.size(); i += 3) {
    uint32_t a = base + o.indices[i], b = base + o.indices[i + 1], c = base + o.indices[i + 2];
    if (mirrored) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
  }
  MarkChanged();
}

namespace {

constexpr float kTau = 2 * Mathf::PI;

// Rows of (segments + 1) vertices; a seam column duplicates the first for UVs.
void GridIndices(Mesh& m, uint32_t base, int rows, int cols) {
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // `rows` and `cols` count cells, so a row holds cols + 1 vertices and b sits directly above
      // a. With base 0 and 4 columns, the cell at r = 1, c = 2 has a = 7 and b = 12, giving
      // triangles 7, 12, 8 and 8, 12, 13.
      uint32_t a = base + r * (cols + 1) + c, b = a + cols + 1;
      // Clockwise seen from outside (the front faces of this left-handed scene).
      m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
}

// Surface of revolution around y from a profile of (radius, y, normal r, normal y).
struct ProfilePoint {
  // Here v is the texture coordinate given to the whole row; u comes from the angle.
  float r, y, nr, ny, v;
};
void Revolve(Mesh& m, const std::vector<ProfilePoint>& profile, int segments) {
  uint32_t base = uint32_t(m.vertices.size());
  for (const auto& p : profile)
    for (int s = 0; s <= segments; ++s) {
      // s runs up to and including `segments`: the last column stands where the first does but
      // carries u = 1 instead of 0, so the texture does not run backwards over the closing strip.
      // Profiles must be listed so that the grid winding faces outwards, bottom to top on the
      // outer side.
      float a = kTau * s / segments;
      float ca = std::cos(a), sa = std::sin(a);
      m.vertices.push_back({p.r * ca, p.y, p.r * sa, p.nr * ca, p.ny, p.nr * sa, float(s) / segments, p.v});
    }
  GridIndices(m, base, int(profile.size()) - 1, segments);
}

// A fan around a centre vertex. The rim gets vertices of its own with a straight up or down
// normal, so a cap does not share smooth shading with the wall it closes. The winding flips with
// `up` to keep the front face outside.
void Disc(Mesh& m, float radius, float y, bool up, int segments) {
  uint32_t centre = uint32_t(m.vertices.size());
  float ny = up ? 1.0f : -1.0f;
  m.vertices.push_back({0, y, 0, 0, ny, 0, 0.5f, 0.5f});
  for (int s = 0; s <= segments; ++s) {
    float a = kTau * s / segments;
    m.vertices.push_back({radius * std::cos(a), y, radius * std::sin(a), 0, ny, 0, 0.5f + 0.5f * std::cos(a),
                          0.5f + 0.5f * std::sin(a)});
  }
  for (int s = 0; s < segments; ++s) {
    uint32_t a = centre + 1 + s, b = a + 1;
    if (up)
      m.indices.insert(m.indices.end(), {centre, b, a});
    else
      m.indices.insert(m.indices.end(), {centre, a, b});
  }
}

// One flat triangle; its corners are reordered when needed so that it faces away
// from `inside` (a point within the solid).
void FlatTriangle(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 inside) {
  Vector3 n = Vector3::Cross(b - a, c - a);
  // The squared cross product is the square of twice the area, so triangles below about 5e-7 in
  // area are dropped. Prism relies on this when its ridge shrinks to a point.
  if (n.SqrMagnitude() < 1e-12f) return;
  if (Vector3::Dot(n, a - inside) < 0) {
    // Swapping b and c reverses both the winding and the cross product, so negating n matches the
    // new order without computing it again.
    std::swap(b, c);
    n = n * -1.0f;
  }
  n = n.Normalized();
  uint32_t base = uint32_t(m.vertices.size());
  for (Vector3 p : {a, b, c}) m.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, 0.5f + p.x, 0.5f + p.y});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
}

}  // namespace

namespace Shapes {

std::shared_ptr<Mesh> Sphere(float radius, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= rings; ++r) {
    float phi = Mathf::PI * r / rings;  // from the bottom pole up
    // At the first and last ring nr is zero or nearly so: a whole row of vertices gathers at the
    // pole, and half the triangles of that strip have next to no area.
    float ny = -std::cos(phi), nr = std::sin(phi);
    profile.push_back({radius * nr, radius * ny, nr, ny, float(r) / rings});
  }
  auto m = std::make_shared<Mesh>();
  Revolve(*m, profile, segments);
  m->MarkChanged();
  // The flag lets the renderer replace the triangles by an exact sphere, so coarse spheres, such
  // as 8 segments by 4 rings, must keep it off to show their facets.
  m->sphere = segments >= 12 && rings >= 6;  // meant to look round, not faceted
  return m;
}

std::shared_ptr<Mesh> Box(Vector3 size) {
  auto m = std::make_shared<Mesh>();
  Vector3 h = size * 0.5f;
  // Each face: normal, and two in-plane axes u, v with u x v = -normal (left-handed
  // counter-clockwise from outside).
  struct Face {
    Vector3 n, u, v;
  };
  const Face faces[] = {{{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
                        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
  for (const Face& f : faces) {
    uint32_t base = uint32_t(m->vertices.size());
    // Corners go round the face: (-,-), (+,-), (+,+), (-,+) along u and v. For size (2, 1, 4) the
    // third corner of the -z face is (1, 1, -1) scaled by (1, 0.5, 2), which is (1, 0.5, -2).
    // Faces share no vertices, so their normals stay flat.
    for (int j = 0; j < 4; ++j) {
      float su = (j == 1 || j == 2) ? 1.0f : -1.0f, sv = (j >= 2) ? 1.0f : -1.0f;
      Vector3 p = Vector3::Scale(f.n + f.u * su + f.v * sv, h);
      m->vertices.push_back({p.x, p.y, p.z, f.n.x, f.n.y, f.n.z, su * 0.5f + 0.5f, sv * 0.5f + 0.5f});
    }
    m->indices.insert(m->indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  }
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments) {
  segments = std::max(segments, 3);
  auto m = std::make_shared<Mesh>();
  float h = height * 0.5f;
  Revolve(*m, {{radius, -h, 1, 0, 0}, {radius, h, 1, 0, 1}}, segments);
  Disc(*m, radius, h, true, segments);
  Disc(*m, radius, -h, false, segments);
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Capsule(float radius, float height, int segments, int rings) {
  segments = std::max(segments, 3);
  rings = std::max(rings, 2);
  // A height below two radii leaves no straight part, and the result is a sphere of `radius`,
  // taller than asked. Otherwise the equator row ending the bottom cap and the one starting the
  // top cap sit at -half and +half, and the grid strip between them is the wall.
  float half = std::max(height * 0.5f - radius, 0.0f);  // half the straight part
  std::vector<ProfilePoint> profile;
  for (int r = 0; r <= rings; ++r) {  // bottom cap
    float phi = 0.5f * Mathf::PI * r / rings;
    profile.push_back({radius * std::sin(phi), -half - radius * std::cos(phi), std::sin(phi), -std::cos(phi), 0});
  }
  for (int r = 0; r <= rings; ++r) {  // top cap
    float phi = 0.5f * Mathf::PI + 0.5f * Mathf::PI * r / rings;
    profile.push_back({radius * std::sin(phi), half - radius * std::cos(phi), std::sin(phi), -std::cos(phi), 0});
  }
  float total = height > 0 ? height : 1;
  // Texture v follows height: with radius 0.5 and height 2 the bottom pole gets 0, the equator
  // rows 0.25 and 0.75, the top pole 1. The fallback total of 1 avoids dividing by zero.
  for (auto& p : profile) p.v = (p.y + total * 0.5f) / total;
  auto m = std::make_shared<Mesh>();
  Revolve(*m, profile, segments);
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Torus(float radius, float tube, int segments, int sides) {
  segments = std::max(segments, 3);
  sides = std::max(sides, 3);
  auto m = std::make_shared<Mesh>();
  // Ring in the xz plane; the tube's cross-section profile.
  std::vector<ProfilePoint> profile;
  for (int s = 0; s <= sides; ++s) {
    float a = kTau * s / sides;
    // Outer side first, going up over the top, so the winding faces outwards.
    float cr = std::cos(a), cy = std::sin(a);
    // The last side repeats the first position with v = 1, closing the tube the way the seam
    // column closes the ring.
    profile.push_back({radius + tube * cr, tube * cy, cr, cy, float(s) / sides});
  }
  Revolve(*m, profile, segments);
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> RoundedBox(Vector3 size, float corner, int cornerSegments) {
  // A sphere of `corner` radius cut into octants, each pushed out to its inner box
  // corner. Seam rows and columns are doubled so the gaps between octants become
  // the flat faces; normals stay smooth across the rounded edges.
  corner = std::clamp(corner, 0.0f, 0.5f * std::min({size.x, size.y, size.z}));
  const int quarter = std::max(cornerSegments, 1);
  const int seg = quarter * 4, rings = quarter * 2;
  // Half extents of the box on whose corners the octant centres sit. The clamp on `corner` keeps
  // these from going negative.
  const Vector3 inner = size * 0.5f - Vector3{corner, corner, corner};
  struct Step {
    int i;
    int part;  // quadrant around y for columns, 0 lower / 1 upper for rows
  };
  std::vector<Step> cols, rows;
  for (int s = 0; s <= seg; ++s) {
    // At each interior quarter turn the column appears twice, at one angle but for two quadrants.
    // With cornerSegments 4, s = 4 yields parts 0 and 1, and the strip between them spans the flat
    // +z face.
    if (s > 0 && s < seg && s % quarter == 0) cols.push_back({s, s / quarter - 1});
    cols.push_back({s, std::min(s / quarter, 3)});
  }
  cols.back().part = 3;
  cols.push_back({seg, 0});  // the +x face closes the ring between quadrants 3 and 0
  for (int r = 0; r <= rings; ++r) {
    if (r == quarter) rows.push_back({r, 0});
    rows.push_back({r, r >= quarter ? 1 : 0});
  }
  const float signX[4] = {1, -1, -1, 1}, signZ[4] = {1, 1, -1, -1};
  auto m = std::make_shared<Mesh>();
  for (size_t ri = 0; ri < rows.size(); ++ri) {
    float phi = Mathf::PI * rows[ri].i / rings;
    float ny = -std::cos(phi), nr = std::sin(phi);
    for (size_t ci = 0; ci < cols.size(); ++ci) {
      float a = kTau * cols[ci].i / seg;
      int q = cols[ci].part;
      Vector3 n{nr * std::cos(a), ny, nr * std::sin(a)};
      // The part picks the octant's centre and the angles pick the direction from it, so doubled
      // columns differ in position but share their normal.
      Vector3 c{inner.x * signX[q], rows[ri].part ? inner.y : -inner.y, inner.z * signZ[q]};
      Vector3 p = c + n * corner;
      m->vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, float(ci) / (cols.size() - 1), float(ri) / (rows.size() - 1)});
    }
  }
  GridIndices(*m, 0, int(rows.size()) - 1, int(cols.size()) - 1);
  // The poles spread to four corners each: close the flat top and bottom.
  for (float sy : {1.0f, -1.0f}) {
    uint32_t b = uint32_t(m->vertices.size());
    // Multiplying z by sy mirrors the corner order for the bottom, so the same six indices face
    // outwards at both ends.
    float y = sy * (inner.y + corner);
    const float xs[4] = {-1, 1, 1, -1}, zs[4] = {-1, -1, 1, 1};
    for (int j = 0; j < 4; ++j)
      m->vertices.push_back({xs[j] * inner.x, y, zs[j] * sy * inner.z, 0, sy, 0, xs[j] * 0.5f + 0.5f, zs[j] * 0.5f + 0.5f});
    m->indices.insert(m->indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
  }
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Quad(Vector2 size) {
  auto m = std::make_shared<Mesh>();
  float hx = size.x * 0.5f, hy = size.y * 0.5f;
  m->vertices = {{-hx, -hy, 0, 0, 0, -1, 0, 0},
                 {hx, -hy, 0, 0, 0, -1, 1, 0},
                 {hx, hy, 0, 0, 0, -1, 1, 1},
                 {-hx, hy, 0, 0, 0, -1, 0, 1}};
  m->indices = {0, 2, 1, 0, 3, 2};
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Cone(float radius, float radiusTop, float height, int segments) {
  segments = std::max(segments, 3);
  radius = std::max(radius, 0.0f);
  radiusTop = std::max(radiusTop, 0.0f);
  auto m = std::make_shared<Mesh>();
  float h = height * 0.5f;
  // The slant's outward normal in the (radius, y) plane.
  float nr = height, ny = radius - radiusTop, len = std::sqrt(nr * nr + ny * ny);
  // Zero height with equal radii has no slant to take a normal from; it falls back to pointing
  // straight out. Normally (height, radius - radiusTop) is scaled to length 1: height 2 and radii
  // 0.5 and 0 give about (0.97, 0.24).
  if (len < 1e-6f) len = nr = 1, ny = 0;
  Revolve(*m, {{radius, -h, nr / len, ny / len, 0}, {radiusTop, h, nr / len, ny / len, 1}}, segments);
  if (radiusTop > 0) Disc(*m, radiusTop, h, true, segments);
  if (radius > 0) Disc(*m, radius, -h, false, segments);
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Prism(Vector3 size, float ridge) {
  auto m = std::make_shared<Mesh>();
  const Vector3 h = size * 0.5f;
  const float rz = h.z * std::clamp(ridge, 0.0f, 1.0f);
  const Vector3 a{-h.x, -h.y, -h.z}, b{h.x, -h.y, -h.z}, c{h.x, -h.y, h.z}, d{-h.x, -h.y, h.z};
  const Vector3 r0{0, h.y, -rz}, r1{0, h.y, rz};
  // Inside the solid whatever the ridge: a third of the way up the middle.
  const Vector3 in{0, -h.y / 3, 0};
  FlatTriangle(*m, a, b, r0, in);  // the -z end
  FlatTriangle(*m, c, d, r1, in);  // the +z end
  for (auto [p, q] : {std::pair{b, c}, std::pair{d, a}}) {  // the two slopes
    // Pairs each base corner with the ridge end on its own side in z, so p, q, top1, top0 go round
    // the slope without crossing. At ridge 0 both ends coincide and the second triangle vanishes.
    Vector3 top0 = p.x > 0 ? r0 : r1, top1 = p.x > 0 ? r1 : r0;
    FlatTriangle(*m, p, q, top1, in);
    FlatTriangle(*m, p, top1, top0, in);
  }
  FlatTriangle(*m, a, c, b, in);
  FlatTriangle(*m, a, d, c, in);
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Star(int points, float radius, float innerRadius, float depth, float bulge) {
  points = std::max(points, 3);
  auto m = std::make_shared<Mesh>();
  const int n = points * 2;
  std::vector<Vector3> rim(n);
  for (int i = 0; i < n; ++i) {
    float a = 0.5f * Mathf::PI + kTau * i / n;  // the first point straight up
    float r = i % 2 == 0 ? radius : innerRadius;
    rim[i] = {r * std::cos(a), r * std::sin(a), 0};
  }
  const float h = depth * 0.5f;
  const Vector3 front{0, 0, -h - bulge}, back{0, 0, h + bulge};
  // Even rim points are tips, odd ones notches. Each rim edge yields one front, one back and two
  // wall triangles, so five points make 10 edges and 40 triangles.
  for (int i = 0; i < n; ++i) {
    Vector3 p = rim[i], q = rim[(i + 1) % n];
    Vector3 pf{p.x, p.y, -h}, qf{q.x, q.y, -h}, pb{p.x, p.y, h}, qb{q.x, q.y, h};
    // The front and back turn away from the middle, each wall away from the axis.
    Vector3 wallIn = (p + q) * 0.25f;
    FlatTriangle(*m, front, pf, qf, Vector3{0, 0, 0});
    FlatTriangle(*m, back, qb, pb, Vector3{0, 0, 0});
    FlatTriangle(*m, pf, qf, qb, wallIn);
    FlatTriangle(*m, pf, qb, pb, wallIn);
  }
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Lathe(const std::vector<Vector2>& profile, int segments) {
  segments = std::max(segments, 3);
  auto m = std::make_shared<Mesh>();
  const size_t n = profile.size();
  // One point spans no surface; the caller gets an empty mesh, not null.
  if (n < 2) return m;
  auto same = [&](size_t i, size_t j) { return (profile[i] - profile[j]).SqrMagnitude() < 1e-12f; };
  // A segment's outward normal in the (radius, y) plane, for a profile going up.
  auto segmentNormal = [&](size_t i) {
    Vector2 d = profile[i + 1] - profile[i];
    return Vector2{d.y, -d.x}.Normalized();
  };
  float total = 0;
  for (size_t i = 0; i + 1 < n; ++i) total += (profile[i + 1] - profile[i]).Magnitude();
  std::vector<ProfilePoint> pts;
  float run = 0;
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) run += (profile[i] - profile[i - 1]).Magnitude();
    Vector2 nrm{0, 0};
    // Averages the normals of the neighbouring segments, leaving out zero-length ones. In (0,0),
    // (1,0), (1,0), (1,2) the first copy of the doubled point takes (0,-1) from the base and the
    // second (1,0) from the wall, which makes the sharp edge.
    if (i > 0 && !same(i, i - 1)) nrm = nrm + segmentNormal(i - 1);
    if (i + 1 < n && !same(i, i + 1)) nrm = nrm + segmentNormal(i);
    nrm = nrm.SqrMagnitude() > 1e-12f ? nrm.Normalized() : Vector2{1, 0};
    // Texture v is the share of the profile's length covered so far, so uneven point spacing does
    // not stretch it.
    pts.push_back({std::max(profile[i].x, 0.0f), profile[i].y, nrm.x, nrm.y, total > 0 ? run / total : 0});
  }
  Revolve(*m, pts, segments);
  m->MarkChanged();
  return m;
}

std::shared_ptr<Mesh> Faceted(const Mesh& src) {
  auto m = std::make_shared<Mesh>();
  m->vertices.reserve(src.indices.size());
  m->indices.reserve(src.indices.size());
  for (size_t i = 0; i + 2 < src.indices.size(); i += 3) {
    // Copies corners per triangle because a shared vertex could hold just one normal. The stored
    // winding decides which way the new normal points, and the new mesh leaves `sphere` false, so
    // the facets are drawn.
    const Vertex* v[3] = {&src.vertices[src.indices[i]], &src.vertices[src.indices[i + 1]],
                          &src.vertices[src.indices[i + 2]]};
    Vector3 a{v[0]->px, v[0]->py, v[0]->pz}, b{v[1]->px, v[1]->py, v[1]->pz}, c{v[2]->px, v[2]->py, v[2]->pz};
    Vector3 n = Vector3::Cross(b - a, c - a);
    if (n.SqrMagnitude() < 1e-14f) continue;  // poles and seams
    n = n.Normalized();
    uint32_t base = uint32_t(m->vertices.size());
    for (const Vertex* s : v) m->vertices.push_back({s->px, s->py, s->pz, n.x, n.y, n.z, s->u, s->v, s->rgba});
    m->indices.insert(m->indices.end(), {base, base + 1, base + 2});
  }
  m->MarkChanged();
  return m;
}

}  // namespace Shapes

}  // namespace tt
