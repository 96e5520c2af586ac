/*
 * Turns a failed check into one line of text, writes it to the log and to stderr, then aborts, so
 * control never returns to the caller.
 */
#include "engine/core/Assert.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace tt {

void AssertFailed(const char* condition, const char* what, const char* file, int line) {
  std::string text = std::string("assertion failed: ") + condition;
  // `what` is null for a plain TT_ASSERT, which leaves the bracketed part out.
  if (what) text += std::string(" (") + what + ")";
  text += std::string(" at ") + file + ":" + std::to_string(line);
  Logger::Error(text);
  std::fputs((text + "\n").c_str(), stderr);  // also when the log is switched off
  std::abort();
}

}  // namespace tt
