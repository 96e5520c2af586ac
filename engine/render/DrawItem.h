#pragma once
// One draw of the GL renderer's camera pass (internal to engine/render).
#include "engine/core/Math.h"

namespace tt {

class Material;
class Mesh;
class PropertyList;

struct DrawItem {
  Mesh* mesh;
  const Material* material;
  const PropertyList* block;  // may be null
  int sortingOrder;
  Matrix4 model;
  float depth;  // along the camera's view axis
};

}  // namespace tt
