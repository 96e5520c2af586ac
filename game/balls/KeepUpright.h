#pragma once
// Keeps a ball's number upright while the ball rolls, so "16" never reads "91".
// Sits on the label's root; the label still follows its ball's position and scale.
#include "engine/scene/Scene.h"

namespace game {

class KeepUpright : public tt::Component {
 public:
  void Update() override;
};

// Registers "KeepUpright" for templates. Idempotent.
void LinkBallComponents();

}  // namespace game
