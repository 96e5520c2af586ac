#include "game/flow/LevelWarmup.h"

#include <filesystem>

#include "Frame/assets/AddressAssetPath.h"
#include "Frame/assets/AddressReferenceMgr.h"
#include "Frame/audio/AudioMgr.h"
#include "Frame/tables/TXTReadMgr.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/core/Files.h"
#include "engine/render/Material.h"

namespace game {

void WarmLevelAssets() {
  // The town's buildings are not a level's; the views are its panels and banners.
  for (const char* folder : {"Prefabs/Balls", "Prefabs/BallNumber", "Prefabs/HelpBall", "Prefabs/Obstacles",
                             "Prefabs/Specials", "Prefabs/Props", "Prefabs/VFX", "Prefabs/Banners", "Views"})
    tt::Assets::ParseTemplates(folder);
  // The materials the templates name, with their textures (the town's too: a
  // few files).
  namespace fs = std::filesystem;
  const fs::path root = tt::Files::AssetRoot();
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root / "Materials", ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".mat")
      tt::Material::LoadAsset(fs::relative(it->path(), root, ec).generic_string());
  // Every sound of the table, loaded now rather than on its first play.
  tt::Audio::RegisterAssetLoaders();
  Utils::Tables::TXTReadMgr<TXTData::TSounds>::GetData(
      std::string(Utils::Address::AddressAssetPath::SoundsPath), [](const auto& rows) {
        for (const auto& row : rows)
          if (row)
            Utils::Address::AddressReferenceMgr<tt::AudioClip>::GetReference(AudioMgr::ClipKey(row->AssetPath),
                                                                             nullptr);
      });
}

}  // namespace game
