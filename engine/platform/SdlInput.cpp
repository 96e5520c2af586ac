/*
 * Turns SDL events into Input calls and engine pause or quit requests. Drain() measures the window
 * and letterbox, then passes each queued event to Handle(), which converts positions from window
 * points to drawable pixels to design pixels. Handle() remembers which pointers are down, in
 * mouseDown_ and slots_, so that moves and releases match an earlier press; losing focus or
 * minimising wipes that memory.
 */
#include "engine/platform/SdlInput.h"

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace tt {

namespace {

// Both Enter keys give Return. Unlisted keys give None, which Handle() drops; typed characters
// come through SDL_TEXTINPUT instead.
KeyCode MapKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE: return KeyCode::Escape;
    case SDLK_AC_BACK: return KeyCode::Back;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_LEFT: return KeyCode::Left;
    case SDLK_RIGHT: return KeyCode::Right;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    default: return KeyCode::None;
  }
}

}  // namespace

// Registers the source once, but forgets held pointers on every call, so a press from an earlier
// window can't linger.
void SdlInput::Attach() {
  if (!attached_) Input::AddSource(this);
  attached_ = true;
  mouseDown_ = false;
  for (auto& s : slots_) s = {};
}

void SdlInput::Detach() {
  if (attached_) Input::RemoveSource(this);
  attached_ = false;
}

// Maps SDL's finger ids to the small indexes 0 to 9 that Input receives. A known id keeps its
// slot, and a new one takes the lowest free: if fingers hold 0 and 1 and the first lifts, the next
// finger gets 0 while the other stays 1. Returns -1 for an unknown id without create, or when all
// ten are taken, and the callers then ignore the touch.
int SdlInput::SlotFor(SDL_FingerID id, bool create) {
  for (int i = 0; i < 10; ++i)
    if (slots_[i].used && slots_[i].sdlId == id) return i;
  if (!create) return -1;
  for (int i = 0; i < 10; ++i)
    if (!slots_[i].used) {
      slots_[i] = {id, true};
      return i;
    }
  return -1;
}

void SdlInput::Drain() {
  if (!Platform::IsOpen()) return;
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  int ww = 1, wh = 1;
  if (w) SDL_GetWindowSize(w, &ww, &wh);
  Letterbox box = Platform::letterbox();
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e, box, ww, wh);
}

void SdlInput::Handle(const SDL_Event& e, const Letterbox& box, int ww, int wh) {
  // Window points to drawable pixels (they differ on high-density screens).
  const float sx = box.drawableWidth / float(ww > 0 ? ww : 1);
  const float sy = box.drawableHeight / float(wh > 0 ? wh : 1);
  // In a 540 x 960 window with a 1080 x 1920 drawable, sx and sy are 2: point (135, 240) becomes
  // pixel (270, 480), then design (270, 1440).
  [[maybe_unused]] auto design = [&](float x, float y) { return box.DrawableToDesign(x * sx, y * sy); };
  switch (e.type) {
    case SDL_QUIT:
      Engine::Get().RequestQuit();
      return;
    case SDL_APP_WILLENTERBACKGROUND:
      Engine::Get().Pause(true);
      return;
    case SDL_APP_DIDENTERFOREGROUND:
      Engine::Get().Pause(false);
      return;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED:
          // The release may never arrive once focus is gone, so held pointers are dropped here.
          // Later moves and releases of those fingers find no slot and are ignored.
          Input::Clear();
          mouseDown_ = false;
          for (auto& s : slots_) s = {};
          Engine::Get().Pause(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_RESTORED:
          Engine::Get().Pause(false);
          break;
        case SDL_WINDOWEVENT_CLOSE:
          Engine::Get().RequestQuit();
          break;
        default:
          break;
      }
      return;
    case SDL_MOUSEBUTTONDOWN:
      // A mouse event made from a touch is skipped, as the touch already arrives as a finger event
      // and would count twice.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      mouseDown_ = true;
      Input::FingerDown(Input::kMouseFingerId, design(e.button.x, e.button.y));
      return;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_) return;
      mouseDown_ = false;
      Input::FingerUp(Input::kMouseFingerId, design(e.button.x, e.button.y));
      return;
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      Vector2 p = design(e.motion.x, e.motion.y);
      if (mouseDown_)
        Input::FingerMove(Input::kMouseFingerId, p);
      else
        Input::Hover(p);
      if (pinch_.active()) pinch_.MouseMoved(p);
      return;
    }
    case SDL_MOUSEWHEEL: {
      if (!(SDL_GetModState() & KMOD_CTRL)) return;
      int mx = 0, my = 0;
      SDL_GetMouseState(&mx, &my);
      // preciseY carries fractions of a notch; when it is zero the whole-notch count is used.
      float notches = e.wheel.preciseY != 0 ? e.wheel.preciseY : float(e.wheel.y);
      pinch_.Wheel(design(float(mx), float(my)), notches);
      return;
    }
    case SDL_FINGERDOWN: {
      int slot = SlotFor(e.tfinger.fingerId, true);
      // SDL gives touch positions as fractions of the window, so they are scaled to points first:
      // 0.25 x 540 = 135.
      if (slot >= 0) Input::FingerDown(slot, design(e.tfinger.x * ww, e.tfinger.y * wh));
      return;
    }
    case SDL_FINGERMOTION: {
      int slot = SlotFor(e.tfinger.fingerId, false);
      if (slot >= 0) Input::FingerMove(slot, design(e.tfinger.x * ww, e.tfinger.y * wh));
      return;
    }
    case SDL_FINGERUP: {
      int slot = SlotFor(e.tfinger.fingerId, false);
      if (slot < 0) return;
      slots_[slot].used = false;
      Input::FingerUp(slot, design(e.tfinger.x * ww, e.tfinger.y * wh));
      return;
    }
    case SDL_KEYDOWN: {
      if (e.key.repeat) return;
      KeyCode k = MapKey(e.key.keysym.sym);
      if (k != KeyCode::None) Input::KeyDown(k);
      return;
    }
    case SDL_KEYUP: {
      // Either Ctrl can drive the pinch, so releasing either ends it, though MapKey() knows only
      // the left one.
      if (e.key.keysym.sym == SDLK_LCTRL || e.key.keysym.sym == SDLK_RCTRL) pinch_.ModifierReleased();
      KeyCode k = MapKey(e.key.keysym.sym);
      if (k != KeyCode::None) Input::KeyUp(k);
      return;
    }
    case SDL_TEXTINPUT:
      Input::PostText(e.text.text);
      return;
    default:
      return;
  }
}

}  // namespace tt
