#include "game/flow/Boot.h"

#include "engine/app/Launch.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/ui/EventSystem.h"
#include "game/flow/Bot.h"
#include "game/flow/GameStates.h"
#include "game/flow/MainScript.h"
#include "game/flow/StartScene.h"
#include "game/hub/GameLogic.h"
#include "game/link/Link.h"
#include "game/views/Link.h"
#include "game/views/ViewKit.h"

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
  Log::DebugError("start scene " + std::string(kStartScene) + ": " + error + "; using the built-in one");
  return BuildStartScene();
}

void BootGame() {
  LinkModules();
  LinkViews();
  // The hub comes first: the panels and the game states get it (or its context,
  // which it fills when the first data has loaded) when they are made.
  GameLogic& hub = GameLogic::Instance();
  BindPanels(hub.Context());
  views::PreloadViewAtlases();
  tt::EventSystem::Install();
  CurrentGameState::SetStateInstaller([&hub](CurrentGameState& owner) { InstallGameStates(owner, hub); });
  tt::GameObject* root = LoadStartScene();
  root->AddComponent<MainScript>();
  if (tt::Launch::Get().bot) root->AddComponent<Bot>(hub);
}

}  // namespace game
