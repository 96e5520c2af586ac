#pragma once
// Scene loads by name ("BuildScene/BuildScene", "Maps/Scene_12") in single mode.
#include <functional>
#include <string>

namespace Utils::Address {

using SceneInitSuccessCb = std::function<void(const std::string& sceneName)>;

class AddressSceneInst {
 public:
  SceneInitSuccessCb m_SceneInitSuccessCb;
  void Load(const std::string& key);
};

class SceneMgr {
 public:
  // Replaces the current scene by the scene of that name, then calls `initCb` with
  // the loaded scene's name on a later frame. A failed load calls nothing.
  static void LoadScene(const std::string& _sceneName, SceneInitSuccessCb initCb);
};

}  // namespace Utils::Address
