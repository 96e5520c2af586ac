#pragma once
// Creates the UI layer roots under the canvas and the scene roots under the main
// object, storing each scene root in its CommonRoot handle.
#include <string>

#include "engine/scene/Scene.h"
#include "engine/ui/RectTransform.h"

struct RootTools {
  // An empty object under the canvas at local zero, on the UI layer. Its rectangle
  // spans the whole canvas so views can anchor to the screen's edges.
  static tt::RectTransform* CreatCanvasChildRoot(const std::string& rootName);

  static tt::Transform* CreatePoolsRoot();
  static tt::Transform* CreateBallsRoot();
  static tt::Transform* CreateObstaclesRoot();
  static tt::Transform* Create3DEffectRoot();
  static tt::Transform* CreateEnergyRoot();
  static tt::Transform* CreateBallNumberRoot();
  static tt::Transform* CreateBallTrailRoot();
  static tt::Transform* CreatePropRoot();
  static tt::Transform* CreateBuildRoot();
};
