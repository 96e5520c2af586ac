#pragma once
// The write sequences of the save. Each is one transaction of the preference
// store: a kill part-way leaves all of it or none (never the stars credited
// without the level they were won in).
#include <functional>

struct SaveAll {
  // The pause sequence, shared by the application pause and the quit panel: build
  // store, user store (props store first), time store (always stamped), sounds
  // store, the server play log, level store.
  static void OnPause();
  // After a win: the build store (the building it queued), the user store (level,
  // stars towards the chest), then the level store (the level's stars).
  static void OnLevelWon();
  // The server link sets how its unsent play log is saved; until then nothing.
  static void SetPlayLogSaver(std::function<void()> saver);
};
