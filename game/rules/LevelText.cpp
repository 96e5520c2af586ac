/*
 * Turns the text cells of the level table into numbers and draws from the resulting weights. A bad
 * item is logged and either skipped or weighed 0, so one typo does not cost the whole cell.
 * Weights become running sums ahead of the draws, and each draw compares one random number with
 * those sums.
 */
#include "game/rules/LevelText.h"

#include <algorithm>
#include <climits>

#include "Frame/tables/TXTParse.h"
#include "engine/core/Log.h"

namespace game {

namespace LevelText {
namespace {

using Utils::Tables::SplitCells;
using Utils::Tables::Trim;

// A non-empty decimal integer (an empty text is not the table's -1 here).
bool ReadInt(std::string_view text, int32_t& out) {
  text = Trim(text);
  if (text.empty()) return false;
  std::string why;
  return Utils::Tables::ParseInt(text, out, why);
}

}  // namespace

void Analysis(std::string_view text, IntPairs& out, const std::string& what) {
  for (std::string_view item : SplitCells(text, ';')) {
    if (Trim(item).empty()) continue;
    auto parts = SplitCells(item, '_');
    int32_t key = 0, value = 0;
    if (parts.size() != 2 || !ReadInt(parts[0], key) || !ReadInt(parts[1], value)) {
      Log::DebugError(what + ": \"" + std::string(item) + "\" is not two integers joined by _; skipped");
      continue;
    }
    auto same = [key](const auto& p) { return p.first == key; };
    // Keys already in `out` count too, so a caller can merge two cells by passing the same list
    // twice.
    if (std::find_if(out.begin(), out.end(), same) != out.end()) {
      Log::DebugError(what + ": key " + std::to_string(key) + " repeats; the first one is kept");
      continue;
    }
    out.emplace_back(key, value);
  }
}

void ParseWeights(std::string_view text, std::vector<int32_t>& out, const std::string& what) {
  out.clear();
  if (Trim(text).empty()) return;
  for (std::string_view item : SplitCells(text, '_')) {
    int32_t w = 0;
    if (!ReadInt(item, w)) {
      Log::DebugError(what + ": weight \"" + std::string(item) + "\" is not an integer; it weighs 0");
      // A bad weight keeps its place as 0, because the position of a weight is the index a draw
      // returns.
      w = 0;
    } else if (w < 0) {
      Log::DebugError(what + ": weight " + std::to_string(w) + " is negative; it weighs 0");
      w = 0;
    }
    out.push_back(w);
  }
}

void ParseValues(std::string_view text, std::vector<int32_t>& out, const std::string& what) {
  if (Trim(text).empty()) return;
  for (std::string_view item : SplitCells(text, '_')) {
    int32_t v = 0;
    if (!ReadInt(item, v) || v <= 0) {
      Log::DebugError(what + ": ball value \"" + std::string(item) + "\" is not a positive integer; skipped");
      continue;
    }
    out.push_back(v);
  }
}

void RunningSums(const std::vector<int32_t>& weights, int32_t& sum, std::vector<int32_t>& scale) {
  // One below the int32 limit, so that the draw's `sum + 1` cannot overflow.
  constexpr int64_t kMax = INT32_MAX - 1;
  int64_t s = 0;
  scale.clear();
  for (int32_t w : weights) {
    s = std::min<int64_t>(s + w, kMax);
    scale.push_back(static_cast<int32_t>(s));
  }
  sum = static_cast<int32_t>(s);
}

int32_t WeightedIndex(const std::vector<int32_t>& scale, int32_t sum, size_t minEntries,
                      const RandomIntSource& random) {
  const size_t n = scale.size();
  if (n == 0 || n < minEntries || sum <= 0) return -1;
  const float r = static_cast<float>(random(1, sum + 1));
  // Weights 10, 0, 30 give sums 10, 10, 40: a draw of 10 picks index 0, while 11 passes over index
  // 1 and lands on index 2.
  if (r <= static_cast<float>(scale[0])) return 0;
  for (size_t i = 0; i + 1 < n; ++i) {
    // The last entry is taken without a comparison, as all lower sums have been ruled out.
    if (i + 1 == n - 1) return static_cast<int32_t>(n - 1);
    if (r > static_cast<float>(scale[i]) && r <= static_cast<float>(scale[i + 1])) return static_cast<int32_t>(i + 1);
  }
  return -1;
}

}  // namespace LevelText

}  // namespace game
