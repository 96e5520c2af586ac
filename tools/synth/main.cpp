// tt_synth: writes every clip of the game as a 16-bit WAV file.
//
//   tt_synth --out assets/Sounds [--table assets/DataTables/Tables/Sounds.txt] [--stamp FILE] [--levels]
//
// --levels prints each clip's length, peak, RMS and loudness (dBFS; see Loudness
// in Dsp.h), the figures the mix is balanced by.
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
  bool levels = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--levels") {
      levels = true;
    } else if ((a == "--out" || a == "--table" || a == "--stamp") && i + 1 < argc) {
      (a == "--out" ? out : a == "--table" ? table : stamp) = argv[++i];
    } else {
      std::fprintf(stderr, "usage: tt_synth --out DIR [--table FILE] [--stamp FILE] [--levels]\n");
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
  if (levels) std::printf("%-6s %7s %9s %8s %9s  %s\n", "id", "seconds", "peak_dB", "rms_dB", "loud_dB", "what");
  for (const auto& f : files) {
    const Buffer clip = Render(f.id);
    if (levels) {
      const ClipInfo* info = FindClip(f.id);
      std::printf("%-6d %7.2f %9.1f %8.1f %9.1f  %s\n", f.id, double(clip.size()) / kRate, double(Db(Peak(clip))),
                  double(Db(Rms(clip))), double(Db(Loudness(clip, kRate))), info ? info->what : "(no recipe)");
    }
    std::string wav = EncodeWav16(clip, kRate);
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
