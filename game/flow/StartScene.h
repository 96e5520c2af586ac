#pragma once
#include "engine/scene/Scene.h"

namespace game {

// The start scene: "MainScript" with its cameras, players, canvas and light, as
// the boot looks them up. Loaded from the scene file when there is one, otherwise
// built here with the same names.
tt::GameObject* LoadStartScene();

}  // namespace game
