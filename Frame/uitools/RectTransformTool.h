#pragma once
// Conversions between the UI and the 3-D scene through the two cameras: the UI
// camera sees the canvas, the main camera the board and the town. Screen points
// are design pixels. A missing camera falls back to an overlay mapping (screen ==
// UI world), so headless tools without cameras still get sensible numbers.
#include "engine/core/Math.h"
#include "engine/scene/Scene.h"

class RectTransformTool {
 public:
  // The main camera's world point at distance `z` behind the screen point where the
  // UI camera sees `rect`'s position.
  static tt::Vector3 UIToWorldPos(const tt::Transform* rect, float z);
  // The same from a UI world position.
  static tt::Vector3 UIToWorldPos(tt::Vector2 uiPos, float z);
  // The main camera's world point for `screenPos` at distance `dis`.
  static tt::Vector3 ScreenToWorldPos(tt::Vector2 screenPos, float dis);
  // World point -> screen (main camera) -> local point in `rectTrans` as the UI
  // camera sees it, z = 0. Zero when `rectTrans` is not a UI rectangle.
  static tt::Vector3 WorldPosToUI(tt::Vector3 worldPos, const tt::Transform* rectTrans);
  // The same from a screen point.
  static tt::Vector3 WorldPosToUI(tt::Vector2 screenPos, const tt::Transform* rectTrans);
};
