#pragma once
// The renderer front. Start() picks the OpenGL renderer when a window is open
// (Platform::Open) and a null renderer otherwise, and draws every frame in
// Phase::Render: cameras by depth, each drawing the renderers on its culling mask
// (never "HideUI"), opaque front to back then transparent back to front, and the
// UI canvas's draw list where a camera sees the "UI" layer.
#include <cstdint>
#include <string>
#include <vector>

namespace tt {

struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;
  int objects = 0;      // renderers drawn
  int culled = 0;       // renderers outside every frustum
  int uiItems = 0;
  int meshUploads = 0;  // this frame
  int textureUploads = 0;
  int programSwitches = 0;
  int spheres = 0;  // round spheres drawn exactly on a square each (impostors)
};

class Render {
 public:
  // Idempotent. Returns true for the GL renderer, false for the null one.
  static bool Start();
  static void Stop();
  static bool IsGL();
  // Draws a frame now (outside the main loop: tests, tools, screenshots).
  static void RenderNow();
  // Waits until the GPU has finished the commands issued so far (benchmarks).
  static void Finish();
  // Draws the current scene and writes the default framebuffer as a PNG. False
  // (logged) without a GL renderer or when the file cannot be written.
  static bool SaveScreenshot(const std::string& path);
  // The default framebuffer as RGBA rows, top row first.
  static bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);
  static const RenderStats& stats();
  // "OpenGL 4.5 (Core Profile) Mesa ..." or "null".
  static std::string DeviceName();
};

// PNG writing (8-bit RGBA, rows top first), atomically through the file layer.
bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height, std::string* error = nullptr);

}  // namespace tt
