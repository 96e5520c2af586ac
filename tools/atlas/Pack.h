#pragma once
// Packs sprites into one page: shelves of decreasing height, each sprite with its
// edge pixels repeated `extrude` pixels outward (so filtering at its border never
// reads a neighbour) and `gap` transparent pixels between cells.
#include <vector>

#include "tools/atlas/Image.h"

namespace atlas {

struct PackOptions {
  int extrude = 3;
  int gap = 2;
  int maxWidth = 2048;
  int maxHeight = 4096;
};

struct Placement {
  int x = 0, y = 0;  // top-left of the sprite itself (inside its cell)
};

// Places every image; picks the page width (a power of two up to maxWidth) that
// gives the smallest page. False when they do not fit in maxWidth x maxHeight.
bool Pack(const std::vector<const Image*>& images, const PackOptions& options, std::vector<Placement>& out,
          int& pageWidth, int& pageHeight);

// Draws the placed images with their extruded edges into a page of that size.
Image Compose(const std::vector<const Image*>& images, const std::vector<Placement>& at, int pageWidth, int pageHeight,
              const PackOptions& options);

}  // namespace atlas
