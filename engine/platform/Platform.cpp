/*
 * Keeps one SDL window, its GL context, the frame pacer and the input source in a single static
 * state. Open() brings them up together and Close() takes them down in an order that lets GL
 * objects go while the context still exists. A quit signal takes its own path: the handler leaves
 * a flag, and PumpEvents() turns it into a quit request on the main loop, before it looks for a
 * window, so headless loops stop too.
 */
#include "engine/platform/Platform.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <string>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/platform/FramePacer.h"
#include "engine/platform/SdlInput.h"

namespace tt {

namespace {

// Written by the handler and consumed by PumpEvents(). volatile sig_atomic_t is the plain type a
// signal handler may portably write, and logging and RequestQuit() wait until the handler has
// returned.
volatile std::sig_atomic_t g_quitSignal = 0;
// Also a stop for work that runs long within one frame.
void OnQuitSignal(int) {
  g_quitSignal = 1;
  Engine::SignalStop();
}

#if defined(__SANITIZE_ADDRESS__)
// The leak checker names the library of every allocation it reports, and the
// system libraries' own leaks are suppressed by those names. The GL driver is
// unloaded when the window closes, after which its leaks would read as "unknown
// module", beyond any suppression: sanitizer builds keep every library loaded.
void KeepLibrariesLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        // RTLD_NOLOAD finds only libraries that are already loaded, and RTLD_NODELETE marks them
        // to stay mapped after a later dlclose. Entries with an empty name, such as the main
        // program, are skipped.
        if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}
#else
void KeepLibrariesLoaded() {}
#endif

// window and context are either both set or both null between calls, so the methods test window
// alone to see whether all is open. beforeClose is kept across Close() and serves the next window
// as well.
struct WindowState {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool gles = false;
  int targetFps = 40;
  FramePacer pacer;
  uint64_t lastDelta = 0;
  bool resetHooked = false;
  void (*beforeClose)() = nullptr;
  SdlInput input;
};

WindowState& State() {
  static WindowState s;
  return s;
}

uint64_t Ticks() { return SDL_GetPerformanceCounter(); }
double TickSeconds(uint64_t t) { return double(t) / double(SDL_GetPerformanceFrequency()); }

// Makes the window and its context as one step. The GL attributes must be set before
// SDL_CreateWindow, because the window's pixel format is chosen from them.
bool CreateContext(WindowState& s, const WindowOptions& o, bool gles) {
  if (gles) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= o.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  s.window = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
  if (!s.window) return false;
  s.context = SDL_GL_CreateContext(s.window);
  if (!s.context) {
    // The window goes too when its context fails, so the next attempt starts with fresh attributes
    // and IsOpen() stays false.
    SDL_DestroyWindow(s.window);
    s.window = nullptr;
    return false;
  }
  s.gles = gles;
  return true;
}

}  // namespace

bool Platform::Open(const WindowOptions& o) {
  WindowState& s = State();
  // A second Open() keeps the existing window and ignores the new options.
  if (s.window) return true;
  InstallQuitSignals();
  // Our own handlers turn SIGINT/SIGTERM into a quit request.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
  // Touches arrive as touches; the mouse stays a mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Logger::Warning(std::string("platform: no display: ") + SDL_GetError());
    return false;
  }
  bool ok = CreateContext(s, o, o.gles);
  if (!ok && !o.gles) ok = CreateContext(s, o, true);  // phones and ES-only drivers
  if (!ok) {
    Logger::Warning(std::string("platform: no OpenGL 3.3 core or ES 3.0 context: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return false;
  }
  SDL_GL_MakeCurrent(s.window, s.context);
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  s.targetFps = o.targetFps;
  s.pacer.SetRate(o.targetFps);
  // Zero marks "no previous frame", so time spent before this window opened never shows up as one
  // huge delta.
  s.lastDelta = 0;
  s.input.Attach();
  int dw = 0, dh = 0;
  SDL_GL_GetDrawableSize(s.window, &dw, &dh);
  Logger::Info(std::string("platform: window ") + std::to_string(dw) + "x" + std::to_string(dh) + " on " +
               (SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?") + (s.gles ? ", GL ES" : ", GL core"));
  // One reset hook is registered however often the window is closed and reopened; once it has run,
  // the next Open() registers another.
  if (!s.resetHooked) {
    s.resetHooked = true;
    ProcessState::OnReset([] {
      Close();
      State().resetHooked = false;
    });
  }
  return true;
}

void Platform::Close() {
  WindowState& s = State();
  // The listener runs first, since GL objects can be released only while their context exists.
  if (s.window && s.beforeClose) s.beforeClose();
  if (s.window) KeepLibrariesLoaded();
  s.input.Detach();
  if (s.context) SDL_GL_DeleteContext(s.context);
  if (s.window) SDL_DestroyWindow(s.window);
  // Balances the SDL_InitSubSystem of a successful Open(). A failed Open() has already balanced
  // its own and leaves window null, so a repeated Close() does nothing here.
  if (s.window) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  s.context = nullptr;
  s.window = nullptr;
}

bool Platform::IsOpen() { return State().window != nullptr; }
bool Platform::IsGles() { return State().gles; }

void Platform::PumpEvents() {
  if (g_quitSignal) {
    g_quitSignal = 0;
    Logger::Info("platform: quit signal");
    Engine::Get().RequestQuit();
  }
  if (!IsOpen()) return;
  State().input.Drain();
}

void Platform::Present() {
  if (IsOpen()) SDL_GL_SwapWindow(State().window);
}

void Platform::Pace() { State().pacer.Wait(); }

double Platform::FrameDelta() {
  WindowState& s = State();
  uint64_t now = Ticks();
  // The first call has nothing to measure from and returns a nominal frame: 1 / 40 = 0.025 s at
  // the default rate. The max keeps a target of 0 from giving an infinite delta.
  double d = s.lastDelta == 0 ? 1.0 / std::max(1, s.targetFps) : TickSeconds(now - s.lastDelta);
  s.lastDelta = now;
  return d;
}

Letterbox Platform::letterbox() {
  // With no window the drawable counts as the design size, giving scale 1 and no bars.
  int w = 1080, h = 1920;
  if (IsOpen()) SDL_GL_GetDrawableSize(State().window, &w, &h);
  return Letterbox::Fit(w, h);
}

void Platform::SetWindowSize(int width, int height) {
  if (IsOpen()) SDL_SetWindowSize(State().window, width, height);
}

void Platform::InstallQuitSignals() {
  // The handlers stay for the process; a pending request does not outlive a reset.
  static int hookedGeneration = -1;
  // Registers the flag's reset once per generation, however many times Open() and headless callers
  // come through here.
  if (hookedGeneration != ProcessState::Generation()) {
    hookedGeneration = ProcessState::Generation();
    ProcessState::OnReset([] { g_quitSignal = 0; });
  }
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::signal(SIGINT, OnQuitSignal);
  std::signal(SIGTERM, OnQuitSignal);
}

void Platform::SetBeforeCloseListener(void (*listener)()) { State().beforeClose = listener; }

int64_t Platform::pacedFrames() { return State().pacer.frames(); }

}  // namespace tt
