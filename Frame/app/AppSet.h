#pragma once
// Engine settings the game applies at boot and while it runs.

struct AppSet {
  // Keep running in the background, never dim or sleep, no vsync, 40 fps.
  static void AppConstSet();
  static void QuilatySet();
  static void MultiTouch(bool _state);
  static void ChangeTimeScale(int _scale);
};
