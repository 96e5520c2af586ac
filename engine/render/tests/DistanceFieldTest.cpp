#include "engine/render/DistanceField.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tt {
namespace {

TEST(DistanceField, ADiscsFieldIsItsRadiusLessTheDistanceFromItsCentre) {
  const int n = 64;
  const float c = 31.5f, radius = 20;
  std::vector<uint8_t> mask(n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) mask[y * n + x] = std::hypot(x - c, y - c) <= radius;
  std::vector<float> d;
  SignedDistance(mask, n, n, d);
  float worst = 0;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float truth = radius - std::hypot(x - c, y - c);
      worst = std::max(worst, std::fabs(d[y * n + x] - truth));
      if (std::fabs(truth) > 1) {
        EXPECT_EQ(d[y * n + x] > 0, truth > 0) << x << "," << y;
      }
    }
  // A pixel grid holds the edge to within a pixel.
  EXPECT_LT(worst, 1.0f);
}

TEST(DistanceField, MasksWithoutAnEdgeAndTheGlyphEncoding) {
  std::vector<float> d;
  SignedDistance(std::vector<uint8_t>(12, 0), 4, 3, d);
  EXPECT_EQ(d[5], -7);
  SignedDistance(std::vector<uint8_t>(12, 1), 4, 3, d);
  EXPECT_EQ(d[5], 7);

  // A 32 x 32 block rendered at twice the size it is stored: 16 x 16 stored
  // pixels plus the 4-pixel margin on every side.
  std::vector<uint8_t> coverage(32 * 32, 255), field;
  int w = 0, h = 0;
  GlyphDistanceField(coverage.data(), 32, 32, 32, 2, 4, field, w, h);
  ASSERT_EQ(w, 24);
  ASSERT_EQ(h, 24);
  auto at = [&](int x, int y) { return int(field[y * w + x]); };
  EXPECT_GE(at(12, 12), 250);  // deep inside: the reach's end
  EXPECT_LE(at(0, 0), 5);    // the margin's corner: far outside
  EXPECT_NEAR(at(4, 12), 143, 3);  // half a pixel inside the edge: 127.5 + 0.5 / 4 * 127.5
  EXPECT_NEAR(at(3, 12), 112, 3);  // half a pixel outside
}

}  // namespace
}  // namespace tt
