#pragma once
// The sub-formats inside level rows, and the weighted draws over their weights.
//
// Pair lists ("11003_2;10005_12"): items separated by ";", empty items skipped,
// each item a key and a value joined by "_". Integer lists ("40_30_20_10"):
// integers separated by "_". Bad items are logged under `what` and skipped (pair
// lists) or weigh 0 (weight lists, so later positions keep their meaning).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace game {

// Key -> value pairs in text order; keys are unique.
using IntPairs = std::vector<std::pair<int32_t, int32_t>>;

// Uniform integer in [minInclusive, maxExclusive), like the engine random.
using RandomIntSource = std::function<int32_t(int32_t minInclusive, int32_t maxExclusive)>;

namespace LevelText {

// Appends the pairs of `text` to `out`. A key already in `out` is a content error:
// logged, and the first occurrence is kept.
void Analysis(std::string_view text, IntPairs& out, const std::string& what);

// Replaces `out` with the weights of an integer list; negative or unreadable
// entries weigh 0.
void ParseWeights(std::string_view text, std::vector<int32_t>& out, const std::string& what);

// Appends the integers of a list (scripted ball values); unreadable or
// non-positive entries are logged and skipped.
void ParseValues(std::string_view text, std::vector<int32_t>& out, const std::string& what);

// Sum and running sums of `weights`; both saturate below INT32_MAX so a draw over
// [1, sum + 1) stays in range.
void RunningSums(const std::vector<int32_t>& weights, int32_t& sum, std::vector<int32_t>& scale);

// The weighted walk: r uniform in [1, sum], then the smallest k with r <= S[k]
// (the last entry is taken without comparing). Gives -1 without drawing when the
// table has fewer than `minEntries` entries, no entries, or a sum <= 0.
int32_t WeightedIndex(const std::vector<int32_t>& scale, int32_t sum, size_t minEntries,
                      const RandomIntSource& random);

}  // namespace LevelText

}  // namespace game
