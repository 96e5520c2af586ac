#include "engine/platform/FramePacer.h"

#include <algorithm>
#include <thread>

namespace tt {

FramePacer::FramePacer()
    : FramePacer(Hooks{[] { return Clock::now(); }, [](Clock::duration d) { std::this_thread::sleep_for(d); },
                       [] { std::this_thread::yield(); }}) {}

FramePacer::FramePacer(Hooks hooks) : hooks_(std::move(hooks)) {}

void FramePacer::SetRate(int fps) {
  period_ = fps > 0 ? std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps)) : Clock::duration{};
  Restart();
}

void FramePacer::Wait() {
  if (period_ <= Clock::duration{}) return;
  Clock::time_point now = hooks_.now();
  if (due_ == Clock::time_point{} || now > due_ + period_) {
    // First frame, or a whole frame behind: start over from here.
    due_ = now + period_;
    return;
  }
  if (due_ - now > margin_) {
    const Clock::time_point wake = due_ - margin_;
    hooks_.sleep(wake - now);
    now = hooks_.now();
    // Learn the sleep's lateness: twice the last one when it grows, easing back
    // by an eighth a frame when it shrinks.
    const Clock::duration late = std::max(Clock::duration{}, now - wake);
    const Clock::duration want = std::clamp(2 * late, kMinMargin, kMaxMargin);
    margin_ = want > margin_ ? want : margin_ - (margin_ - want) / 8;
  }
  while (now < due_) {
    hooks_.yield();
    ++yields_;
    now = hooks_.now();
  }
  ++frames_;
  due_ += period_;
}

}  // namespace tt
