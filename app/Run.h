#pragma once
#include "app/Options.h"

namespace app {

// One run of the game (window or headless) until it quits or hits a limit;
// returns the process exit code.
int RunGame(const Options& o);

}  // namespace app
