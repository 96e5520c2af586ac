#pragma once
// The SDL event source: window lifecycle (pause, quit) and pointer, touch, key and
// text events, converted to design pixels through the letterbox before they reach
// Input. The mouse is one finger (Input::kMouseFingerId); Ctrl + wheel emulates a
// two-finger pinch.
#include <SDL.h>

#include <cstdint>

#include "engine/input/Input.h"
#include "engine/platform/Letterbox.h"

namespace tt {

class SdlInput : public IInputSource {
 public:
  void Attach();
  void Detach();
  // Handles every queued SDL event.
  void Drain();
  void Pump() override { Drain(); }
  // One event; public so tests can feed synthetic events.
  void Handle(const SDL_Event& e, const Letterbox& box, int windowW, int windowH);

 private:
  struct FingerSlot {
    SDL_FingerID sdlId = 0;
    bool used = false;
  };
  int SlotFor(SDL_FingerID id, bool create);
  FingerSlot slots_[10];
  bool attached_ = false;
  bool mouseDown_ = false;
  DesktopPinch pinch_;
};

}  // namespace tt
