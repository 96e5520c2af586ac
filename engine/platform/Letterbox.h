#pragma once
// Fits the 1080 x 1920 design screen into a window of any size: uniform scale,
// centred, black bars on the spare sides. Pure arithmetic, shared by the renderer
// (viewport) and the input source (window pixels to design pixels).
#include "engine/core/Math.h"

namespace tt {

struct Letterbox {
  // Drawable size in pixels and the design screen's viewport inside it, GL style
  // (origin bottom-left).
  int drawableWidth = 0, drawableHeight = 0;
  int x = 0, y = 0, width = 0, height = 0;
  float scale = 1;  // drawable pixels per design pixel

  static Letterbox Fit(int drawableWidth, int drawableHeight);
  // Window pixel (origin top-left, y down) to design pixel (origin bottom-left,
  // y up). Points on the bars map outside [0, 1080] x [0, 1920].
  Vector2 DrawableToDesign(float px, float py) const;
};

}  // namespace tt
