// Sprites: every sprite a view template, an item row or a level's map hint names
// is in its atlas.
// (The atlases themselves and the pictures they name are checked with the files.)
#include <filesystem>
#include <map>

#include "Frame/assets/AddressAssetPath.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Catalogue.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/ui/Sprite.h"
#include "game/content/Checker.h"

namespace game::content {

// Loads the atlases first, then tests every sprite reference against them through one lookup,
// whether it comes from a view template or a table row.
void CheckSprites(Checker& c, const Tables& t) {
  namespace fs = std::filesystem;
  using Utils::Address::AddressAssetPath;
  // Holds only the atlases that were read and parsed. A reference into one that failed is
  // therefore reported as a missing sprite as well.
  std::map<std::string, std::shared_ptr<tt::SpriteAtlas>> atlases;
  for (const char* name : {"Aims", "Atlas_Common", "Atlas_GameRun", "Atlas_Main", "Atlas_LevelTree"}) {
    const std::string key = AddressAssetPath::Format(AddressAssetPath::SpriteAtlas, name);
    std::string error;
    auto text = tt::AssetCatalogue::Read(key, error);
    if (!text) {
      c.Problem("atlas " + std::string(name) + ": " + error);
      continue;
    }
    if (auto atlas = tt::SpriteAtlas::FromText(*text, error)) atlases[name] = atlas;
  }
  // Splits at the first slash only: "Aims/a/b" looks for the sprite "a/b" in the atlas "Aims". A
  // reference without a slash names no atlas and counts as missing.
  auto has = [&](const std::string& ref) {
    auto slash = ref.find('/');
    if (slash == std::string::npos) return false;
    auto it = atlases.find(ref.substr(0, slash));
    return it != atlases.end() && it->second->GetSprite(ref.substr(slash + 1)) != nullptr;
  };
  std::error_code ec;
  const fs::path root = tt::Files::AssetRoot();
  // Both the constructor and the increment report through ec instead of throwing, so a Views
  // folder that cannot be opened gives no iterations and an error on the way ends the walk.
  for (auto it = fs::recursive_directory_iterator(root / "Views", ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->path().extension() != ".prefab") continue;
    // The path is taken relative to the asset root and written with forward slashes, so the key
    // and the messages look the same on every platform.
    const std::string rel = it->path().lexically_relative(root).generic_string();
    std::string error;
    auto tpl = tt::Assets::GetTemplate(tt::AssetCatalogue::PathToKey(rel), error);
    if (!tpl) continue;  // reported with the files
    // An explicit stack replaces recursion over the node tree. It holds pointers into the
    // template's JSON, so tpl has to stay alive until the stack is empty.
    std::vector<const tt::Json*> stack{&tpl->json()};
    while (!stack.empty()) {
      const tt::Json* node = stack.back();
      stack.pop_back();
      // Nodes without a components array and components without a sprite string are skipped, as
      // neither is required. Only a string that the lookup cannot resolve is a problem.
      if (auto cs = node->find("components"); cs != node->end() && cs->is_array())
        for (const auto& comp : *cs)
          if (auto sp = comp.find("sprite"); sp != comp.end() && sp->is_string() && !has(sp->get<std::string>()))
            c.Problem(rel + " node " + node->value("name", std::string()) + ": no sprite " + sp->get<std::string>());
      // Children are pushed whether or not the node itself had components, so sprites below a bare
      // grouping node are reached too.
      if (auto ch = node->find("children"); ch != node->end() && ch->is_array())
        for (const auto& child : *ch) stack.push_back(&child);
    }
  }
  // Item icons.
  if (t.items)
    for (const auto& row : t.items->rows)
      if (!row->SpritePath.empty() && !has("Aims/" + row->SpritePath))
        c.Problem("item " + std::to_string(row->id) + ": no sprite Aims/" + row->SpritePath);
  // The map's hints: a level that shows one (Type other than -1) names its icon.
  if (t.levels)
    for (const auto& row : t.levels->rows)
      if (row->Type != -1 && !has("Aims/" + row->Icon))
        c.Problem("level " + std::to_string(row->level) + ": no sprite Aims/" + row->Icon + " for its map hint");
  // The shop's item icons.
  if (t.shopIcons)
    for (const auto& row : t.shopIcons->rows)
      if (!has("Aims/" + row->IconName))
        c.Problem("Tables/ShopIcon " + std::to_string(row->ID) + ": no sprite Aims/" + row->IconName);
}

}  // namespace game::content
