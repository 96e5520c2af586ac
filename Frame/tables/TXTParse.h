#pragma once
// The "|" table format: lines split at CR and LF (empty lines dropped), a free
// header line, then one row per line whose first cell is the integer row ID.
// Cell conversions never read past a row or a cell; a bad cell reports why.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace Utils::Tables {

struct RawRow {
  int32_t id = 0;
  std::vector<std::string_view> cells;
};

// Non-empty lines of `text`, in order.
std::vector<std::string_view> SplitLines(std::string_view text);
std::vector<std::string_view> SplitCells(std::string_view line, char sep = '|');
std::string_view Trim(std::string_view s);

// Rows after the header, keyed by unique ID. Logs the duplicate-ID error and the
// unparseable-ID error (which ends the read) with `tableKey`.
std::vector<RawRow> ReadRawRows(std::string_view text, const std::string& tableKey);

// Cell conversions: true on success; on failure `why` says what is wrong.
bool ParseInt(std::string_view cell, int32_t& out, std::string& why);  // empty -> -1
bool ParseFloat(std::string_view cell, float& out, std::string& why);  // empty is an error
bool ParseVector3(std::string_view cell, tt::Vector3& out, std::string& why);
bool ParseColor(std::string_view cell, tt::Color& out, std::string& why);

}  // namespace Utils::Tables
