#include "game/flow/Boot.h"

#include "game/flow/MainScript.h"
#include "game/flow/StartScene.h"

namespace game {

void BootGame() {
  tt::GameObject* root = LoadStartScene();
  root->AddComponent<MainScript>();
}

}  // namespace game
