/*
 * Turns the text of a "|" table into raw rows and converts single cells to numbers, vectors and
 * colours. ReadRawRows cuts the text with SplitLines, cuts a line with SplitCells, and runs the
 * first cell through ParseInt as the row ID. The cells are views into the caller's text, so that
 * text must outlive the rows. The public converters write their output only on success, so a
 * failed cell keeps the value the caller put there.
 */
#include "Frame/tables/TXTParse.h"

#include <charconv>
#include <cmath>
#include <unordered_set>

#include "engine/core/Log.h"

namespace Utils::Tables {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  // The index runs one past the last character so that a final line without a terminator is still
  // pushed. In "a\r\nb" the \n finds start equal to i, so CR LF makes no empty line.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
      if (i > start) lines.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  return lines;
}

// Returns one cell more than there are separators, so even an empty line gives one empty cell and
// cells[0] exists for ReadRawRows. "a|" gives "a" and "".
std::vector<std::string_view> SplitCells(std::string_view line, char sep) {
  std::vector<std::string_view> cells;
  size_t start = 0;
  while (true) {
    size_t bar = line.find(sep, start);
    if (bar == std::string_view::npos) {
      cells.push_back(line.substr(start));
      return cells;
    }
    cells.push_back(line.substr(start, bar - start));
    start = bar + 1;
  }
}

std::string_view Trim(std::string_view s) {
  constexpr std::string_view ws = " \t\r\n\f\v";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

namespace {
std::string Quote(std::string_view s) {
  // Cells in messages are cut short: a hostile cell must not flood the log.
  if (s.size() > 64) return "\"" + std::string(s.substr(0, 64)) + "...\"";
  return "\"" + std::string(s) + "\"";
}
}  // namespace

bool ParseInt(std::string_view cell, int32_t& out, std::string& why) {
  std::string_view s = Trim(cell);
  if (s.empty()) {
    out = -1;
    return true;
  }
  // from_chars accepts a minus sign but no plus.
  if (s.front() == '+') s.remove_prefix(1);
  int32_t v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec == std::errc::result_out_of_range) {
    why = "value " + Quote(cell) + " is out of the 32-bit integer range";
    return false;
  }
  // p short of the end means trailing characters: "12x" stops at x and is rejected.
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) {
    why = "input " + Quote(cell) + " is not an integer";
    return false;
  }
  out = v;
  return true;
}

bool ParseFloat(std::string_view cell, float& out, std::string& why) {
  std::string_view s = Trim(cell);
  if (s.empty()) {
    why = "empty cell is not a number";
    return false;
  }
  if (s.front() == '+') s.remove_prefix(1);
  float v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // from_chars also reads "nan" and "inf"; isfinite turns them away.
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) {
    why = "input " + Quote(cell) + " is not a finite decimal number";
    return false;
  }
  out = v;
  return true;
}

namespace {
bool ParseFloats(std::string_view cell, float* out, size_t n, std::string& why) {
  auto parts = SplitCells(cell, ',');
  if (parts.size() < n) {
    why = "input " + Quote(cell) + " has " + std::to_string(parts.size()) + " of " + std::to_string(n) +
          " comma-separated numbers";
    return false;
  }
  for (size_t i = 0; i < n; ++i)
    if (!ParseFloat(parts[i], out[i], why)) return false;
  return true;
}
}  // namespace

bool ParseVector3(std::string_view cell, tt::Vector3& out, std::string& why) {
  // Parsed into a local array first, so a bad third number leaves out untouched.
  float v[3];
  if (!ParseFloats(cell, v, 3, why)) return false;
  out = {v[0], v[1], v[2]};
  return true;
}

bool ParseColor(std::string_view cell, tt::Color& out, std::string& why) {
  float v[4];
  if (!ParseFloats(cell, v, 4, why)) return false;
  out = {v[0], v[1], v[2], v[3]};
  return true;
}

std::vector<RawRow> ReadRawRows(std::string_view text, const std::string& tableKey) {
  std::vector<RawRow> rows;
  auto lines = SplitLines(text);
  std::unordered_set<int32_t> seen;
  // Starts at 1 to skip the header, which is the first non-empty line.
  for (size_t i = 1; i < lines.size(); ++i) {
    RawRow row;
    row.cells = SplitCells(lines[i]);
    std::string why;
    std::string_view idCell = Trim(row.cells[0]);
    // Tested here because ParseInt would accept an empty cell as -1.
    if (idCell.empty())
      why = "empty ID cell is not an integer";
    else
      ParseInt(idCell, row.id, why);
    if (!why.empty()) {
      // A broken ID means the rest of the file cannot be trusted: stop here.
      Log::DebugError(tableKey + ":" + why);
      break;
    }
    // The first row with an ID wins; a later one is logged and skipped.
    if (!seen.insert(row.id).second) {
      Log::DebugError("表 " + tableKey + "第一列数据（ID）重复");
      continue;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace Utils::Tables
