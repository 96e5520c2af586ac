/*
 * Computes the largest centred viewport with the design screen's proportions and maps window
 * pixels back through it.
 */
#include "engine/platform/Letterbox.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"

namespace tt {

Letterbox Letterbox::Fit(int dw, int dh) {
  Letterbox b;
  b.drawableWidth = std::max(dw, 1);
  b.drawableHeight = std::max(dh, 1);
  // The tighter axis sets the scale: 1000 x 960 gives min(0.926, 0.5), so the viewport is 540 x
  // 960 at x = 230.
  b.scale = std::min(b.drawableWidth / float(Screen::width), b.drawableHeight / float(Screen::height));
  b.width = std::max(1, int(std::lround(Screen::width * b.scale)));
  b.height = std::max(1, int(std::lround(Screen::height * b.scale)));
  b.x = (b.drawableWidth - b.width) / 2;
  b.y = (b.drawableHeight - b.height) / 2;
  return b;
}

Vector2 Letterbox::DrawableToDesign(float px, float py) const {
  float fromBottom = drawableHeight - py;
  return {(px - x) / scale, (fromBottom - y) / scale};
}

}  // namespace tt
