#include "engine/render/DistanceField.h"

#include <algorithm>
#include <cmath>

namespace tt {

namespace {

constexpr float kFar = 1e20f;

// Squared distance to the nearest feature (f = 0) along one line of n samples
// `stride` apart, in place: the lower envelope of the parabolas rooted at each sample.
void Transform1d(float* f, int n, int stride, std::vector<float>& line, std::vector<int>& v, std::vector<float>& z) {
  for (int q = 0; q < n; ++q) line[q] = f[q * stride];
  int k = 0;
  v[0] = 0;
  z[0] = -kFar;
  z[1] = kFar;
  for (int q = 1; q < n; ++q) {
    const float fq = line[q] + float(q) * float(q);
    float s = (fq - (line[v[k]] + float(v[k]) * float(v[k]))) / float(2 * (q - v[k]));
    while (s <= z[k]) {
      --k;
      s = (fq - (line[v[k]] + float(v[k]) * float(v[k]))) / float(2 * (q - v[k]));
    }
    ++k;
    v[k] = q;
    z[k] = s;
    z[k + 1] = kFar;
  }
  k = 0;
  for (int q = 0; q < n; ++q) {
    while (z[k + 1] < float(q)) ++k;
    const float d = float(q - v[k]);
    f[q * stride] = d * d + line[v[k]];
  }
}

void SquaredDistance(std::vector<float>& grid, int w, int h) {
  const int n = std::max(w, h);
  std::vector<float> line(static_cast<size_t>(n)), z(static_cast<size_t>(n) + 1);
  std::vector<int> v(static_cast<size_t>(n));
  for (int x = 0; x < w; ++x) Transform1d(grid.data() + x, h, w, line, v, z);
  for (int y = 0; y < h; ++y) Transform1d(grid.data() + size_t(y) * w, w, 1, line, v, z);
}

}  // namespace

void SignedDistance(const std::vector<uint8_t>& mask, int w, int h, std::vector<float>& out) {
  const size_t n = size_t(w) * size_t(h);
  out.assign(n, 0);
  std::vector<float> toInside(n), toOutside(n);
  bool anyIn = false, anyOut = false;
  for (size_t i = 0; i < n; ++i) {
    const bool in = mask[i] != 0;
    anyIn |= in;
    anyOut |= !in;
    toInside[i] = in ? 0 : kFar;
    toOutside[i] = in ? kFar : 0;
  }
  if (!anyIn || !anyOut) {
    std::fill(out.begin(), out.end(), float(anyIn ? w + h : -(w + h)));
    return;
  }
  SquaredDistance(toInside, w, h);
  SquaredDistance(toOutside, w, h);
  // The edge runs half a pixel beyond the last centre on either side.
  for (size_t i = 0; i < n; ++i) out[i] = mask[i] ? std::sqrt(toOutside[i]) - 0.5f : 0.5f - std::sqrt(toInside[i]);
}

void GlyphDistanceField(const uint8_t* coverage, int hiW, int hiH, int pitch, int scale, int pad,
                        std::vector<uint8_t>& out, int& outW, int& outH) {
  outW = (hiW + scale - 1) / scale + 2 * pad;
  outH = (hiH + scale - 1) / scale + 2 * pad;
  const int gw = outW * scale, gh = outH * scale, margin = pad * scale;
  std::vector<uint8_t> mask(size_t(gw) * size_t(gh), 0);
  for (int y = 0; y < hiH; ++y)
    for (int x = 0; x < hiW; ++x) mask[size_t(y + margin) * gw + size_t(x + margin)] = coverage[size_t(y) * pitch + x] >= 128;
  std::vector<float> dist;
  SignedDistance(mask, gw, gh, dist);
  // Each stored pixel: the mean over its block (the distance at the block's centre,
  // the field being nearly linear across it), in stored pixels, over +-pad.
  out.assign(size_t(outW) * size_t(outH), 0);
  const float toByte = 127.5f / float(pad) / float(scale * scale * scale);
  for (int y = 0; y < outH; ++y)
    for (int x = 0; x < outW; ++x) {
      float sum = 0;
      for (int by = 0; by < scale; ++by) {
        const float* row = dist.data() + size_t(y * scale + by) * gw + size_t(x * scale);
        for (int bx = 0; bx < scale; ++bx) sum += row[bx];
      }
      out[size_t(y) * outW + x] = uint8_t(std::clamp(127.5f + sum * toByte, 0.0f, 255.0f) + 0.5f);
    }
}

}  // namespace tt
