/*
 * Converts positions between the UI and the 3-D scene by going through screen space: one camera
 * projects a point to the screen, and the other camera turns that screen point into the target
 * space. The cameras are read from CommonRoot on every call, so a replaced camera takes effect at
 * once.
 */
#include "Frame/uitools/RectTransformTool.h"

#include "Frame/app/CommonRoot.h"
#include "engine/scene/Camera.h"
#include "engine/ui/RectTransform.h"

using tt::Vector2;
using tt::Vector3;

tt::Vector3 RectTransformTool::UIToWorldPos(const tt::Transform* rect, float z) {
  if (!rect) return {};
  Vector3 p = rect->position();
  Vector2 screen = tt::RectTransformUtility::WorldToScreenPoint(CommonRoot::UICamera.get(), p);
  return ScreenToWorldPos(screen, z);
}

tt::Vector3 RectTransformTool::UIToWorldPos(Vector2 uiPos, float z) {
  // The UI point is taken to lie on the z = 0 plane. `z` is used only for the main camera's
  // distance.
  Vector2 screen = tt::RectTransformUtility::WorldToScreenPoint(CommonRoot::UICamera.get(), {uiPos.x, uiPos.y, 0});
  return ScreenToWorldPos(screen, z);
}

tt::Vector3 RectTransformTool::ScreenToWorldPos(Vector2 screenPos, float dis) {
  tt::Camera* cam = CommonRoot::MainCamera.get();
  // Without a main camera, (100, 200) at distance 5 comes back as (100, 200, 5).
  if (!cam) return {screenPos.x, screenPos.y, dis};
  return cam->ScreenToWorldPoint({screenPos.x, screenPos.y, dis});
}

tt::Vector3 RectTransformTool::WorldPosToUI(Vector3 worldPos, const tt::Transform* rectTrans) {
  Vector2 screen = tt::RectTransformUtility::WorldToScreenPoint(CommonRoot::MainCamera.get(), worldPos);
  return WorldPosToUI(screen, rectTrans);
}

tt::Vector3 RectTransformTool::WorldPosToUI(Vector2 screenPos, const tt::Transform* rectTrans) {
  auto* rt = dynamic_cast<const tt::RectTransform*>(rectTrans);
  // The cast also yields null for a null `rectTrans`. Zero is returned here and when the
  // projection fails, but it is also a valid local point, so callers cannot tell failure from the
  // origin.
  if (!rt) return {};
  Vector2 local;
  if (!tt::RectTransformUtility::ScreenPointToLocalPointInRectangle(rt, screenPos, CommonRoot::UICamera.get(), local))
    return {};
  return {local.x, local.y, 0};
}
