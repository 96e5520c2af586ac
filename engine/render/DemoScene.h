#pragma once
// A board-like scene for looking at the renderer: the board camera with its effect
// camera, a directional light, a box wall frame, a heap of numbered balls, one
// effect-layer ball and one hidden ball. Used by the renderer's tests, benchmark
// and demo, and handy for tools.
#include <vector>

#include "engine/scene/Scene.h"

namespace tt {

class Camera;
class MeshRenderer;

struct DemoScene {
  Camera* mainCamera = nullptr;
  Camera* effectCamera = nullptr;
  std::vector<MeshRenderer*> balls;
  MeshRenderer* effectBall = nullptr;  // layer Effect_3D, behind the wall
  MeshRenderer* hiddenBall = nullptr;  // layer HideUI, in front of everything
  MeshRenderer* wall = nullptr;

  // Creates the scene in the world. `labels` adds a number text to every ball.
  static DemoScene Build(int ballCount, bool labels = true);
};

}  // namespace tt
