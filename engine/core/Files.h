#pragma once
// The file layer: assets are read relative to the asset root (a folder on the
// desktop, the package on a phone), user data lives in the data directory.
#include <optional>
#include <string>
#include <string_view>

namespace tt {

class Files {
 public:
  static void SetAssetRoot(const std::string& dir);
  static const std::string& AssetRoot();
  // Finds assets/ next to the executable, in the source tree or via TT_ASSET_ROOT.
  static std::string DefaultAssetRoot(const char* argv0);

  // Assets are read through their real path, which must stay under the real
  // asset root: a symbolic link that leads out of it is refused (logged).
  static std::optional<std::string> RealAssetPath(const std::string& relativePath);
  static std::optional<std::string> ReadAsset(const std::string& relativePath);
  static bool AssetExists(const std::string& relativePath);
  static std::string AssetPath(const std::string& relativePath);

  static std::optional<std::string> ReadFile(const std::string& path);
  // Writes through a temporary file and a rename, so readers see old or new.
  static bool WriteFileAtomic(const std::string& path, const std::string& data);
  // The same through a temporary path the caller keeps ready (path + ".tmp"), so
  // a write that is repeated allocates nothing.
  static bool WriteFileAtomic(const std::string& path, const std::string& tmpPath, std::string_view data);
  static bool EnsureDir(const std::string& dir);
  // $XDG_DATA_HOME/tumbletown, or ~/.local/share/tumbletown.
  static std::string DefaultDataDir();
  // The persistent data directory of this run (the save's folder); "" when the run
  // keeps nothing on disk. Cleared by ProcessState::Reset.
  static void SetDataDir(const std::string& dir);
  static const std::string& DataDir();
};

}  // namespace tt
