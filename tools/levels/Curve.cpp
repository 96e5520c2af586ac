/*
 * Reads the curve's text into settings and bands, checks them, and answers what a level should ask
 * for. Parsing goes in two passes: the first turns each line into a setting or a band, the second
 * walks the bands in order and checks what one line cannot show, such as gaps and kinds played too
 * early. Problems are collected as messages, not thrown, so one run can report many. Once parsed,
 * Target finds a level's band through BandOf and bends that band's win rate for hard and breather
 * levels.
 */
#include "tools/levels/Curve.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <sstream>

#include "engine/core/Files.h"

namespace tt::levels {

namespace {

// A carriage return is stripped at the end only, which is enough for text with Windows line ends.
std::string Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

std::vector<std::string> Split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cell;
  std::istringstream in(s);
  while (std::getline(in, cell, sep)) out.push_back(Trim(cell));
  // getline gives nothing after a final separator, so the empty last cell is added by hand: "a|b|"
  // must give three cells, or a row with an empty last column would fail the cell count.
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

// The whole text must be one finite number: "5x", an empty cell, "inf" and "nan" are all refused.
bool Number(const std::string& s, double& v) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(v);
}

// "a-b" or a single "a" (then lo = hi). Negative bounds are not needed.
bool ParseRange(const std::string& s, Range& r) {
  // The search starts at the second character, so a leading minus is read as a sign and not as the
  // separator. The order of the bounds is left to the caller, because a win range may fall, as in
  // "0.8-0.62".
  const size_t dash = s.find('-', 1);
  if (dash == std::string::npos) {
    if (!Number(s, r.lo)) return false;
    r.hi = r.lo;
    return true;
  }
  return Number(s.substr(0, dash), r.lo) && Number(s.substr(dash + 1), r.hi);
}

// The last column, holes, may be left out of the header (then no band has one).
const char* const kColumns[] = {"from", "to",   "win",     "kinds",    "new",  "hp",
                                "slots", "fill", "weights", "specials", "holes"};
constexpr size_t kColumnCount = sizeof(kColumns) / sizeof(kColumns[0]);

// "id_weight;id_weight..." of numbered (10001-10011) and special (11001-11005) balls.
bool HoleWeights(const std::string& cell) {
  // An empty cell is valid and means the band sets no holes of its own. A trailing ";" is not, as
  // it leaves an entry without "_".
  if (cell.empty()) return true;
  for (const std::string& entry : Split(cell, ';')) {
    const size_t sep = entry.find('_');
    double id = 0, weight = 0;
    if (sep == std::string::npos || !Number(entry.substr(0, sep), id) || !Number(entry.substr(sep + 1), weight) ||
        weight < 0 || !((id >= 10001 && id <= 10011) || (id >= 11001 && id <= 11005)))
      return false;
  }
  return true;
}

// The kinds of the first levels: every player has met them by level 30.
constexpr size_t kBaseKinds = 13;

}  // namespace

// The order matters: IsBaseKind takes the first kBaseKinds entries as the base kinds, so a new
// kind belongs after them.
const std::vector<std::string>& KnownKinds() {
  static const std::vector<std::string> kinds = {
      "crate", "bucket", "pot",  "wall",  "paper",    "rock",    "ice",       "bomb",  "cannon",  "hole",
      "lock",  "chain",  "iron", "rock3", "icecrate", "icebomb", "crossfire", "rock4", "ironmaze"};
  return kinds;
}

bool IsBaseKind(const std::string& kind) {
  const auto& k = KnownKinds();
  return std::find(k.begin(), k.begin() + kBaseKinds, kind) != k.begin() + kBaseKinds;
}

// The pointer points into `bands` and lasts only while that vector is unchanged; a level outside
// the bands gives null.
const Band* Curve::BandOf(int level) const {
  for (const Band& b : bands)
    if (level >= b.from && level <= b.to) return &b;
  return nullptr;
}

// With a band 31-40, win 0.8-0.62 and the default settings, level 35 lies 4/9 along, giving 0.72,
// and as a hard level drops to 0.64. Level 36 gives 0.70 and, as a breather, rises to 0.76.
double Curve::Target(int level) const {
  const Band* b = BandOf(level);
  if (!b) return 0;
  // A band of one level would divide by zero, so it uses the range's low end.
  const double t = b->to > b->from ? double(level - b->from) / double(b->to - b->from) : 0.0;
  double w = b->win.At(t);
  // Levels before the designed ones keep the plain band rate, without dips or breathers.
  if (level >= first) {
    if (IsHard(level)) w -= hardDip;
    if (IsBreather(level)) w += breather;
  }
  return std::clamp(w, 0.0, 1.0);
}

bool ParseCurve(const std::string& text, Curve& c, std::vector<std::string>& errors) {
  // Success is judged against this count, so messages already in the caller's list do not make
  // this parse fail.
  const size_t before = errors.size();
  c = Curve{};
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  bool header = false;
  size_t columns = kColumnCount;
  auto bad = [&](const std::string& what) { errors.push_back("curve line " + std::to_string(lineNo) + ": " + what); };
  while (std::getline(in, raw)) {
    ++lineNo;
    const std::string line = Trim(raw.substr(0, raw.find('#')));
    if (line.empty()) continue;
    // A "|" marks a table row even when it holds "=", so settings may stand before, between or
    // after the rows.
    if (const size_t eq = line.find('='); eq != std::string::npos && line.find('|') == std::string::npos) {
      const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
      double v = 0;
      if (!Number(value, v)) {
        bad("\"" + value + "\" is not a number");
        continue;
      }
      if (key == "first")
        c.first = int(v);
      else if (key == "last")
        c.last = int(v);
      else if (key == "seed")
        c.seed = uint64_t(v);
      else if (key == "hard_every")
        c.hardEvery = int(v);
      else if (key == "hard_dip")
        c.hardDip = v;
      else if (key == "breather")
        c.breather = v;
      else if (key == "tolerance")
        c.tolerance = v;
      else if (key == "ceiling")
        c.ceiling = v;
      else if (key == "floor")
        c.floor = v;
      else
        bad("unknown setting " + key);
      continue;
    }
    const std::vector<std::string> cells = Split(line, '|');
    if (!header) {
      header = true;
      columns = cells.size();
      bool same = columns == kColumnCount || columns == kColumnCount - 1;
      for (size_t i = 0; same && i < columns; ++i) same = cells[i] == kColumns[i];
      if (!same) bad("the table's header must be from|to|win|kinds|new|hp|slots|fill|weights|specials[|holes]");
      continue;
    }
    if (cells.size() != columns) {
      bad(std::to_string(cells.size()) + " cells, the header has " + std::to_string(columns));
      continue;
    }
    Band b;
    double from = 0, to = 0;
    if (!Number(cells[0], from) || !Number(cells[1], to) || from < 1 || to < from) {
      bad("from|to must be levels with from <= to");
      continue;
    }
    b.from = int(from);
    b.to = int(to);
    // Both ends are checked against both limits because the range may run downward.
    if (!ParseRange(cells[2], b.win) || b.win.lo < 0 || b.win.hi > 1 || b.win.hi < 0 || b.win.lo > 1)
      bad("win must be rates in [0, 1], as a-b");
    if (!cells[3].empty()) b.kinds = Split(cells[3], ',');
    b.introduces = cells[4];
    auto range = [&](const std::string& cell, Range& r, const char* name) {
      // An empty cell leaves the range at 0-0. That is accepted for bands outside the designed
      // levels; the second pass refuses it for the others.
      if (cell.empty()) return;
      if (!ParseRange(cell, r) || r.lo > r.hi || r.lo < 0) bad(std::string(name) + " must be a-b with a <= b");
    };
    range(cells[5], b.hp, "hp");
    range(cells[6], b.slots, "slots");
    range(cells[7], b.fill, "fill");
    b.weights = cells[8];
    b.specials = cells[9];
    if (columns == kColumnCount) b.holes = cells[10];
    if (!HoleWeights(b.holes)) bad("holes must be id_weight;... with ball ids (10001-10011, 11001-11005)");
    const auto& known = KnownKinds();
    for (const std::string& k : b.kinds)
      if (std::find(known.begin(), known.end(), k) == known.end()) bad("unknown kind " + k);
    if (!b.introduces.empty() && std::find(known.begin(), known.end(), b.introduces) == known.end())
      bad("unknown kind " + b.introduces);
    c.bands.push_back(b);
  }
  if (!header) errors.push_back("curve: no table");
  // Bands follow each other from level 1 to the last designed level.
  int next = 1;
  std::set<std::string> met;
  for (const Band& b : c.bands) {
    const std::string who = "band " + std::to_string(b.from) + "-" + std::to_string(b.to);
    if (b.from != next) errors.push_back(who + ": expected to start at level " + std::to_string(next));
    next = b.to + 1;
    // One level in common with first..last is enough to make a band designed and to demand its
    // full set of cells.
    const bool designed = b.to >= c.first && b.from <= c.last;
    if (designed) {
      if (b.kinds.empty() && b.introduces.empty()) errors.push_back(who + ": no kinds");
      if (b.weights.empty()) errors.push_back(who + ": no weights");
      // Checking the low ends is enough for the minimums, since `range` has already reported any
      // range that runs downward.
      if (b.slots.lo < 1 || b.hp.lo < 1 || b.fill.lo <= 0 || b.fill.hi > 1)
        errors.push_back(who + ": slots and hp need at least 1, fill a share in (0, 1]");
      // The introduction happens at the band's first level, which here would not be designed at
      // all.
      if (!b.introduces.empty() && b.from < c.first)
        errors.push_back(who + ": introduces " + b.introduces + " but starts before the designed levels");
    }
    // A kind is introduced once, and no band plays it before that.
    if (!b.introduces.empty() && met.count(b.introduces))
      errors.push_back(who + ": " + b.introduces + " was met before");
    // Bands before the designed levels add to `met` too, so a kind introduced there may be played
    // later on.
    if (!b.introduces.empty()) met.insert(b.introduces);
    for (const std::string& k : b.kinds)
      if (designed && !met.count(k) && k != b.introduces) {
        if (!IsBaseKind(k)) errors.push_back(who + ": plays " + k + " before a band introduces it");
      }
  }
  // `next` is one past the last band's end; without any bands the message names level 0.
  if (next <= c.last)
    errors.push_back("curve: the bands end at level " + std::to_string(next - 1) + ", before " +
                     std::to_string(c.last));
  if (c.first < 1 || c.last < c.first) errors.push_back("curve: first and last must be levels, first <= last");
  return errors.size() == before;
}

bool LoadCurve(const std::string& path, Curve& out, std::vector<std::string>& errors) {
  // When the file cannot be read, `out` keeps what it held.
  const std::optional<std::string> text = Files::ReadFile(path);
  if (!text) {
    errors.push_back("cannot read " + path);
    return false;
  }
  return ParseCurve(*text, out, errors);
}

}  // namespace tt::levels
