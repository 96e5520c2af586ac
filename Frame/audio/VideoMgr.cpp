/*
 * Fetches a video clip in two asynchronous steps, table row then asset, and hands it to the
 * scene's player. The render target waits in the singleton meanwhile, so a fetch uses whichever
 * target is set when its clip arrives. Both steps give up when the process generation has changed
 * or the manager is gone.
 */
#include "Frame/audio/VideoMgr.h"

#include "Frame/app/CommonRoot.h"
#include "Frame/assets/AddressAssetPath.h"
#include "Frame/assets/AddressReferenceMgr.h"
#include "Frame/tables/TXTReadMgr.h"
#include "engine/audio/Audio.h"

using Utils::Address::AddressAssetPath;

tt::VideoPlayer* VideoMgr::Player() {
  tt::GameObject* obj = CommonRoot::VideoPlayer.get();
  return obj ? obj->GetOrAddComponent<tt::VideoPlayer>() : nullptr;
}

void VideoMgr::PlayVideo(int32_t _id, std::shared_ptr<tt::VideoRenderTarget> _RenderTexture) {
  // Stored before the lookup, so it is replaced even when the id has no row.
  Instance().m_RenderTexture = std::move(_RenderTexture);
  tt::Audio::RegisterAssetLoaders();
  const int gen = tt::ProcessState::Generation();
  auto alive = [gen] { return gen == tt::ProcessState::Generation() && VideoMgr::Exists(); };
  Utils::Tables::TXTReadMgr<TXTData::TVideos>::GetSingleData(
      std::string(AddressAssetPath::VideosPath), _id, [alive](Utils::Tables::RowPtr<TXTData::TVideos> row) {
        if (!row || !alive()) return;
        Utils::Address::AddressReferenceMgr<tt::VideoClip>::GetReference(
            AddressAssetPath::Format(AddressAssetPath::VideoAssetPath, row->AssetPath),
            [alive](const std::shared_ptr<Utils::Address::AddressReference<tt::VideoClip>>& ref) {
              if (!alive() || !ref || !ref->m_Reference) return;
              tt::VideoPlayer* player = Player();
              if (!player) return;
              player->clip = ref->m_Reference;
              // With a null target only the clip changes; this code leaves looping, target and
              // playback alone.
              if (auto& target = Instance().m_RenderTexture) {
                player->targetTexture = target;
                player->isLooping = true;
                player->Play();
              }
            });
      });
}
