/*
 * Reads, edits and writes the level table as text, and tunes its levels from lab results.
 * ParseLevelTable keeps each row as its raw line under its level number; Cell and SetCell split a
 * row only when asked and find the column by its header name. KeepTuned carries the table's steps
 * and goals over to a design, while TuneLevel moves a level's steps, or failing that one goal,
 * toward the curve's target win rate. Both read numbers through a strict parser, so a malformed
 * cell counts as no value.
 */
#include "tools/levels/Content.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/core/Json.h"
#include "tools/levels/Design.h"

namespace tt::levels {

namespace {

// Keeps empty cells: "5||" gives three. Even an empty row gives one cell, so callers may read
// index 0 without a check.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t bar = row.find('|', start);
    // On the last cell bar is npos, and substr cuts the oversized length at the end of the row.
    out.push_back(row.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

std::string Join(const std::vector<std::string>& cells) {
  std::string s;
  for (size_t i = 0; i < cells.size(); ++i) s += (i ? "|" : "") + cells[i];
  return s;
}

int ColumnOf(const LevelTable& t, const std::string& column) {
  const auto names = Cells(t.header);
  const auto it = std::find(names.begin(), names.end(), column);
  return it == names.end() ? -1 : int(it - names.begin());
}

// True only when the whole string is a number, so "" and "12a" both fail. v may have been
// overwritten even then: "12a" leaves 12 in it.
bool Int(const std::string& s, int& v) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

bool ParseLevelTable(const std::string& text, LevelTable& t, std::string& error) {
  t = LevelTable{};
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (t.header.empty()) {
      t.header = line;
      // Rows are keyed by their cell 0 below, so the level has to be the first column.
      if (ColumnOf(t, "level") != 0) {
        error = "the level table's first column is not \"level\"";
        return false;
      }
      continue;
    }
    int level = 0;
    if (!Int(Cells(line)[0], level) || t.rows.count(level)) {
      error = "bad or repeated level in row \"" + line + "\"";
      return false;
    }
    t.rows[level] = line;
  }
  // A header without rows is accepted; only a text with no filled line is an error.
  if (t.header.empty()) error = "the level table is empty";
  return !t.header.empty();
}

std::string LevelTableText(const LevelTable& t) {
  std::string s = t.header + "\n";
  for (const auto& [level, row] : t.rows) s += row + "\n";
  return s;
}

// An unknown column, an unknown level and a row too short all give an empty string, which Int then
// refuses.
std::string Cell(const LevelTable& t, int level, const std::string& column) {
  const int c = ColumnOf(t, column);
  const auto it = t.rows.find(level);
  if (c < 0 || it == t.rows.end()) return {};
  const auto cells = Cells(it->second);
  return size_t(c) < cells.size() ? cells[size_t(c)] : std::string();
}

void SetCell(LevelTable& t, int level, const std::string& column, const std::string& value) {
  const int c = ColumnOf(t, column);
  auto it = t.rows.find(level);
  if (c < 0 || it == t.rows.end()) return;
  auto cells = Cells(it->second);
  // A short row is padded with empty cells first: setting column 3 of "7|20" to 9 gives "7|20||9".
  if (size_t(c) >= cells.size()) cells.resize(size_t(c) + 1);
  cells[size_t(c)] = value;
  it->second = Join(cells);
}

// Takes the table's values only if all of them fit. The goals must name the same items in the same
// order as the design's, each with a count from 1 up to what is countable. On false the design is
// unchanged, because it is written only after the last check.
bool KeepTuned(const LevelTable& t, LevelDesign& d) {
  if (!t.rows.count(d.level)) return false;
  std::vector<Goal> old;
  for (const char* column : {"goal_1", "goal_2"}) {
    std::istringstream in(Cell(t, d.level, column));
    // Goals are written as item_count and separated by semicolons, so "5_20;6_15" is two goals.
    // Both columns go into one list.
    for (std::string item; std::getline(in, item, ';');) {
      Goal g;
      const size_t us = item.find('_');
      if (us == std::string::npos || !Int(item.substr(0, us), g.item) || !Int(item.substr(us + 1), g.count))
        return false;
      old.push_back(g);
    }
  }
  int steps = 0;
  if (old.size() != d.goals.size() || !Int(Cell(t, d.level, "step"), steps)) return false;
  for (size_t i = 0; i < old.size(); ++i) {
    const auto can = d.countable.find(old[i].item);
    if (old[i].item != d.goals[i].item || can == d.countable.end() || old[i].count > can->second || old[i].count < 1)
      return false;
  }
  d.goals = old;
  d.steps = steps;
  // The grade depends on the steps, so it is worked out again for the kept number.
  d.grade = GradeFor(d.level, steps);
  return true;
}

bool ParseLabReport(const std::string& text, std::vector<LabLevel>& out, std::string& error) {
  out.clear();
  const Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("levels") || !j["levels"].is_array()) {
    error = "not a lab report";
    return false;
  }
  for (const Json& e : j["levels"]) {
    // A missing level falls back to a null value, which fails the integer test like a wrong type
    // does. Entries read before the bad one stay in out.
    if (!e.is_object() || !e.value("level", Json()).is_number_integer()) {
      error = "a lab report entry without its level";
      return false;
    }
    LabLevel l;
    l.level = e["level"].get<int>();
    l.runs = e.value("runs", 0);
    l.wins = e.value("wins", 0);
    l.timeouts = e.value("timeouts", 0);
    l.errors = e.value("errors", int64_t(0));
    out.push_back(l);
  }
  return true;
}

std::set<int32_t> HeldInIce(const std::string& layoutText) {
  std::set<int32_t> held;
  std::istringstream in(layoutText);
  for (std::string line; std::getline(in, line);) {
    const auto cells = Cells(line);
    int type = 0, item = 0;
    if (cells.size() < 7 || !Int(cells[3], type) || type != 12009) continue;
    const std::string& rel = cells[6];
    // The item is the part before the first underscore, or the whole cell if there is none.
    if (Int(rel.substr(0, rel.find('_')), item) && item > 11005 && item != 12010) held.insert(item);
  }
  return held;
}

// Makes at most one change to the level's row: its steps if they can move, otherwise the count of
// one goal. A default result means the row was left alone.
Tuned TuneLevel(const Curve& curve, const LabLevel& lab, LevelTable& table, const std::set<int32_t>& fixed,
                const Tuning& tuning, const std::map<int32_t, int32_t>& countable) {
  int steps = 0;
  if (lab.runs <= 0 || !Int(Cell(table, lab.level, "step"), steps)) return {};
  // A positive error means the level is won less often than it should be, so it has to become
  // easier.
  const double target = curve.Target(lab.level), error = target - lab.WinRate();
  // A few runs say little: leave a level alone while its miss is within one
  // standard error of the target's win rate over that many runs.
  const double noise = std::sqrt(std::max(target * (1 - target), 0.01) / lab.runs);
  // Beyond the curve's ceiling or floor a level moves even inside the tolerance,
  // once it has enough runs to say so.
  constexpr int kBoundRuns = 8;
  const double rate = lab.WinRate();
  const bool outOfBounds = lab.runs >= kBoundRuns && ((rate > curve.ceiling && target < curve.ceiling) ||
                                                      (rate < curve.floor && target > curve.floor));
  // With a target of 0.5 and 25 runs the noise is sqrt(0.25 / 25) = 0.1, so a miss of 0.08 is
  // ignored however small the tolerance. The lower limit of 0.01 keeps the noise from vanishing at
  // targets near 0 or 1.
  if (!outOfBounds && std::abs(error) <= std::max(curve.tolerance, noise)) return {};
  const std::string who = "level " + std::to_string(lab.level) + ": won " + std::to_string(lab.wins) + "/" +
                          std::to_string(lab.runs) + " for " + std::to_string(int(std::lround(target * 100))) + "%, ";
  // For example, 30 steps, an error of 0.2 and a gain of 0.5 give 3 more steps.
  int delta = int(std::lround(steps * error * tuning.gain));
  // A miss that got this far moves at least one step, even when the product rounds to 0.
  if (delta == 0) delta = error > 0 ? 1 : -1;
  delta = std::clamp(delta, -tuning.maxDown, tuning.maxUp);
  // The first clamp limits the size of one move, this one the total. A level already at its limit
  // gets next equal to steps and goes on to the goals.
  const int next = std::clamp(steps + delta, tuning.minSteps, tuning.maxSteps);
  if (next != steps) {
    SetCell(table, lab.level, "step", std::to_string(next));
    SetCell(table, lab.level, "grade", std::to_string(GradeFor(lab.level, next)));
    return {who + "steps " + std::to_string(steps) + " -> " + std::to_string(next)};
  }
  // Out of steps to move: a level too hard asks less of its largest goal; one too
  // easy asks more of the goal with the most left on the board.
  const bool easier = error > 0;
  // Asking for more needs to know how many of each item the board holds.
  if (!easier && countable.empty()) return {};
  std::string bestColumn;
  std::vector<std::string> bestItems;
  size_t bestIndex = 0;
  // The score to beat is 1 when easing, so a goal of 1 is never cut, and 0 when hardening, so a
  // goal needs at least one spare item. Ties stay with the earlier goal.
  int bestCount = 0, bestScore = easier ? 1 : 0;
  for (const char* column : {"goal_1", "goal_2"}) {
    const std::string text = Cell(table, lab.level, column);
    std::vector<std::string> items;
    std::istringstream in(text);
    for (std::string item; std::getline(in, item, ';');)
      if (!item.empty()) items.push_back(item);
    for (size_t i = 0; i < items.size(); ++i) {
      int count = 0;
      const size_t us = items[i].find('_');
      int item = 0;
      if (us == std::string::npos || !Int(items[i].substr(0, us), item) || fixed.count(item)) continue;
      if (!Int(items[i].substr(us + 1), count)) continue;
      int score = count;
      if (!easier) {
        const auto on = countable.find(item);
        score = on == countable.end() ? 0 : on->second - count;
      }
      if (score > bestScore) {
        bestColumn = column;
        bestItems = items;
        bestIndex = i;
        bestCount = count;
        bestScore = score;
      }
    }
  }
  if (bestColumn.empty()) return easier ? Tuned{who + "nothing left to ease", true} : Tuned{};
  // Half of the relative miss, but at least 1: a goal of 40 with an error of 0.2 changes by 4, to
  // 36 when easing or to 44 when hardening if 4 more are left on the board.
  const int share = std::max(1, int(std::lround(bestCount * std::abs(error) * 0.5)));
  const int count = easier ? std::max(1, bestCount - share) : bestCount + std::min(share, bestScore);
  std::string& item = bestItems[bestIndex];
  item = item.substr(0, item.find('_') + 1) + std::to_string(count);
  std::string text;
  // The whole column is written back, so its other goals keep their place and count.
  for (const std::string& i : bestItems) text += (text.empty() ? "" : ";") + i;
  SetCell(table, lab.level, bestColumn, text);
  return {who + bestColumn + " asks " + text};
}

}  // namespace tt::levels
