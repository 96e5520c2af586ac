#pragma once
// Holds a frame rate without burning the CPU: Wait() sleeps until a margin before
// the next frame's due time, then yields the rest. The margin is how late the
// system's sleeps wake, learnt as frames go (quickly up, slowly down), so the
// frame starts on time and the thread spends almost all of the wait asleep.
// A frame that falls a whole period behind restarts the schedule instead of
// racing to catch up.
#include <chrono>
#include <cstdint>
#include <functional>

namespace tt {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  // The clock, sleep and yield it uses; tests drive a simulated clock through them.
  struct Hooks {
    std::function<Clock::time_point()> now;
    std::function<void(Clock::duration)> sleep;
    std::function<void()> yield;
  };
  static constexpr Clock::duration kMinMargin = std::chrono::microseconds(100);
  static constexpr Clock::duration kMaxMargin = std::chrono::milliseconds(2);

  FramePacer();  // the steady clock, this thread's sleep and yield
  explicit FramePacer(Hooks hooks);

  // Frames per second; 0 makes Wait() return at once.
  void SetRate(int fps);
  // Forgets the schedule: the next Wait() starts a new one.
  void Restart() { due_ = {}; }
  // Returns at the next frame's due time (later when the system wakes late).
  void Wait();

  Clock::duration margin() const { return margin_; }
  int64_t frames() const { return frames_; }   // waits that held the schedule
  int64_t yields() const { return yields_; }   // yields spent in the margins, in all

 private:
  Hooks hooks_;
  Clock::duration period_{};
  Clock::time_point due_{};
  Clock::duration margin_ = std::chrono::microseconds(500);
  int64_t frames_ = 0, yields_ = 0;
};

}  // namespace tt
