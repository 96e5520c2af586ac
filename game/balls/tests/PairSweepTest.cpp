// The sweep finds exactly the pairs a check of every pair finds, in its order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include "game/balls/PairSweep.h"

namespace game {
namespace {

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

Pairs EveryPair(const std::vector<tt::Vector3>& pos, const std::vector<float>& reach) {
  Pairs out;
  for (uint32_t i = 0; i < pos.size(); ++i)
    for (uint32_t j = i + 1; j < pos.size(); ++j)
      if (tt::Vector3::Distance(pos[i], pos[j]) <= reach[i]) out.emplace_back(i, j);
  return out;
}

Pairs Swept(PairSweep& sweep, const std::vector<tt::Vector3>& pos, const std::vector<float>& reach) {
  sweep.Clear();
  for (size_t i = 0; i < pos.size(); ++i) sweep.Add(pos[i], reach[i]);
  sweep.Build();
  Pairs out;
  for (uint32_t i = 0; i < pos.size(); ++i)
    for (uint32_t j : sweep.After(i)) out.emplace_back(i, j);
  return out;
}

TEST(PairSweepTest, FindsWhatEveryPairFindsInItsOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::vector<tt::Vector3> pos;
    std::vector<float> reach;
  };
  const Case cases[] = {
      {"empty", {}, {}},
      {"one ball", {{0, 0, 0}}, {1}},
      {"exactly at reach", {{0, 0, 0}, {1, 0, 0}}, {1, 1}},
      {"just beyond reach", {{0, 0, 0}, {1.0001f, 0, 0}}, {1, 1}},
      {"same x, apart in y", {{0, 0, 0}, {0, 3, 0}, {0, 0.5f, 0}}, {1, 1, 1}},
      {"apart in z only", {{0, 0, 0}, {0, 0, 1.5f}}, {1, 1}},
      // The reach is the earlier ball's: the later one's does not count.
      {"reach of the earlier ball", {{0, 0, 0}, {1.5f, 0, 0}, {0, 0, 0}}, {1, 2, 2}},
      {"listed right to left", {{3, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {1.1f, 1.1f, 1.1f, 1.1f}},
      {"off the numbers", {{nan, 0, 0}, {0, 0, 0}, {0, nan, 0}, {inf, 0, 0}, {0.5f, 0, 0}}, {1, 1, 1, 1, 1}},
  };
  PairSweep sweep;
  for (const Case& c : cases) EXPECT_EQ(Swept(sweep, c.pos, c.reach), EveryPair(c.pos, c.reach)) << c.name;
}

TEST(PairSweepTest, AFullBoardAgreesWithEveryPair) {
  // Hundreds of balls heaped in the board, some stacked on the same spot, and
  // reaches that differ a little per ball; one sweep reused across boards.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> x(-4.4f, 4.4f), y(-6.5f, 5.5f), r(0.55f, 0.65f);
  PairSweep sweep;
  for (int board = 0; board < 20; ++board) {
    std::vector<tt::Vector3> pos;
    std::vector<float> reach;
    for (int i = 0; i < 320; ++i) {
      pos.push_back(i % 7 == 0 && i > 0 ? pos[i - 1] : tt::Vector3{x(rng), y(rng), 0});
      reach.push_back(2 * r(rng) + 0.1f);
    }
    EXPECT_EQ(Swept(sweep, pos, reach), EveryPair(pos, reach)) << "board " << board;
  }
}

}  // namespace
}  // namespace game
