// Sounds: every id the code plays has a row, and every row names a clip.
#include <filesystem>
#include <set>

#include "Frame/assets/AddressAssetPath.h"
#include "engine/core/Files.h"
#include "game/content/Checker.h"

namespace game::content {

namespace {

// Sound ids the code plays (fixed ones and the ranges it picks from).
std::vector<int32_t> CodeSounds() {
  std::vector<int32_t> ids;
  auto range = [&](int a, int b) {
    for (int i = a; i <= b; ++i) ids.push_back(i);
  };
  range(30001, 30008);
  ids.push_back(30011);
  range(30013, 30018);
  range(30020, 30041);
  range(30050, 30059);
  range(30066, 30069);
  range(30071, 30078);
  ids.push_back(30080);
  range(30086, 30090);  // flowerpot: 30086 + the hit points left
  ids.insert(ids.end(), {30091, 30092, 30094, 30096, 30098, 30099});
  range(30100, 30106);
  range(30109, 30117);  // rock: 30109 + the hit points left
  ids.insert(ids.end(), {30118, 30120});
  range(30121, 30124);
  return ids;
}

}  // namespace

void CheckSounds(Checker& c, const Tables& t) {
  using Utils::Address::AddressAssetPath;
  if (!t.sounds) return;
  std::set<int32_t> ids;
  for (auto& [id, row] : t.sounds->byId) ids.insert(id);
  for (int32_t id : CodeSounds())
    if (!ids.count(id)) c.Problem("Tables/Sounds: no row " + std::to_string(id) + " for a sound the game plays");
  // The clips are build products (tools/synth): without any, one line says so.
  std::error_code ec;
  if (std::filesystem::is_empty(tt::Files::AssetPath("Sounds"), ec) || ec) {
    c.Problem("Sounds: no clips; the build writes them (target tt_sounds)");
    return;
  }
  // The clips are decoded with every other WAV file; here they only have to exist.
  for (auto& r : t.sounds->rows)
    NeedFile(c, AddressAssetPath::Format(AddressAssetPath::SoundAssetPath, r->AssetPath), "sound " + std::to_string(r->ID));
}

}  // namespace game::content
