#pragma once
// The asset catalogue: string keys of the form "Assets/AAAssets/<path>" name files
// under the asset root (assets/<path>). One extension per kind of file is used
// everywhere, so a key written by the framework always finds its file.
#include <optional>
#include <string>
#include <string_view>

namespace tt {

namespace AssetExt {
inline constexpr std::string_view Template = ".prefab";  // JSON object template
inline constexpr std::string_view Scene = ".scene";      // JSON scene
inline constexpr std::string_view Atlas = ".spriteatlas";
inline constexpr std::string_view Material = ".mat";
}  // namespace AssetExt

class AssetCatalogue {
 public:
  static constexpr std::string_view KeyPrefix = "Assets/AAAssets/";

  // The file (relative to the asset root) behind `key`, or nothing when the key is
  // not a catalogue key or would leave the asset root ("..", absolute, "\").
  static std::optional<std::string> KeyToPath(std::string_view key);
  static std::string PathToKey(std::string_view relativePath);
  static bool Exists(std::string_view key);
  // The file's bytes; on failure `error` names the key and the reason.
  static std::optional<std::string> Read(std::string_view key, std::string& error);
  // Base name without extension: "Assets/AAAssets/Scenes/Maps/Scene_-1.scene" -> "Scene_-1".
  static std::string BaseName(std::string_view key);
  static std::string Extension(std::string_view key);  // ".prefab", "" when none
};

}  // namespace tt
