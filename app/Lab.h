#pragma once
#include <string>

#include "app/Options.h"

namespace app {

// The level lab: the bot plays each level of `o.lab` ("FIRST-LAST") `o.runs` times
// with different seeds, in this process (a fresh process state per run), and
// prints one table line per level: win rate, mean stars, mean steps left, mean
// game seconds, time-outs and errors logged. With --report the same as JSON. A run
// stops at --max-seconds of game time (300 s when unset). --data-dir seeds every
// run with a copy of that save; without it every run is a new player.
int RunLab(const Options& o);

}  // namespace app
