/*
 * Runs FramePacer on simulated time, so its timing can be checked exactly and without real
 * waiting. The sleep and yield hooks move the clock forward themselves, and each test adds the
 * frame's work by hand between calls to Wait().
 */
#include "engine/platform/FramePacer.h"

#include <gtest/gtest.h>

namespace tt {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

// A simulated clock: sleeps wake `lateness` after they were due, a yield takes 10 us.
struct FakeTime {
  Clock::time_point t{};
  Clock::duration lateness = 50us, slept{}, yielded{};
  // The hooks capture this, so a FakeTime must stay where it was built; a copy's pacer would move
  // the original's clock.
  FramePacer pacer{FramePacer::Hooks{[this] { return t; },
                                     [this](Clock::duration d) {
                                       t += d + lateness;
                                       slept += d + lateness;
                                     },
                                     [this] {
                                       t += 10us;
                                       yielded += 10us;
                                     }}};
  FakeTime() { t += 1h; }
};

TEST(FramePacer, SleepsMostOfTheWaitAndStartsFramesOnTime) {
  struct Case {
    const char* name;
    Clock::duration lateness;
  } cases[] = {{"a sleep wakes 50 us late", 50us}, {"a sleep wakes 1.5 ms late", 1500us}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTime ft;
    ft.lateness = c.lateness;
    ft.pacer.SetRate(40);
    ft.pacer.Wait();  // starts the schedule
    Clock::time_point due = ft.t + 25ms;
    Clock::duration worstLate{};
    for (int frame = 0; frame < 200; ++frame) {
      ft.t += 5ms;  // the frame's work
      ft.pacer.Wait();
      EXPECT_GE(ft.t, due) << "frame " << frame << " started early";
      // With 1.5 ms lateness the first sleep aims 500 us early and wakes 1 ms late. The margin
      // jumps to its 2 ms cap, and the next sleep wakes 0.5 ms early, leaving the rest to yields.
      if (frame >= 3) worstLate = std::max(worstLate, ft.t - due);  // after learning the lateness
      due += 25ms;
    }
    EXPECT_LE(worstLate, 20us);
    // Waiting: 200 x 20 ms, nearly all of it asleep.
    EXPECT_LT(ft.yielded, (ft.slept + ft.yielded) / 20);
    // The call that started the schedule isn't counted.
    EXPECT_EQ(ft.pacer.frames(), 200);
  }
}

TEST(FramePacer, AFrameAWholePeriodLateRestartsTheScheduleAndZeroRateNeverWaits) {
  FakeTime ft;
  ft.pacer.SetRate(40);
  ft.pacer.Wait();
  ft.t += 80ms;  // a stall of three frames
  const Clock::time_point stalled = ft.t;
  // The due time was 25 ms and one period more is 50 ms; 80 ms is beyond both, so the schedule
  // restarts from now.
  ft.pacer.Wait();
  EXPECT_EQ(ft.t, stalled) << "no racing to catch up, no waiting either";
  ft.pacer.Wait();
  EXPECT_GE(ft.t, stalled + 25ms);
  EXPECT_LT(ft.t, stalled + 26ms);

  ft.pacer.SetRate(0);
  const Clock::time_point before = ft.t;
  for (int i = 0; i < 3; ++i) ft.pacer.Wait();
  EXPECT_EQ(ft.t, before);
}

}  // namespace
}  // namespace tt
