/*
 * Scales straight-alpha pictures by area averaging: each target pixel sums the source pixels under
 * its footprint, weighted by overlap and alpha, and is then divided back to straight colour.
 */
#include "tools/atlas/Image.h"

#include <algorithm>
#include <cmath>

namespace atlas {

Image Resample(const Image& src, int w, int h) {
  Image out(w, h);
  // A zero-sized source or target returns the cleared image as it is, before the loops read pixels
  // that do not exist.
  if (src.width <= 0 || src.height <= 0 || w <= 0 || h <= 0) return out;
  const double sx = double(src.width) / w, sy = double(src.height) / h;
  for (int y = 0; y < h; ++y) {
    const double y0 = y * sy, y1 = (y + 1) * sy;
    for (int x = 0; x < w; ++x) {
      const double x0 = x * sx, x1 = (x + 1) * sx;
      double acc[4] = {0, 0, 0, 0}, area = 0;
      // Every source pixel the target pixel's footprint touches, by its overlap.
      for (int yy = int(std::floor(y0)); yy < std::min(src.height, int(std::ceil(y1))); ++yy) {
        const double wy = std::min<double>(y1, yy + 1) - std::max<double>(y0, yy);
        for (int xx = int(std::floor(x0)); xx < std::min(src.width, int(std::ceil(x1))); ++xx) {
          // Going from 3 columns to 2, sx is 1.5: target 0 spans 0 to 1.5, so source 0 weighs 1
          // and source 1 weighs 0.5.
          const double wgt = wy * (std::min<double>(x1, xx + 1) - std::max<double>(x0, xx));
          const uint8_t* p = src.At(xx, yy);
          const double a = p[3] / 255.0;
          acc[0] += p[0] * a * wgt;
          acc[1] += p[1] * a * wgt;
          acc[2] += p[2] * a * wgt;
          acc[3] += a * wgt;
          area += wgt;
        }
      }
      uint8_t* o = out.At(x, y);
      const double a = area > 0 ? acc[3] / area : 0;
      // Colour is divided by the summed alpha, not by the area, so a half-covered red edge stays
      // at 255 and only its alpha drops, to 128.
      for (int c = 0; c < 3; ++c) o[c] = uint8_t(acc[3] > 0 ? std::clamp(std::lround(acc[c] / acc[3]), 0L, 255L) : 0);
      o[3] = uint8_t(std::clamp(std::lround(a * 255), 0L, 255L));
    }
  }
  return out;
}

}  // namespace atlas
