#pragma once
// Seedable random source. Integer ranges include min and exclude max (an empty
// range returns min); float ranges include both ends.
#include <cstdint>
#include <random>

namespace tt {

class Random {
 public:
  static void InitState(uint64_t seed);
  static int Range(int minInclusive, int maxExclusive);
  static float Range(float minInclusive, float maxInclusive);
  static float value();  // [0, 1]
  static std::mt19937_64& Engine();
  // A stream of its own for what only shows (particle systems), seeded with the
  // game's seed: adding or removing an effect never shifts the game's draws.
  static std::mt19937_64& EffectsEngine();
};

}  // namespace tt
