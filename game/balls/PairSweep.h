#pragma once
// Which balls of a box are within reach of each other, without comparing every
// pair: the balls are swept in order of x, and only those whose x lie within the
// longest reach are measured. Positions are read once per step (Add), and the
// pairs come back per ball in the order a check of every pair visits them (i
// ascending, then j ascending), so merges start in the same order as before.
// The buffers are kept between steps: a warm sweep allocates nothing.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace game {

class PairSweep {
 public:
  PairSweep();
  void Clear();
  // Ball `size()` at `pos`; it reaches a later ball within `reach` (its own
  // reach is used, as in a check of ball i against every later j).
  void Add(tt::Vector3 pos, float reach);
  size_t size() const { return pos_.size(); }
  // Finds the pairs among the balls added since Clear().
  void Build();
  // The balls j > i within ball i's reach, ascending.
  std::span<const uint32_t> After(size_t i) const;

 private:
  std::vector<tt::Vector3> pos_;
  std::vector<float> reach_;
  std::vector<uint32_t> byX_;     // indices of the measurable balls, by x
  std::vector<uint64_t> pairs_;   // i << 32 | j, sorted
  std::vector<uint32_t> first_;   // pairs_ of ball i: [first_[i], first_[i + 1])
  std::vector<uint32_t> others_;  // the j of each pair, in pairs_ order
};

}  // namespace game
