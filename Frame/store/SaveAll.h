#pragma once
// The pause write sequence, shared by the application pause and the quit panel.
#include <functional>

struct SaveAll {
  // Build store, user store (props store first), time store (always stamped),
  // sounds store, the server play log, level store.
  static void OnPause();
  // The server link sets how its unsent play log is saved; until then nothing.
  static void SetPlayLogSaver(std::function<void()> saver);
};
