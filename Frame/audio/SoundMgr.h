#pragma once
// Sound effects and music by id: the id is a row of the sounds table, whose
// AssetPath names the clip "Assets/AAAssets/Sounds/{0}.wav". Both players share the
// start scene's one audio player (CommonRoot::AudioSource).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Frame/app/CommonRoot.h"
#include "Frame/assets/AddressAssetPath.h"
#include "Frame/assets/AddressReferenceMgr.h"
#include "Frame/tables/TXTReadMgr.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ProcessState.h"

using GetClipCallBack = std::function<void(const std::shared_ptr<const tt::AudioClip>& clip)>;

template <class T>
class SoundMgr : public tt::Singleton<T> {
 public:
  // The handler of this player's fetches. Each request installs it anew, and a
  // fetch calls whichever handler is installed when its clip arrives.
  GetClipCallBack m_GetClipCallBack;
  std::string m_Path;  // AssetPath of the last sound row read

  virtual ~SoundMgr() = default;

  virtual void _Play(int32_t _id, GetClipCallBack _getClip) {
    m_GetClipCallBack = std::move(_getClip);
    tt::Audio::RegisterAssetLoaders();
    const int gen = tt::ProcessState::Generation();
    Utils::Tables::TXTReadMgr<TXTData::TSounds>::GetSingleData(
        std::string(Utils::Address::AddressAssetPath::SoundsPath), _id,
        [gen](Utils::Tables::RowPtr<TXTData::TSounds> row) {
          if (!row || !Alive(gen)) return;  // no such row: nothing plays
          T& self = T::Instance();
          self.m_Path = row->AssetPath;
          Utils::Address::AddressReferenceMgr<tt::AudioClip>::GetReference(
              ClipKey(row->AssetPath), [gen](const std::shared_ptr<Utils::Address::AddressReference<tt::AudioClip>>& ref) {
                if (!Alive(gen)) return;
                T& mgr = T::Instance();
                if (ref && ref->m_Reference && mgr.m_GetClipCallBack) mgr.m_GetClipCallBack(ref->m_Reference);
              });
        });
  }

  // Releases the loaded clip of sound `_id` (a later play loads it again).
  virtual void DisposeReference(int32_t _id) {
    const int gen = tt::ProcessState::Generation();
    Utils::Tables::TXTReadMgr<TXTData::TSounds>::GetSingleData(
        std::string(Utils::Address::AddressAssetPath::SoundsPath), _id, [gen](Utils::Tables::RowPtr<TXTData::TSounds> row) {
          if (row && Alive(gen)) Utils::Address::AddressReferenceMgr<tt::AudioClip>::DisposeReference(ClipKey(row->AssetPath));
        });
  }

  static const std::string& ClipKey(const std::string& assetPath) {
    return Utils::Address::AddressAssetPath::Key(Utils::Address::AddressAssetPath::SoundAssetPath, assetPath);
  }

  // The shared audio player: the AudioSource on the start scene's "Audio Source"
  // object (added there when the scene did not bring one). Null before boot.
  static tt::AudioSource* Player() {
    tt::GameObject* obj = CommonRoot::AudioSource.get();
    return obj ? obj->GetOrAddComponent<tt::AudioSource>() : nullptr;
  }

 protected:
  // A completion from before a process reset must not create a new manager.
  static bool Alive(int gen) { return gen == tt::ProcessState::Generation() && T::Exists(); }
};
