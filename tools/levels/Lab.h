#pragma once
// Plays levels with the game's level lab (EXE --headless --lab A-B --report FILE),
// split over several lab processes at once. A run's seed depends only on its level
// and number (see app/Lab.h), so the split changes nothing in the results.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/levels/Content.h"

namespace tt::levels {

struct LabCommand {
  std::string game = "build/tumbletown", assets = "assets";
  int runs = 4;
  int jobs = 1;  // lab processes at once
};

// first..last cut into at most `jobs` consecutive ranges of nearly equal size.
std::vector<std::pair<int, int>> SplitRange(int first, int last, int jobs);

// Plays first..last with lab seed `seed`; `out` gets the levels in order. On a
// failure returns false with `error` naming the range that failed.
bool PlayLab(const LabCommand& lab, int first, int last, uint64_t seed, std::vector<LabLevel>& out,
             std::string& error);

}  // namespace tt::levels
