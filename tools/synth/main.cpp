// tt_synth: writes every clip of the game as a 16-bit WAV file.
//
//   tt_synth --out assets/Sounds [--table assets/DataTables/Tables/Sounds.txt] [--stamp FILE]
//
// With a table, one file per row named by its AssetPath; without (or when the
// table file does not exist yet), one file per known id named by the id. Files
// whose bytes would not change are left alone.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "tools/synth/ClipSet.h"
#include "tools/synth/Recipes.h"
#include "tools/synth/Wav.h"

namespace fs = std::filesystem;
using namespace tt::synth;

int main(int argc, char** argv) {
  std::string out, table, stamp;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--out" || a == "--table" || a == "--stamp") && i + 1 < argc) {
      (a == "--out" ? out : a == "--table" ? table : stamp) = argv[++i];
    } else {
      std::fprintf(stderr, "usage: tt_synth --out DIR [--table FILE] [--stamp FILE]\n");
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "tt_synth: --out is required\n");
    return 2;
  }

  std::vector<ClipFile> files;
  std::error_code ec;
  if (!table.empty() && fs::is_regular_file(table, ec)) {
    auto text = tt::Files::ReadFile(table);
    std::vector<std::string> warnings;
    files = FromTable(text ? *text : std::string(), warnings);
    for (auto& w : warnings) std::fprintf(stderr, "tt_synth: %s: %s\n", table.c_str(), w.c_str());
  } else {
    files = FromKnownIds();
  }

  size_t total = 0, written = 0;
  for (const auto& f : files) {
    std::string wav = EncodeWav16(Render(f.id), kRate);
    fs::path path = fs::path(out) / (f.name + ".wav");
    total += wav.size();
    auto old = tt::Files::ReadFile(path.string());
    if (old && *old == wav) continue;
    bool ok = tt::Files::EnsureDir(path.parent_path().string()) && tt::Files::WriteFileAtomic(path.string(), wav);
    // Another build folder may be writing the same file at once: same bytes is fine.
    if (!ok) ok = tt::Files::ReadFile(path.string()) == wav;
    if (!ok) {
      std::fprintf(stderr, "tt_synth: cannot write %s\n", path.string().c_str());
      return 1;
    }
    ++written;
  }
  std::printf("tt_synth: %zu clips (%zu written), %.1f KiB in %s\n", files.size(), written, total / 1024.0,
              out.c_str());
  if (!stamp.empty() && !tt::Files::WriteFileAtomic(stamp, std::to_string(files.size()) + "\n")) return 1;
  return 0;
}
