#pragma once
// The level tool's side of the content: the level table as text rows, the lab's
// report, and the tuning of a row toward the curve.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/levels/Curve.h"

namespace tt::levels {

// "Tables/Levels" as its header and one text row per level; rows the tool does
// not design are kept exactly as they are.
struct LevelTable {
  std::string header;
  std::map<int, std::string> rows;
};
bool ParseLevelTable(const std::string& text, LevelTable& out, std::string& error);
std::string LevelTableText(const LevelTable& t);

// A row's cells by column name ("step", "goal_1", ...).
std::string Cell(const LevelTable& t, int level, const std::string& column);
void SetCell(LevelTable& t, int level, const std::string& column, const std::string& value);

struct LevelDesign;
// A designed level that asks for the same items, in the same order, as the row it
// replaces keeps that row's tuned steps and goal counts (when the new board can
// count them), with the grade of those steps. Returns whether it did.
bool KeepTuned(const LevelTable& t, LevelDesign& d);

struct LabLevel {
  int level = 0, runs = 0, wins = 0, timeouts = 0;
  int64_t errors = 0;
  double WinRate() const { return runs > 0 ? double(wins) / runs : 0; }
};
// The levels of a `--lab ... --report FILE` report.
bool ParseLabReport(const std::string& json, std::vector<LabLevel>& out, std::string& error);

struct Tuning {
  int minSteps = 8, maxSteps = 90;
  double gain = 0.6;  // share of the steps moved per unit of win-rate error
  int maxUp = 12, maxDown = 6;
};

// Moves one level's steps (and star grade) toward the curve's win rate, unless
// it is within the curve's tolerance or the runs' standard error of it (and,
// over eight runs or more, within its ceiling and floor); when the
// steps are at their limit and the level is still too hard, its largest goal asks
// less (a share of it as large as half the miss, at least one); still too easy, the
// goal with the most left on the board (`countable`: item -> targets the layout
// yields; empty for a hand-made board) asks more by such a share, never beyond the
// board. Never a goal of an item in `fixed` (obstacles freed from ice must all
// count). `change` says what changed; `stuck` when the level is too hard and
// nothing is left to ease.
struct Tuned {
  std::string change;
  bool stuck = false;
};
Tuned TuneLevel(const Curve& curve, const LabLevel& lab, LevelTable& table, const std::set<int32_t>& fixed = {},
                const Tuning& tuning = {}, const std::map<int32_t, int32_t>& countable = {});
// Items held in ice in a layout's text: their goals must stay whole.
std::set<int32_t> HeldInIce(const std::string& layoutText);

}  // namespace tt::levels
