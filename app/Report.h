#pragma once
#include <string>

namespace app {

struct RunTotals {
  // "win", "fail" (one level); "done", "out-of-hearts", "no-level-left", "stuck"
  // (a bot session); "timeout", "quit", "screenshot"
  std::string result;
  double wallSeconds = 0;
};

// Writes the JSON summary of the run (game fields from tt::RunStats plus the
// engine's counters). False, with a log line, when the file cannot be written.
bool WriteReport(const std::string& path, const RunTotals& totals);

}  // namespace app
