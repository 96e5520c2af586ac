#include "game/flow/Boot.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"
#include "game/link/Link.h"
#include "game/flow/MainScript.h"
#include "game/flow/StartScene.h"

namespace game {

namespace {
constexpr const char* kStartScene = "Assets/AAAssets/Scenes/Start.scene";
}

tt::GameObject* LoadStartScene() {
  // The engine has the start scene open before anything runs: load it now.
  std::string error;
  if (auto scene = tt::Assets::GetScene(kStartScene, error)) {
    std::vector<tt::GameObject*> roots;
    if (scene->Instantiate(roots, error))
      for (tt::GameObject* r : roots)
        if (r->name() == "MainScript") return r;
    if (error.empty()) error = "no \"MainScript\" object";
  }
  tt::Logger::Error("start scene " + std::string(kStartScene) + ": " + error + "; using the built-in one");
  return BuildStartScene();
}

void BootGame() {
  LinkModules();
  tt::EventSystem::Install();
  tt::GameObject* root = LoadStartScene();
  root->AddComponent<MainScript>();
}

}  // namespace game
