/*
 * Sums the tick times and, once past the limit, writes one warning, then ignores ticks until
 * Reset.
 */
#include "game/flow/WaitWatch.h"

#include "engine/core/Log.h"

namespace game {

void WaitWatch::Tick(float ms, const char* state, const std::function<std::string()>& what) {
  if (logged_) return;
  elapsed_ += ms;
  if (elapsed_ <= kLimitMs) return;
  logged_ = true;
  Log::Warning(std::string(state) + ": still waiting after 10 s for " + (what ? what() : std::string("?")));
}

}  // namespace game
