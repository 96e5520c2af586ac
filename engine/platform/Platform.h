#pragma once
// The window, its GL context and the event pump (SDL2). The app's windowed loop:
//
//   Platform::Open(options);
//   Render::Start();                      // registers the renderer in Phase::Render
//   while (!Engine::Get().quitRequested()) {
//     Platform::PumpEvents();
//     Engine::Get().RunFrame(Platform::FrameDelta());
//     Platform::Present();
//     Platform::Pace();
//   }
//   Engine::Get().Quit();
//   Platform::Close();
//
// Focus lost and minimise pause the engine; focus back and restore resume it.
// Window close, SIGINT and SIGTERM request quit (the app then runs Engine::Quit,
// which does the pause writes). Mouse and touch events reach Input in design
// pixels through the letterbox.
#include <cstdint>
#include <string>

#include "engine/platform/Letterbox.h"

namespace tt {

struct WindowOptions {
  std::string title = "Tumble Town";
  int width = 540;   // window size in screen points, portrait
  int height = 960;
  bool resizable = true;
  bool hidden = false;   // tests and screenshots need no visible window
  int targetFps = 40;    // Pace() holds this rate; 0 runs unpaced
  bool vsync = false;
  bool gles = false;     // ask for an OpenGL ES 3.0 context instead of GL 3.3 core
};

class Platform {
 public:
  // Opens the window and makes its GL context current. Returns false (and logs)
  // when there is no display or no suitable GL; the app then runs headless.
  static bool Open(const WindowOptions& options = {});
  static void Close();
  static bool IsOpen();
  // True when the context is OpenGL ES (shaders use the "#version 300 es" header).
  static bool IsGles();

  // Drains window and input events. Safe to call when no window is open (then it
  // only notices quit signals).
  static void PumpEvents();
  static void Present();
  // Sleeps until the next frame is due at the target rate, then returns.
  static void Pace();
  // Wall seconds since the previous FrameDelta() call (the first call gives one
  // frame at the target rate).
  static double FrameDelta();

  // Current drawable size and the design screen's place in it.
  static Letterbox letterbox();
  static void SetWindowSize(int width, int height);

  // Called by Close() while the GL context is still current, so the renderer can
  // release its GL objects. One listener (the renderer); null clears it.
  static void SetBeforeCloseListener(void (*listener)());

  // SIGINT and SIGTERM request quit instead of killing the process; headless runs
  // call this too. Idempotent.
  static void InstallQuitSignals();
  // Frames the pacer slept for, and how long (benchmarks, overlay).
  static int64_t pacedFrames();
};

}  // namespace tt
