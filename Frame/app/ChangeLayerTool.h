#pragma once
#include "engine/scene/Scene.h"

struct ChangeLayerTool {
  // Sets the layer on `tran`'s object and its subtree. A subtree whose root is
  // already on `layer` is taken as done and not visited.
  static void ChangeLayer(tt::Transform* tran, int layer);
};
