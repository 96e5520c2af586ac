/*
 * Turns a scene name into its key and starts the load, passing the loaded name to the caller's
 * callback.
 */
#include "Frame/assets/SceneMgr.h"

#include <memory>

#include "Frame/assets/AddressAssetPath.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace Utils::Address {

void AddressSceneInst::Load(const std::string& key) {
  Log::Debug("加载 " + key);
  // The callback is copied into the capture because LoadScene's local object ends before the load
  // completes.
  tt::Assets::LoadSceneAsync(key, [cb = m_SceneInitSuccessCb](const std::string& name) {
    if (!name.empty() && cb) cb(name);
  });
}

void SceneMgr::LoadScene(const std::string& _sceneName, SceneInitSuccessCb initCb) {
  AddressSceneInst inst;
  inst.m_SceneInitSuccessCb = std::move(initCb);
  inst.Load(AddressAssetPath::Format(AddressAssetPath::ScenePathHead, _sceneName));
}

}  // namespace Utils::Address
