#pragma once
// Shared loaded assets (atlases, materials, clips) by key: loaded once and handed
// to every requester. T is the payload type the asset layer's loader for that kind
// of file produces; tt::LoadedAsset gives the file itself.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"

namespace Utils::Address {

template <class T>
class AddressReference;
template <class T>
using AddressLoadSuccess = std::function<void(const std::shared_ptr<AddressReference<T>>&)>;

template <class T>
class AddressReference : public std::enable_shared_from_this<AddressReference<T>> {
 public:
  std::string Path;
  std::shared_ptr<const T> m_Reference;  // null while loading or after release
  std::vector<AddressLoadSuccess<T>> m_AddressReferenceCallBack;
  bool Loading() const { return loading_; }

  void Load() {
    loading_ = true;
    auto self = this->shared_from_this();
    const int gen = tt::ProcessState::Generation();
    tt::Assets::LoadAsync(Path, [self, gen](std::shared_ptr<const tt::LoadedAsset> asset) {
      if (gen != tt::ProcessState::Generation()) return;
      self->Loaded(std::move(asset));
    });
  }

  void Release() { m_Reference.reset(); }

 private:
  void Loaded(std::shared_ptr<const tt::LoadedAsset> asset) {
    loading_ = false;
    std::shared_ptr<const T> value = Extract(asset);
    if (!value) {
      // A failed load calls nobody; a later request tries again.
      if (asset) Log::DebugError("asset " + Path + " is not of the requested kind");
      m_AddressReferenceCallBack.clear();
      return;
    }
    m_Reference = std::move(value);
    auto waiting = std::move(m_AddressReferenceCallBack);
    m_AddressReferenceCallBack.clear();
    auto self = this->shared_from_this();
    for (auto& cb : waiting)
      if (cb) cb(self);
  }

  static std::shared_ptr<const T> Extract(const std::shared_ptr<const tt::LoadedAsset>& asset) {
    if (!asset) return nullptr;
    if constexpr (std::is_same_v<T, tt::LoadedAsset>) {
      return asset;
    } else {
      const T* p = asset->As<T>();
      return p ? std::shared_ptr<const T>(asset, p) : nullptr;  // shares the file's lifetime
    }
  }

  bool loading_ = false;
};

template <class T>
class AddressReferenceMgr : public tt::Singleton<AddressReferenceMgr<T>> {
 public:
  std::map<std::string, std::shared_ptr<AddressReference<T>>> m_References;

  static void GetReference(const std::string& _path, AddressLoadSuccess<T> ReferenceGet) {
    auto& refs = AddressReferenceMgr::Instance().m_References;
    auto it = refs.find(_path);
    if (it != refs.end()) {
      auto& ref = it->second;
      if (ref->m_Reference) {
        if (ReferenceGet) ReferenceGet(ref);
        return;
      }
      ref->m_AddressReferenceCallBack.push_back(std::move(ReferenceGet));
      // Released (or failed) earlier: load it again rather than hand out nothing.
      if (!ref->Loading()) ref->Load();
      return;
    }
    auto ref = std::make_shared<AddressReference<T>>();
    ref->Path = _path;
    ref->m_AddressReferenceCallBack.push_back(std::move(ReferenceGet));
    refs.emplace(_path, ref);
    ref->Load();
  }

  static void DisposeReference(const std::string& _path) {
    auto& refs = AddressReferenceMgr::Instance().m_References;
    if (auto it = refs.find(_path); it != refs.end()) it->second->Release();
  }
};

}  // namespace Utils::Address
