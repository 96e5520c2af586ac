#pragma once
// SVG sources to pixels, through librsvg: the document's view box is fitted
// into the requested size.
#include <string>

#include "tools/atlas/Image.h"

namespace atlas {

// Renders `svg` at width x height. False with `error` set for a document librsvg
// cannot read.
bool RasteriseSvg(const std::string& svg, int width, int height, Image& out, std::string& error);

// The document's own size in pixels (its width and height attributes, else its
// view box). False when it states neither.
bool SvgSize(const std::string& svg, int& width, int& height, std::string& error);

}  // namespace atlas
