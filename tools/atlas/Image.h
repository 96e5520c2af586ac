#pragma once
// The pixels the atlas tool passes around: straight (not premultiplied) RGBA,
// rows top first, as PNG files store them.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace atlas {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(size_t(w) * h * 4, 0) {}
  uint8_t* At(int x, int y) { return rgba.data() + (size_t(y) * width + x) * 4; }
  const uint8_t* At(int x, int y) const { return rgba.data() + (size_t(y) * width + x) * 4; }
};

// Box-filters `src` down (or up) to w x h, averaging premultiplied colour so
// transparent pixels do not darken the edges.
Image Resample(const Image& src, int w, int h);

}  // namespace atlas
