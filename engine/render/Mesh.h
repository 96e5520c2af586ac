#pragma once
// Triangle meshes on the CPU side, and the procedural shapes the game's templates
// compose its models from. The GL renderer uploads a mesh on first draw and again
// only after MarkChanged().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace tt {

struct Vertex {
  float px, py, pz;
  float nx, ny, nz;
  float u, v;
  uint32_t rgba = 0xFFFFFFFFu;  // vertex colour, bytes r, g, b, a in memory order
};

// Packs a colour into Vertex::rgba.
uint32_t PackColor(const Color& c);

class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;  // triangles, clockwise seen from outside

  // Call after editing vertices or indices; recomputes the bounds.
  void MarkChanged();
  uint32_t version() const { return version_; }
  Vector3 boundsCenter() const { return boundsCenter_; }
  float boundsRadius() const { return boundsRadius_; }

  // Appends `other` transformed by `m`: normals by its inverse transpose, so a
  // squashed sphere stays lit like an ellipsoid, and a mirroring `m` keeps the
  // triangles facing out. `tint` multiplies the vertex colours.
  void Append(const Mesh& other, const Matrix4& m, const Color& tint = Color::white());

  // A round sphere of Shapes::Sphere (not a faceted one): the renderer may draw
  // the exact sphere of the bounds instead of the triangles.
  bool sphere = false;

  // GPU handles, owned by the renderer (released when the mesh dies).
  uint32_t gpuVao = 0, gpuVbo = 0, gpuIbo = 0;
  uint32_t gpuVersion = 0;
  uint32_t gpuDevice = 0;  // RenderResources::DeviceGeneration() of the handles
  size_t gpuVertexCapacity = 0, gpuIndexCapacity = 0;

 private:
  uint32_t version_ = 1;
  Vector3 boundsCenter_{};
  float boundsRadius_ = 0;
};

// Procedural shapes, centred on the origin. Sizes are full extents unless named
// radius; `segments` are around the axis (y), `rings` along it.
namespace Shapes {
std::shared_ptr<Mesh> Sphere(float radius = 0.5f, int segments = 32, int rings = 16);
std::shared_ptr<Mesh> Box(Vector3 size = {1, 1, 1});
std::shared_ptr<Mesh> Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 32);
std::shared_ptr<Mesh> Capsule(float radius = 0.5f, float height = 2.0f, int segments = 32, int rings = 8);
std::shared_ptr<Mesh> Torus(float radius = 0.5f, float tube = 0.15f, int segments = 32, int sides = 12);
std::shared_ptr<Mesh> RoundedBox(Vector3 size = {1, 1, 1}, float corner = 0.1f, int cornerSegments = 4);
// A quad in the xy plane facing -z (towards the default camera).
std::shared_ptr<Mesh> Quad(Vector2 size = {1, 1});
// A frustum along y, `radius` at the bottom and `radiusTop` at the top (0: a
// cone). Few segments make pyramids, their corners on the x and z axes.
std::shared_ptr<Mesh> Cone(float radius = 0.5f, float radiusTop = 0.0f, float height = 2.0f, int segments = 32);
// A prism over a size.x by size.z base, size.y high, its ridge along z: `ridge` is
// the ridge's share of size.z (1: a gable roof, 0: a pyramid, between: a hip
// roof). Flat faces.
std::shared_ptr<Mesh> Prism(Vector3 size = {1, 1, 1}, float ridge = 1.0f);
// A star in the xy plane, its first point up, `depth` thick along z. Each face
// rises `bulge` towards its centre, so every arm shows a lit and a shaded facet.
std::shared_ptr<Mesh> Star(int points = 5, float radius = 0.5f, float innerRadius = 0.25f, float depth = 0.2f,
                           float bulge = 0.1f);
// A surface of revolution around y through profile points (radius, y) listed
// bottom to top. Begin and end on the axis for a closed solid; a point given twice
// in a row is a sharp edge (the normals do not blend across it).
std::shared_ptr<Mesh> Lathe(const std::vector<Vector2>& profile, int segments = 32);
// A copy with one normal per triangle: the low-poly faceted look.
std::shared_ptr<Mesh> Faceted(const Mesh& m);
}  // namespace Shapes

}  // namespace tt
