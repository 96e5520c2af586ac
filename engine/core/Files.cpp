/*
 * Resolves asset names against one process-wide root, reads whole files into strings and replaces
 * files by way of a temporary. ReadAsset and AssetExists both go through RealAssetPath, which
 * follows links and compares the result with the root; AssetPath only joins the two paths. The
 * root is "assets" until SetAssetRoot is called, so that call has to come before the first asset
 * read that depends on it.
 */
#include "engine/core/Files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/core/Log.h"

#include "engine/core/ProcessState.h"

namespace fs = std::filesystem;

namespace tt {

namespace {
// A function-local static is built on first use, so the root is ready even for code that runs
// during static initialisation.
std::string& Root() {
  static std::string r = "assets";
  return r;
}
ResettableStatic<std::string> g_dataDir;
}  // namespace

void Files::SetAssetRoot(const std::string& dir) { Root() = dir; }
const std::string& Files::AssetRoot() { return Root(); }

std::string Files::DefaultAssetRoot(const char* argv0) {
  // A non-empty variable wins outright, without a look at whether the folder exists; an empty one
  // counts as unset.
  if (const char* env = std::getenv("TT_ASSET_ROOT"); env && *env) return env;
  std::error_code ec;
  std::vector<fs::path> candidates;
  if (argv0) {
    // For /opt/game/bin/app the candidates are /opt/game/bin/assets, then /opt/game/assets. The
    // first that is a directory is taken, so the order of the pushes is the priority.
    fs::path exe = fs::weakly_canonical(fs::path(argv0), ec);
    candidates.push_back(exe.parent_path() / "assets");
    candidates.push_back(exe.parent_path().parent_path() / "assets");
  }
  candidates.push_back(fs::current_path(ec) / "assets");
#ifdef TT_SOURCE_ASSETS
  candidates.push_back(TT_SOURCE_ASSETS);
#endif
  for (auto& c : candidates)
    if (fs::is_directory(c, ec)) return c.string();
  return "assets";
}

std::string Files::AssetPath(const std::string& rel) { return (fs::path(Root()) / rel).string(); }

std::optional<std::string> Files::ReadFile(const std::string& path) {
  // Binary mode keeps the bytes as stored, with no newline translation.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::optional<std::string> Files::RealAssetPath(const std::string& rel) {
  std::error_code ec;
  const fs::path root = fs::canonical(Root(), ec);
  if (ec) return std::nullopt;
  const fs::path real = fs::canonical(root / rel, ec);
  if (ec) return std::nullopt;  // missing, or a link to nothing
  // Compares whole path components, not characters: with the root /a/assets, the path /a/assets2/x
  // differs at "assets2" and is refused. Reaching the end of the root means all of its components
  // matched.
  auto [inRoot, inReal] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  if (inRoot != root.end()) {
    Logger::Error("files: " + rel + " leads out of the asset root (to " + real.string() + "); refused");
    return std::nullopt;
  }
  return real.string();
}

std::optional<std::string> Files::ReadAsset(const std::string& rel) {
  auto real = RealAssetPath(rel);
  return real ? ReadFile(*real) : std::nullopt;
}

bool Files::AssetExists(const std::string& rel) {
  std::error_code ec;
  auto real = RealAssetPath(rel);
  return real && fs::is_regular_file(*real, ec);
}

bool Files::WriteFileAtomic(const std::string& path, const std::string& data) {
  return WriteFileAtomic(path, path + ".tmp", data);
}

bool Files::WriteFileAtomic(const std::string& path, const std::string& tmpPath, std::string_view data) {
  FILE* f = std::fopen(tmpPath.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // The call stands left of `&& ok` so that it runs even after a failed write; the same order
  // below makes sure the handle is closed.
  ok = (std::fflush(f) == 0) && ok;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) {
    std::remove(tmpPath.c_str());
    return false;
  }
  // The target is touched only here, once the data has been written and the file closed without
  // error.
  return std::rename(tmpPath.c_str(), path.c_str()) == 0;
}

bool Files::EnsureDir(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Asks for the directory itself, since create_directories also returns false when it was already
  // there.
  return fs::is_directory(dir, ec);
}

std::string Files::DefaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return (fs::path(x) / "tumbletown").string();
  if (const char* h = std::getenv("HOME"); h && *h) return (fs::path(h) / ".local" / "share" / "tumbletown").string();
  return "tumbletown-data";
}

void Files::SetDataDir(const std::string& dir) { g_dataDir = dir; }
const std::string& Files::DataDir() { return g_dataDir.get(); }

}  // namespace tt
