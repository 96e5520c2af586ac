#pragma once
// How this run was started, for the game layer (the app fills it from the command
// line before boot).
#include <cstdint>

namespace tt {

struct Launch {
  bool headless = false;
  bool bot = false;
  int level = 0;   // > 0: start this level at once
  int levels = 0;  // > 0: the bot stops after playing this many levels
  bool waitForHearts = true;  // the bot out of hearts: wait for them (else stop)
  bool quitWhenDone = true;   // the bot done: the run ends (the engine's quit request)
  uint64_t seed = 0;
  static Launch& Get() {
    static Launch l;
    return l;
  }
};

}  // namespace tt
