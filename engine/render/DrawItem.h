#pragma once
// One draw of the GL renderer's camera pass, with the values of its object the
// GPU reads per instance (internal to engine/render).
#include <cstdint>

#include "engine/core/Math.h"

namespace tt {

class Material;
class Mesh;
class PropertyList;

// Per-object values of an instanced draw, resolved once per object and frame from
// its world matrix, its material and its property block. Laid out as the vertex
// shader's instance attributes read them.
struct Instance {
  float model[16];  // column-major
  float normal[9];  // inverse transpose of the model's 3 x 3, column-major
  float color[4];   // "_Color" of the block, else the material's colour
  float params[4];  // smoothness, "_Lighting" ("_AnimLerp" for Energy), "_Fill", "_EnergyValue"
};

struct DrawItem {
  Mesh* mesh;
  const Material* material;
  int sortingOrder;
  float depth;          // along the camera's view axis
  uint8_t program = 0;  // the renderer's shader variant, chosen when it sorts
  // Small meshes remade every frame (texts, particles, trails): a run of them is
  // drawn as one mesh of their vertices in world space.
  bool merge = false;
  Instance instance;
};

// A draw of `mesh` with `material` at `model`; `block` (may be null) overrides
// the material's values for this object only.
DrawItem MakeDrawItem(Mesh* mesh, const Material* material, const PropertyList* block, int sortingOrder, const Matrix4& model,
                      float depth);

}  // namespace tt
