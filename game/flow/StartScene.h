#pragma once
#include "engine/scene/Scene.h"

namespace game {

// The start scene: "MainScript" with its cameras, players, canvas and light, as
// the boot looks them up. Loaded from the scene file; if that is missing or broken
// (logged), the same objects are built in code so the game still starts.
tt::GameObject* LoadStartScene();
tt::GameObject* BuildStartScene();

}  // namespace game
