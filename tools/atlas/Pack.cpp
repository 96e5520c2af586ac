/*
 * Pack tries page widths from 64 upwards by doubling, lays the images on shelves at each width and
 * keeps the layout of least area; Compose then copies the pixels to those places. Placements are
 * indexed like the caller's image list, not in sorted order. Both calls need the same PackOptions,
 * because the room left around an image must match the edge drawn there.
 */
#include "tools/atlas/Pack.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace atlas {

namespace {

// Shelf packing at a fixed width; returns the height used, or -1.
int PackAt(const std::vector<const Image*>& images, const std::vector<size_t>& order, int width, const PackOptions& o,
           std::vector<Placement>& out) {
  // Counted on both sides of each image: with the defaults, neighbours stand 2 * (3 + 2) = 10
  // pixels apart, the middle 4 transparent.
  const int border = o.extrude + o.gap;
  int x = 0, y = 0, shelf = 0;
  for (size_t i : order) {
    const int cw = images[i]->width + 2 * border, ch = images[i]->height + 2 * border;
    if (cw > width) return -1;
    if (x + cw > width) {
      y += shelf;
      x = 0;
      shelf = 0;
    }
    out[i] = {x + border, y + border};
    x += cw;
    shelf = std::max(shelf, ch);
  }
  return y + shelf;
}

}  // namespace

bool Pack(const std::vector<const Image*>& images, const PackOptions& o, std::vector<Placement>& out, int& pageWidth,
          int& pageHeight) {
  std::vector<size_t> order(images.size());
  std::iota(order.begin(), order.end(), size_t(0));
  // Tallest first, then widest: shelves fill evenly.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    if (images[a]->height != images[b]->height) return images[a]->height > images[b]->height;
    return images[a]->width > images[b]->width;
  });
  out.assign(images.size(), {});
  long best = -1;
  std::vector<Placement> trial(images.size());
  for (int width = 64; width <= o.maxWidth; width *= 2) {
    int height = PackAt(images, order, width, o, trial);
    if (height < 0 || height > o.maxHeight) continue;
    // No images give a height of 0; one row keeps the page from being empty.
    height = std::max(height, 1);
    long area = long(width) * height;
    // Strictly smaller, so on equal areas the narrower page, tried first, stays.
    if (best < 0 || area < best) {
      best = area;
      out = trial;
      pageWidth = width;
      pageHeight = height;
    }
  }
  return best >= 0;
}

Image Compose(const std::vector<const Image*>& images, const std::vector<Placement>& at, int pageWidth, int pageHeight,
              const PackOptions& o) {
  Image page(pageWidth, pageHeight);
  for (size_t i = 0; i < images.size(); ++i) {
    const Image& img = *images[i];
    if (img.width <= 0 || img.height <= 0) continue;
    // Runs past the image and clamps back: with extrude 3, rows -3 to 0 all copy row 0.
    for (int y = -o.extrude; y < img.height + o.extrude; ++y) {
      const int sy = std::clamp(y, 0, img.height - 1), py = at[i].y + y;
      if (py < 0 || py >= pageHeight) continue;
      for (int x = -o.extrude; x < img.width + o.extrude; ++x) {
        const int sx = std::clamp(x, 0, img.width - 1), px = at[i].x + x;
        if (px < 0 || px >= pageWidth) continue;
        std::memcpy(page.At(px, py), img.At(sx, sy), 4);
      }
    }
  }
  return page;
}

}  // namespace atlas
