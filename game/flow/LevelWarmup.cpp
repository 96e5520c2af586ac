#include "game/flow/LevelWarmup.h"

#include "Frame/assets/AddressAssetPath.h"
#include "Frame/assets/AddressReferenceMgr.h"
#include "Frame/audio/AudioMgr.h"
#include "Frame/tables/TXTReadMgr.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"

namespace game {

void WarmLevelAssets() {
  // The town's buildings are not a level's; the views are its panels and banners.
  for (const char* folder : {"Prefabs/Balls", "Prefabs/BallNumber", "Prefabs/HelpBall", "Prefabs/Obstacles",
                             "Prefabs/Specials", "Prefabs/Props", "Prefabs/VFX", "Prefabs/Banners", "Views"})
    tt::Assets::ParseTemplates(folder);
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
