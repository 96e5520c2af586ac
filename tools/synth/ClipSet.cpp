/*
 * Makes the list of clips to write, as pairs of an id and a file name, either from a table with |
 * between its cells or from the ids that have recipes. A table row is dropped with a warning when
 * its id is not a plain integer or its name could lead out of the output folder. A row whose id
 * has no recipe is warned about but kept.
 */
#include "tools/synth/ClipSet.h"

#include <charconv>

#include "tools/synth/Recipes.h"

namespace tt::synth {

namespace {
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}
}  // namespace

bool SafeName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '.' || c == '/';
    if (!ok) return false;
  }
  size_t start = 0;
  // The <= lets a trailing slash produce one last empty segment, so "a/" is refused like "a//b".
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view seg = name.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    start = end + 1;
  }
  return true;
}

std::vector<ClipFile> FromTable(std::string_view text, std::vector<std::string>& warnings) {
  std::vector<ClipFile> out;
  bool header = true;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Skips one character, so "\r\n" leaves an empty line behind, which the next check drops.
    pos = end + 1;
    if (line.empty()) continue;
    if (header) {
      header = false;
      continue;
    }
    size_t bar = line.find('|');
    std::string_view idCell = Trim(line.substr(0, bar));
    int id = 0;
    auto [p, ec] = std::from_chars(idCell.data(), idCell.data() + idCell.size(), id);
    // The whole cell must be used up: "12x" parses as 12 but stops early, so it is refused.
    if (ec != std::errc() || p != idCell.data() + idCell.size()) {
      warnings.push_back("bad ID \"" + std::string(idCell) + "\"");
      continue;
    }
    // A row without a bar gets an empty name, which SafeName refuses.
    std::string_view rest = bar == std::string_view::npos ? std::string_view{} : line.substr(bar + 1);
    std::string_view name = Trim(rest.substr(0, rest.find('|')));
    if (!SafeName(name)) {
      warnings.push_back("row " + std::to_string(id) + ": unusable AssetPath \"" + std::string(name) + "\"");
      continue;
    }
    if (!FindClip(id)) warnings.push_back("row " + std::to_string(id) + ": no recipe, a neutral blip is written");
    out.push_back({id, std::string(name)});
  }
  return out;
}

std::vector<ClipFile> FromKnownIds() {
  std::vector<ClipFile> out;
  for (const auto& c : Clips()) out.push_back({c.id, std::to_string(c.id)});
  return out;
}

}  // namespace tt::synth
