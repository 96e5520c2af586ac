#pragma once
// Signed distance fields of glyph bitmaps, for texts that draw their edge and
// outline in the shader: the exact Euclidean distance transform of a binary image
// (Felzenszwalb and Huttenlocher), inside positive, outside negative.
#include <cstdint>
#include <vector>

namespace tt {

// For each pixel of the w x h mask (non-zero = inside), the distance in pixels from
// its centre to the shape's edge: positive inside, negative outside. A mask
// without inside (or without outside) pixels gives -(w + h) (or +(w + h)) everywhere.
void SignedDistance(const std::vector<uint8_t>& mask, int w, int h, std::vector<float>& out);

// A glyph of `hiW` x `hiH` coverage bytes (rows top first, `pitch` bytes apart,
// inside from 128), rasterised `scale` times larger than it is stored, as a field
// of ceil(hiW / scale) + 2 * pad by ceil(hiH / scale) + 2 * pad bytes, the glyph
// `pad` pixels in from the top left: 128 on the edge, 255 `pad` pixels inside and
// beyond, 0 `pad` pixels outside and beyond. Rows top first.
void GlyphDistanceField(const uint8_t* coverage, int hiW, int hiH, int pitch, int scale, int pad,
                        std::vector<uint8_t>& out, int& outW, int& outH);

}  // namespace tt
