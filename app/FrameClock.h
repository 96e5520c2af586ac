#pragma once
// The run's clock and pacing in one place: how long each frame lasts, and what the
// run waits after a frame to hold the target rate.
//   Simulated  every frame lasts the same `frameMs`; nothing waits (tests, bots,
//              the lab: a seed plays the same game every time)
//   Window     the platform's frame timer and pacer (vsync-free, 40 frames a second)
//   Wall       headless on the real clock (a window that could not open): the wall
//              time since the last frame, paced by sleeping to the engine's rate
#include <chrono>

namespace app {

class FrameClock {
 public:
  enum class Source { Simulated, Window, Wall };

  FrameClock(Source source, double frameMs);
  Source source() const { return source_; }
  bool simulated() const { return source_ == Source::Simulated; }

  // Seconds the frame about to run lasts.
  double NextDelta();
  // After the frame: holds the target rate (nothing when simulated).
  void Pace();

 private:
  using Clock = std::chrono::steady_clock;
  Source source_;
  double frameSeconds_;
  Clock::time_point last_ = Clock::now();
};

}  // namespace app
