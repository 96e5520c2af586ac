#pragma once
// Which files the synthesiser writes: one per row of the sounds table (named by
// the row's AssetPath), or, without a table, one per known id named by the id.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tt::synth {

struct ClipFile {
  int id;
  std::string name;  // file name without ".wav", may hold sub folders
};

// Rows of a "|" sounds table (header line first; ID, AssetPath). Rows with a bad
// ID or an unsafe AssetPath are skipped with a line in `warnings`.
std::vector<ClipFile> FromTable(std::string_view text, std::vector<std::string>& warnings);
std::vector<ClipFile> FromKnownIds();
// A relative path of plain segments: no "..", no leading "/", no "\\".
bool SafeName(std::string_view name);

}  // namespace tt::synth
