// The SDK timers on the simulated clock: the module clock follows a scripted wall
// clock, frames advance by the frame length.
#include <string>
#include <vector>

#include "Frame/app/TimestampExt.h"
#include "engine/app/Engine.h"
#include "services/publisher/TimeModule.h"
#include "testkit/TestKit.h"

using namespace TavroSDK;

namespace {

// Fixture with two clocks moved together: Tick advances the scripted wall time and runs engine
// frames of the same length. Callbacks append to calls, so tests check both what was reported and
// in which order.
class TimeModuleTest : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TimestampExt::SetUtcOffsetOverride(0);
    // The override reads wallMs on each call, so changing the field is enough to move time. It is
    // installed before the module is fetched, so the module does not start on the real clock.
    TimestampExt::SetClockOverride([this] { return wallMs; });
    m = TimeModule::Instance();
    ASSERT_NE(m, nullptr);
  }
  // Frames of `frameMs`; the wall clock moves with them.
  void Tick(int frames, double frameMs) {
    for (int i = 0; i < frames; ++i) {
      // Moved before the frame runs, so the module sees the new time within that frame. The cast
      // drops fractions of a millisecond, so use whole values to keep both clocks equal.
      wallMs += static_cast<int64_t>(frameMs);
      RunFrames(1, frameMs);
    }
  }

  int64_t wallMs = 1'700'000'000'000;
  TimeModule* m = nullptr;
  std::vector<std::string> calls;
};

}  // namespace

TEST_F(TimeModuleTest, ALoopTimerCallsBackWithItsPeriodAndStartsAgain) {
  int frames = 0;
  m->AddLoopTimer(30, false, false, true, [&](int32_t s) { calls.push_back(std::to_string(s) + "@" + std::to_string(frames)); });
  // The callback captures frames by reference and so records the frame it ran in: 60 frames of 0.5
  // s make 30 s, and the second period ends exactly 60 frames later.
  for (frames = 1; frames <= 120; ++frames) Tick(1, 500);
  EXPECT_EQ(calls, (std::vector<std::string>{"30@60", "30@120"}));
}

TEST_F(TimeModuleTest, AVideoStopsThePeriodOfUnscaledTimersButNotTheirTotal) {
  // This timer and the next differ only in the third argument, which decides whether the period
  // keeps running during a video.
  const int32_t unscaled = m->AddLoopTimer(30, false, false, true, [&](int32_t s) { calls.push_back("u" + std::to_string(s)); });
  const int32_t scaled = m->AddLoopTimer(30, false, true, true, [&](int32_t s) { calls.push_back("s" + std::to_string(s)); });
  Tick(1, 500);  // both in the table
  TimeModule::IsLookVideo = true;
  // 31 s under the video: the scaled timer completes a period, the unscaled one keeps only the 0.5
  // s from before, yet both totals grow.
  Tick(62, 500);
  EXPECT_EQ(calls, std::vector<std::string>{"s30"});
  EXPECT_EQ(m->GetLoopTimerValue(unscaled), 31);
  EXPECT_EQ(m->GetLoopTimerValue(scaled), 31);
  TimeModule::IsLookVideo = false;
  // 29.5 s more bring the unscaled period to 30 s on the last frame. The scaled timer reached its
  // second period two frames earlier, so its entry comes first.
  Tick(59, 500);
  EXPECT_EQ(calls, (std::vector<std::string>{"s30", "s30", "u30"}));
}

TEST_F(TimeModuleTest, RemovingWithACallbackReportsTheWholeSecondsOfThePeriod) {
  const int32_t id = m->AddLoopTimer(30, [&](int32_t s) { calls.push_back("loop" + std::to_string(s)); }, true, false);
  Tick(127, 100);  // 12.7 s (the first tick only puts it in the table)
  m->RemoveLoopTimer(id, [&](int32_t s) { calls.push_back("removed" + std::to_string(s)); });
  EXPECT_EQ(calls, std::vector<std::string>{"removed12"});
  // Removal calls back at once but takes the timer out of the table later, so HasTimer is still
  // true straight after it.
  EXPECT_TRUE(m->HasTimer(id));  // gone at the next tick
  // 40 s is longer than the period, so a timer still running would have added a loop entry.
  Tick(400, 100);
  EXPECT_FALSE(m->HasTimer(id));
  EXPECT_EQ(calls.size(), 1u);
  // Added and removed before a tick ever ran: it never runs.
  const int32_t brief = m->AddLoopTimer(1, [&](int32_t) { calls.push_back("brief"); }, true, false);
  m->RemoveLoopTimer(brief);
  Tick(30, 100);
  EXPECT_FALSE(m->HasTimer(brief));
  EXPECT_EQ(calls.size(), 1u);
  // Removing a timer that is still waiting to enter the table counts as a known id, so it must not
  // log the unknown-id warning.
  EXPECT_EQ(log.Count(tt::LogLevel::Warning), 0);
}

TEST_F(TimeModuleTest, LosingFocusReportsThePartPlayedUnlessAVideoRuns) {
  m->AddLoopTimer(30, true, false, true, [&](int32_t s) { calls.push_back("pause" + std::to_string(s)); });
  m->AddLoopTimer(30, false, false, true, [&](int32_t s) { calls.push_back("plain" + std::to_string(s)); });
  Tick(1, 500);
  // With the frame before, 10.5 s have been played, reported as 10.
  Tick(20, 500);  // 10 s
  tt::Engine::Get().Pause(true);
  EXPECT_EQ(calls, std::vector<std::string>{"pause10"});
  EXPECT_TRUE(log.Contains("OnApplicationFocus：False"));
  tt::Engine::Get().Pause(false);
  EXPECT_TRUE(log.Contains("OnApplicationFocus：True"));
  // 20 s more take the plain timer to 30.5 s, while the restarted one is only at 20 s.
  Tick(40, 500);  // the plain one completes its period; the other restarted at the focus loss
  EXPECT_EQ(calls, (std::vector<std::string>{"pause10", "plain30"}));
  TimeModule::IsLookVideo = true;
  // The first timer has 20 s in its period, so a report would show here if the video did not hold
  // it back.
  tt::Engine::Get().Pause(true);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(TimeModuleTest, PausedTimersHoldAndUnknownIdsAreLogged) {
  const int32_t id = m->AddLoopTimer(30, false, false, false, [&](int32_t) { calls.push_back("x"); });
  Tick(100, 500);
  EXPECT_EQ(m->GetLoopTimerValue(id), 0);  // not auto-played
  m->PlayLoopTimer(id);
  Tick(20, 500);
  m->PauseLoopTimer(id);
  // 50 s pass while paused; the value must stay at the 10 s played between play and pause.
  Tick(100, 500);
  EXPECT_EQ(m->GetLoopTimerValue(id), 10);
  m->ResetLoopTimer(id);
  EXPECT_EQ(m->GetLoopTimerValue(id), 0);

  const struct {
    void (*op)(TimeModule&);
    const char* error;
  } unknown[] = {
      {[](TimeModule& t) { t.PauseLoopTimer(99); }, "PauseLoopTimer，未找到对应ID[99]的数据类"},
      {[](TimeModule& t) { t.PlayLoopTimer(99); }, "PlayLoopTimer错误，未找到对应ID[99]的数据类"},
      {[](TimeModule& t) { t.ResetLoopTimer(99); }, "ResetLoopTimer，未找到对应ID[99]的数据类"},
      {[](TimeModule& t) { EXPECT_EQ(t.GetLoopTimerValue(99), 0); }, "ResetLoopTimer，未找到对应ID[99]的数据类"},
  };
  for (const auto& u : unknown) {
    log.Clear();
    u.op(*m);
    EXPECT_TRUE(log.Contains(u.error, tt::LogLevel::Error)) << u.error;
  }
  log.Clear();
  m->RemoveLoopTimer(99);
  // Removal is queued, so the unknown id is noticed, and logged as a warning, only when the next
  // tick handles it.
  Tick(1, 25);
  EXPECT_TRUE(log.Contains("RemoveLoopTimer，未找到对应ID[99]的数据类", tt::LogLevel::Warning));
}

TEST_F(TimeModuleTest, ACountdownCallsEverySecondWithWhatIsLeftThenCompletesOnce) {
  // Uses up that check, so the countdown's first call comes a full second after it was added.
  Tick(1, 25);  // the first second check after start-up
  std::vector<int32_t> left;
  int completed = 0;
  const int32_t id = m->AddCoundDown(3.5, [&](int32_t) { ++completed; }, [&](int32_t, int32_t s) { left.push_back(s); });
  Tick(200, 25);  // 5 s
  // The calls come at 1, 2 and 3 s with 2.5, 1.5 and 0.5 s left, cut to whole seconds. Completion
  // follows at 3.5 s, well inside the 5 s run.
  EXPECT_EQ(left, (std::vector<int32_t>{2, 1, 0}));
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(m->HasTimer(id));
  // A missing callback or an unreadable date is refused with -1 in place of an id.
  EXPECT_EQ(m->AddCoundDown(1, nullptr), -1);
  EXPECT_EQ(m->AddSecond(nullptr, 1), -1);
  EXPECT_EQ(m->AddDeadLineStr("soon", [](int32_t) {}), -1);
}

TEST_F(TimeModuleTest, TheFirstMinuteIsCountedFromWhenItWasAdded) {
  // Puts the module clock off a minute boundary: counting by whole module minutes would fire at
  // 120 s, only 20 s after the timer was added.
  Tick(400, 250);  // 100 s of module time before
  int minutes = 0;
  m->AddMinute([&](int32_t, int32_t) { ++minutes; }, 1);
  // 239 frames make 59.75 s, one frame short of the minute.
  Tick(239, 250);
  EXPECT_EQ(minutes, 0);
  Tick(1, 250);
  EXPECT_EQ(minutes, 1);
}

TEST_F(TimeModuleTest, EngineTimeTimersRunOnTheFrameDelta) {
  std::vector<std::string> journal;
  const int32_t once = m->AddMarletTimer(1.0f, true, [&] { journal.push_back("done"); }, nullptr,
                                         [&] { journal.push_back("second"); });
  const int32_t minute = m->AddMarletEveryMinuteTimer(false, [&] { journal.push_back("minute"); });
  const int32_t dropped = m->AddMarletEverySecondTimer(false, [&] { journal.push_back("never"); });
  m->RemoveMarletTimer(dropped);
  // Quarter seconds add up exactly in floating point, so the fourth frame lands on 1.0. The
  // every-second callback runs before the completion.
  Tick(4, 250);  // 1 s
  EXPECT_EQ(journal, (std::vector<std::string>{"second", "done"}));
  Tick(4, 250);
  EXPECT_FALSE(m->HasTimer(once));  // the one-shot and its every-second part went together
  EXPECT_EQ(journal.size(), 2u);
  // 4 + 4 + 232 = 240 frames of 0.25 s, which is 60 s.
  Tick(232, 250);  // a minute in all
  EXPECT_EQ(journal.back(), "minute");
  EXPECT_TRUE(m->HasTimer(minute));
  m->ClearTimer();
  EXPECT_FALSE(m->HasTimer(minute));
  // Clearing also resets the id counter, so ids kept from before a clear may later name other
  // timers.
  EXPECT_EQ(m->AddSecond([](int32_t, int32_t) {}, 1), 1);  // ids start again
}
