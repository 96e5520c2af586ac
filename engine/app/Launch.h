#pragma once
// How this run was started, for the game layer (the app fills it from the command
// line before boot).
#include <cstdint>

namespace tt {

struct Launch {
  bool headless = false;
  bool bot = false;
  int level = 0;  // > 0: start this level at once
  uint64_t seed = 0;
  static Launch& Get() {
    static Launch l;
    return l;
  }
};

}  // namespace tt
