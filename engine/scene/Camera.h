#pragma once
// A camera: projection, culling mask and draw order, plus the conversions between
// world, viewport and screen points. Screen points are design pixels (see Screen).
// Left-handed: the camera looks along its transform's +z.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Scene.h"

namespace tt {

enum class CameraClear { Skybox, SolidColor, Depth, Nothing };

class Camera : public Component {
 public:
  Camera();
  ~Camera() override;

  bool orthographic = false;
  float fieldOfView = 60.0f;      // vertical, degrees
  float orthographicSize = 5.0f;  // half the view height in world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0;                // lower draws first
  uint32_t cullingMask = Layers::Everything;
  CameraClear clearFlags = CameraClear::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

  Matrix4 viewMatrix() const;
  Matrix4 projectionMatrix() const;
  Matrix4 viewProjection() const { return projectionMatrix() * viewMatrix(); }

  // Screen points: x, y in design pixels; z is the distance along the view axis.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  // Origin and direction of the ray through a screen point.
  void ScreenPointToRay(Vector2 screen, Vector3& origin, Vector3& direction) const;

  // Every live camera, in creation order.
  static const std::vector<Camera*>& All();
  // The first enabled camera tagged "MainCamera", else the first enabled one.
  static Camera* main();
};

}  // namespace tt
