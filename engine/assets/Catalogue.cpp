/*
 * Translates between catalogue keys and paths under the asset root, and reads files by key. Exists
 * and Read both go through KeyToPath, so a key it refuses never reaches Files. The remaining calls
 * work on the text alone and do not check that the key is valid.
 */
#include "engine/assets/Catalogue.h"

#include "engine/core/Files.h"

namespace tt {

std::optional<std::string> AssetCatalogue::KeyToPath(std::string_view key) {
  if (key.substr(0, KeyPrefix.size()) != KeyPrefix) return std::nullopt;
  std::string_view rel = key.substr(KeyPrefix.size());
  if (rel.empty() || rel.front() == '/' || rel.find('\\') != std::string_view::npos ||
      rel.find('\0') != std::string_view::npos)
    return std::nullopt;
  // Every segment must be a plain name: no ".", "..", or empty segment.
  size_t start = 0;
  // The <= lets the loop see an empty last segment: for "Maps/" start reaches 5, the size, and the
  // empty segment is refused.
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string_view::npos) end = rel.size();
    std::string_view seg = rel.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return std::nullopt;
    start = end + 1;
  }
  return std::string(rel);
}

std::string AssetCatalogue::PathToKey(std::string_view relativePath) {
  return std::string(KeyPrefix) + std::string(relativePath);
}

bool AssetCatalogue::Exists(std::string_view key) {
  auto p = KeyToPath(key);
  return p && Files::AssetExists(*p);
}

std::optional<std::string> AssetCatalogue::Read(std::string_view key, std::string& error) {
  auto p = KeyToPath(key);
  if (!p) {
    error = "asset key \"" + std::string(key) + "\" is not a catalogue key";
    return std::nullopt;
  }
  auto bytes = Files::ReadAsset(*p);
  if (!bytes) error = "asset key \"" + std::string(key) + "\" resolves to no file (" + *p + ")";
  return bytes;
}

std::string AssetCatalogue::BaseName(std::string_view key) {
  size_t slash = key.rfind('/');
  std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  size_t dot = name.rfind('.');
  // Only the last dot cuts, so "a.b.scene" gives "a.b"; a name that starts with its only dot, such
  // as ".mat", stays whole.
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return std::string(name);
}

std::string AssetCatalogue::Extension(std::string_view key) {
  size_t slash = key.rfind('/');
  size_t dot = key.rfind('.');
  // A dot before the last slash belongs to a folder, so "v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return std::string(key.substr(dot));
}

}  // namespace tt
