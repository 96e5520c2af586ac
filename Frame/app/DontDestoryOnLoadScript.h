#pragma once
#include "engine/scene/Scene.h"

// Keeps its object (and so its whole tree) across scene loads once it starts.
class DontDestoryOnLoadScript : public tt::Component {
 public:
  void Start() override;
};
