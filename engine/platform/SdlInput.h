#pragma once
// The SDL event source: window lifecycle (pause, quit) and pointer, touch, key and
// text events, converted to design pixels through the letterbox before they reach
// Input. The mouse is one finger (Input::kMouseFingerId); Ctrl + wheel emulates a
// two-finger pinch.
#include <SDL.h>

#include <cstdint>

#include "engine/platform/Letterbox.h"

#if TT_PLATFORM_INPUT
#include "engine/input/Input.h"
#endif

namespace tt {

#if TT_PLATFORM_INPUT
class SdlInput : public IInputSource {
#else
class SdlInput {
#endif
 public:
  void Attach();
  void Detach();
  // Handles every queued SDL event.
  void Drain();
  void Pump()
#if TT_PLATFORM_INPUT
      override
#endif
  {
    Drain();
  }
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
#if TT_PLATFORM_INPUT
  DesktopPinch pinch_;
#endif
};

}  // namespace tt
