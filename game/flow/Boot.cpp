#include "game/flow/Boot.h"

#include "engine/scene/Scene.h"

namespace game {

void BootGame() {}

}  // namespace game
