/*
 * Tells how long the next frame lasts and waits out what is left of it afterwards. On the wall
 * clock the two methods share last_: NextDelta() stamps the frame's start and Pace() measures from
 * that stamp, so NextDelta() has to come before the frame's work and Pace() after it.
 */
#include "app/FrameClock.h"

#include <algorithm>
#include <thread>

#include "engine/app/Engine.h"
#include "engine/platform/Platform.h"

namespace app {

FrameClock::FrameClock(Source source, double frameMs) : source_(source), frameSeconds_(frameMs / 1000.0) {}

double FrameClock::NextDelta() {
  switch (source_) {
    case Source::Simulated: return frameSeconds_;
    case Source::Window: return tt::Platform::FrameDelta();
    case Source::Wall: break;
  }
  const Clock::time_point now = Clock::now();
  const double delta = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  return delta;
}

void FrameClock::Pace() {
  switch (source_) {
    case Source::Simulated: return;
    case Source::Window: tt::Platform::Pace(); return;
    case Source::Wall: break;
  }
  // A rate of 40 gives 0.025 s; a rate of zero or less counts as 1, which keeps the division
  // defined.
  const double period = 1.0 / std::max(1, tt::Engine::Get().targetFrameRate);
  const double spent = std::chrono::duration<double>(Clock::now() - last_).count();
  if (spent < period) std::this_thread::sleep_for(std::chrono::duration<double>(period - spent));
}

}  // namespace app
