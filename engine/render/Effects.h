#pragma once
// Geometry for the particle systems and trails of engine/anim, rebuilt per camera
// each frame: particles as camera-facing quads, trails as camera-facing ribbons
// from the head through their points. Buffers are kept per effect and reused, so
// a warm frame allocates nothing.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/DrawItem.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace tt {

class Camera;
class Component;

class EffectMeshes {
 public:
  EffectMeshes();
  // Appends a transparent draw for every live effect on a layer in `mask`.
  void Collect(uint32_t mask, Vector3 camPos, Vector3 camFwd, Vector3 camRight, Vector3 camUp,
               std::vector<DrawItem>& transparent);
  // Drops the buffers of effects not seen for a while.
  void EndFrame();
  // Soft round sprite of particles (also the trails' cross-section fade).
  static std::shared_ptr<Texture> SoftDisc();

 private:
  struct Entry {
    Mesh mesh;
    uint64_t lastFrame = 0;
  };
  // The entry of `c`, made with room for this many vertices and indices.
  Entry& EntryFor(const Component* c, size_t vertices, size_t indices);
  std::unordered_map<const Component*, std::unique_ptr<Entry>> entries_;
  std::shared_ptr<Material> particleMaterial_, trailMaterial_;
  uint64_t frame_ = 0;
};

}  // namespace tt
