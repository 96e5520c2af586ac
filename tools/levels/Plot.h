#pragma once
// The level lab's picture: the bot's win rate per level as bars, the curve's
// target as a line.
#include <string>
#include <vector>

#include "tools/levels/Curve.h"

namespace tt::levels {

struct PlotLevel {
  int level = 0;
  double winRate = 0;
  bool trouble = false;  // a time-out or an error line in its runs
};

// RGBA pixels, rows top first. Bars within the curve's tolerance of the target
// are green, those off it orange, levels with trouble red; without a curve every
// bar is grey. Grid lines every 10 %, axis numbers every 20 % and 10 or 20 levels.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
};
Picture DrawPlot(const std::vector<PlotLevel>& levels, const Curve* curve);
bool WritePlot(const std::string& path, const std::vector<PlotLevel>& levels, const Curve* curve, std::string& error);

}  // namespace tt::levels
