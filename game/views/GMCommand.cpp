/*
 * Polls the mouse every frame, remembers where a press began and opens the developer panel on a
 * matching release.
 */
#include "game/views/GMCommand.h"

#include "Frame/ui/UIManager.h"
#include "engine/core/Screen.h"
#include "engine/input/Input.h"
#include "game/views/GMView.h"

namespace game {

void GMCommand::Update() {
  using tt::Input;
  const tt::Vector2 at = Input::mousePosition();
  // y grows upwards: with a screen height of 1920 the strip starts at 1720.
  const bool inStrip = at.y >= tt::Screen::height - kStrip;
  if (Input::GetMouseButtonDown(0)) {
    pressed_ = inStrip;
    if (inStrip) startPos = at;
  }
  if (Input::GetMouseButtonUp(0)) {
    const bool open = pressed_ && inStrip && at.x - startPos.x >= kSwipe;
    pressed_ = false;
    if (open) UIManager<GMViewCtrl>::OpenFrom();
  }
}

}  // namespace game
