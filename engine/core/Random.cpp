/*
 * Keeps two Mersenne Twister streams that start from fixed seeds until InitState reseeds both;
 * Range and value draw only from g_rng.
 */
#include "engine/core/Random.h"

namespace tt {

namespace {
constexpr uint64_t kEffectsSalt = 0x9E3779B97F4A7C15u;
std::mt19937_64 g_rng{0x7475626Du};
std::mt19937_64 g_effects{0x7475626Du ^ kEffectsSalt};
}  // namespace

void Random::InitState(uint64_t seed) {
  g_rng.seed(seed);
  g_effects.seed(seed ^ kEffectsSalt);
}
std::mt19937_64& Random::Engine() { return g_rng; }
std::mt19937_64& Random::EffectsEngine() { return g_effects; }

int Random::Range(int lo, int hi) {
  if (hi <= lo) return lo;
  // The distribution includes both ends, so hi - 1 keeps hi out: Range(0, 3) gives 0, 1 or 2.
  std::uniform_int_distribution<int> d(lo, hi - 1);
  return d(g_rng);
}

float Random::Range(float lo, float hi) {
  if (hi < lo) std::swap(lo, hi);
  // 24 random bits over [0, 2^24] so both ends can come up.
  uint64_t bits = g_rng() % ((1u << 24) + 1);
  return lo + (hi - lo) * (static_cast<float>(bits) / static_cast<float>(1u << 24));
}

float Random::value() { return Range(0.0f, 1.0f); }

}  // namespace tt
