#include "game/balls/PairSweep.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {
// Balls on a board sit side by side: a handful of pairs per ball at most, so room
// for this many keeps the first pair of a warm box from growing the buffers.
constexpr size_t kPairsPerBall = 8;
constexpr size_t kBalls = 64;
}  // namespace

PairSweep::PairSweep() {
  pos_.reserve(kBalls);
  reach_.reserve(kBalls);
  byX_.reserve(kBalls);
  first_.reserve(kBalls + 1);
  pairs_.reserve(kPairsPerBall * kBalls);
  others_.reserve(kPairsPerBall * kBalls);
}

void PairSweep::Clear() {
  pos_.clear();
  reach_.clear();
}

void PairSweep::Add(tt::Vector3 pos, float reach) {
  pos_.push_back(pos);
  reach_.push_back(reach);
}

void PairSweep::Build() {
  const auto n = static_cast<uint32_t>(pos_.size());
  byX_.clear();
  pairs_.clear();
  others_.clear();
  if (pairs_.capacity() < kPairsPerBall * n) {
    pairs_.reserve(kPairsPerBall * std::max<size_t>(n, kBalls));
    others_.reserve(pairs_.capacity());
  }
  float longest = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const tt::Vector3 p = pos_[i];
    // A ball off the numbers (NaN, infinite) is within no distance; it would also
    // break the sort's ordering.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) || !(reach_[i] >= 0)) continue;
    byX_.push_back(i);
    longest = std::max(longest, reach_[i]);
  }
  std::sort(byX_.begin(), byX_.end(),
            [this](uint32_t a, uint32_t b) { return pos_[a].x < pos_[b].x || (pos_[a].x == pos_[b].x && a < b); });
  // The window on x is a little wider than the longest reach, so rounding in the
  // distance can never drop a pair that the full measure keeps.
  const float window = longest * 1.001f + 1e-4f;
  for (size_t s = 0; s < byX_.size(); ++s) {
    const uint32_t a = byX_[s];
    for (size_t t = s + 1; t < byX_.size(); ++t) {
      const uint32_t b = byX_[t];
      if (pos_[b].x - pos_[a].x > window) break;
      const uint32_t i = std::min(a, b), j = std::max(a, b);
      if (tt::Vector3::Distance(pos_[i], pos_[j]) <= reach_[i]) pairs_.push_back(uint64_t{i} << 32 | j);
    }
  }
  std::sort(pairs_.begin(), pairs_.end());
  first_.assign(n + 1, 0);
  for (const uint64_t key : pairs_) {
    ++first_[(key >> 32) + 1];
    others_.push_back(static_cast<uint32_t>(key));
  }
  for (uint32_t i = 0; i < n; ++i) first_[i + 1] += first_[i];
}

std::span<const uint32_t> PairSweep::After(size_t i) const {
  if (i + 1 >= first_.size()) return {};
  return {others_.data() + first_[i], others_.data() + first_[i + 1]};
}

}  // namespace game
