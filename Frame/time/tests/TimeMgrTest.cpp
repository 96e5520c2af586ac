/*
 * Drives the time manager with frames of chosen lengths and checks which callbacks ran, with what
 * values and in what order. A test typically registers recorders through AddEvent or
 * AddInterEvent, moves the clock with Frame or RunFor, then reads the recorded calls and the chain
 * lengths. SetUp starts the clock at 0, so the times written in the tests are milliseconds since
 * then. Tests that loop over a table call SetUp again, so no time or chain carries over between
 * cases.
 */
#include "Frame/time/TimeMgr.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"
#include "engine/scene/Scene.h"
#include "testkit/TestKit.h"

namespace {

using Utils::Time::CallBackIntFloat;
using Utils::Time::TimeEventHandle;
using Utils::Time::TimeMgr;
using Utils::Time::TimeState;

// One recorded call. Index passes its milliseconds in t1 and 0 in t2; Float and Share pass 0 in t1
// and milliseconds in t2; an inter timer passes the current time in t2.
struct Call {
  int32_t t1;
  float t2;
};

// A TimeMgr on a root object, driven through the engine's main loop.
class TimeMgrTest : public tt::test::EngineTest {
 protected:
  // The base set-up must come first, as the object and its manager are made in the engine state it
  // prepares. The manager is usable as soon as this returns, without a frame.
  void SetUp() override {
    EngineTest::SetUp();
    root = tt::GameObject::Create("MainScript");
    mgr = root->AddComponent<TimeMgr>();
  }
  void Frame(double ms) { tt::Engine::Get().RunFrame(ms / 1000.0); }
  // The recorder holds the list by reference, so the list must outlive every frame in which the
  // callback can run.
  CallBackIntFloat Recorder(std::vector<Call>& calls) {
    return [&calls](int32_t t1, float t2) { calls.push_back({t1, t2}); };
  }

  tt::GameObject* root = nullptr;
  TimeMgr* mgr = nullptr;
};

// The sentinel keeps the InterTimer chain at index 0 even with no timers, so it is ticked first
// and every InterTimer chain length in these tests includes 1 for it.
TEST_F(TimeMgrTest, WakeInstallsTheInterTimerSentinel) {
  EXPECT_EQ(TimeMgr::Instance(), mgr);
  ASSERT_EQ(mgr->heads().size(), 1u);
  EXPECT_EQ(mgr->heads()[0]->Type, TimeState::InterTimer);
  EXPECT_FALSE(mgr->heads()[0]->Back);
  Frame(5000);
  EXPECT_EQ(mgr->ChainLength(TimeState::InterTimer), 1);
}

// Frame lengths in, values passed to Float and Share callbacks out.
TEST_F(TimeMgrTest, FloatGetsTheExactDeltaShareIsCappedWhileCatchingUp) {
  struct Case {
    const char* name;
    std::vector<double> frames;
    std::vector<float> floats;
    std::vector<float> shares;
  };
  // Share passes a backlog below 96 ms whole, pays out 80 from 96 to 4815, and passes it whole
  // again at 4816. After 100 ms it pays 80 and keeps 20, so a 16 ms frame then gives 36. After
  // 4000 ms it keeps 3920, and the next frames still find more than 96 waiting.
  const Case cases[] = {
      {"50 ms", {50}, {50}, {50}},
      {"100 ms then 16 ms", {100, 16}, {100, 16}, {80, 36}},
      {"exactly 96 ms is capped", {96}, {96}, {80}},
      {"95.9 ms is passed whole", {95.9}, {95.9f}, {95.9f}},
      {"5 s stall is passed whole", {5000}, {5000}, {5000}},
      {"4 s backlog paid out 80 a frame", {4000, 16, 16}, {4000, 16, 16}, {80, 80, 80}},
      {"4815 ms is still capped", {4815}, {4815}, {80}},
      {"4816 ms is passed whole", {4816}, {4816}, {4816}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();  // fresh process and manager per case
    std::vector<Call> floats, shares;
    mgr->AddEvent(TimeState::Float, Recorder(floats));
    mgr->AddEvent(TimeState::Share, Recorder(shares));
    for (double f : c.frames) Frame(f);
    // The sizes are asserted, not just expected, because the loop below indexes both lists and a
    // short one would be read past its end.
    ASSERT_EQ(floats.size(), c.floats.size());
    ASSERT_EQ(shares.size(), c.shares.size());
    for (size_t i = 0; i < c.floats.size(); ++i) {
      EXPECT_NEAR(floats[i].t2, c.floats[i], 1e-3) << "frame " << i;
      EXPECT_NEAR(shares[i].t2, c.shares[i], 1e-3) << "frame " << i;
      EXPECT_EQ(floats[i].t1, 0);
      EXPECT_EQ(shares[i].t1, 0);
    }
  }
}

// Four hours are 14400 s, where neighbouring floats lie about 0.98 ms apart, so the 0.1 ms between
// the two frames would vanish.
TEST_F(TimeMgrTest, ExactSlicesHoldLateInALongSession) {
  // After hours of play a float-seconds clock could no longer tell 96 ms from 95.9.
  Frame(4 * 3600 * 1000.0);
  // The recorder is added after the long frame, so its first delta is 95.9 ms and not four hours.
  std::vector<Call> shares;
  mgr->AddEvent(TimeState::Share, Recorder(shares));
  Frame(95.9);
  Frame(96);
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_NEAR(shares[0].t2, 95.9f, 1e-2);
  EXPECT_FLOAT_EQ(shares[1].t2, 80);
}

// Slices are 16 ms long: 40 ms gives two, passed as 32. The carried 8 plus 10 makes 18, which
// gives one slice, and the carried 2 plus 5 makes 7, which gives none. The callback still runs on
// that frame, with 0.
TEST_F(TimeMgrTest, IndexHandsOutWholeSlicesAndCarriesTheRest) {
  std::vector<Call> head, chained;
  mgr->AddEvent(TimeState::Index, Recorder(head));
  mgr->AddEvent(TimeState::Index, Recorder(chained));
  Frame(40);
  Frame(10);
  Frame(5);
  const std::vector<int32_t> expected = {32, 16, 0};  // 8 carried, then 2, then 7
  ASSERT_EQ(head.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(head[i].t1, expected[i]);
    EXPECT_EQ(chained[i].t1, expected[i]);
    EXPECT_EQ(head[i].t2, 0);
  }
  // Index 0 is the sentinel, so the first type registered by the test has its head at 1.
  auto* h = dynamic_cast<Utils::Time::TimeEvent*>(mgr->heads()[1].get());
  ASSERT_NE(h, nullptr);
  // SumIndex counts slices, not milliseconds: 2 + 1 + 0.
  EXPECT_EQ(h->SumIndex, 3);
}

// The loop count is checked when a timer falls due, so a spent timer stays linked for one more
// interval. With one loop it fires at 1000, is still linked at 1900 and is gone by 2100. With zero
// loops it is dropped at 1000 without firing.
TEST_F(TimeMgrTest, InterTimerLoopCounts) {
  struct Case {
    const char* name;
    int32_t loop;
    double runMs;
    size_t fires;
    int chainAfter;  // sentinel included
  };
  const Case cases[] = {
      {"once, then unlinked a second later", 1, 2100, 1, 1},
      {"once, still linked before its next due time", 1, 1900, 1, 2},
      {"three times", 3, 4100, 3, 1},
      {"for ever", -1, 10100, 10, 2},
      {"zero loops never fires", 0, 1100, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::vector<Call> fires;
    TimeEventHandle h = TimeMgr::AddInterEvent(Recorder(fires), 1000, c.loop);
    ASSERT_TRUE(h);
    RunFor(c.runMs, 25);
    EXPECT_EQ(fires.size(), c.fires);
    EXPECT_EQ(mgr->ChainLength(TimeState::InterTimer), c.chainAfter);
    if (!fires.empty()) {
      EXPECT_NEAR(fires[0].t2, 1000, 1e-3);  // t2 carries the current time
    }
  }
}

// Each firing moves LastTime on by one interval rather than to the current time. That is why a
// 3500 ms frame leaves two firings owed, and why the timer returns to whole seconds.
TEST_F(TimeMgrTest, LateTimerCatchesUpOneFiringAFrameAndKeepsItsPhase) {
  std::vector<Call> fires;
  TimeMgr::AddInterEvent(Recorder(fires), 1000, -1);
  Frame(3500);
  EXPECT_EQ(fires.size(), 1u);
  Frame(25);  // 3525: due (LastTime 1000)
  Frame(25);  // 3550: due (LastTime 2000)
  Frame(25);  // 3575: caught up (LastTime 3000)
  EXPECT_EQ(fires.size(), 3u);
  RunFor(375, 25);  // to 3950
  EXPECT_EQ(fires.size(), 3u);
  Frame(75);  // 4025: back on its whole-second phase
  EXPECT_EQ(fires.size(), 4u);
}

// Recovery restarts the interval at 3000. Were it still counted from 0, the timer would be overdue
// and fire on the first frame after recovery.
TEST_F(TimeMgrTest, StopThenRecoveryCountsFromRecovery) {
  std::vector<Call> fires;
  TimeEventHandle h = TimeMgr::AddInterEvent(Recorder(fires), 1000, -1);
  RunFor(500, 25);
  h->Stop();
  RunFor(2500, 25);  // to 3000
  EXPECT_TRUE(fires.empty());
  h->Recovery();
  RunFor(950, 25);
  EXPECT_TRUE(fires.empty());
  Frame(75);  // 4025
  ASSERT_EQ(fires.size(), 1u);
  EXPECT_NEAR(fires[0].t2, 4025, 1e-2);

  // The new interval applies to the running timer: 225 ms is enough for a 200 ms interval but not
  // for the former 1000.
  h->Resetting(200);
  RunFor(225, 25);
  EXPECT_EQ(fires.size(), 2u);
  EXPECT_EQ(h->oldInterval, 200);
}

TEST_F(TimeMgrTest, DestroyUnlinksWithoutFiringAndHandlesOutliveTheirNodes) {
  std::vector<Call> fires;
  TimeEventHandle h = TimeMgr::AddInterEvent(Recorder(fires), 1000, -1);
  RunFor(500, 25);
  h->Destroy();
  // This takes the clock to 1100, past the 1000 at which the timer would have fired.
  RunFor(600, 25);
  EXPECT_TRUE(fires.empty());
  EXPECT_EQ(mgr->ChainLength(TimeState::InterTimer), 1);
  // The node is unlinked; every operation on the handle is harmless.
  h->Stop();
  h->Recovery();
  h->Resetting(10);
  h->Destroy();
  EXPECT_FALSE(h->CanRun());
  // Had Recovery or Resetting(10) linked the node again, this second would be long enough for it
  // to fire.
  RunFor(1000, 25);
  EXPECT_TRUE(fires.empty());
  EXPECT_EQ(mgr->ChainLength(TimeState::InterTimer), 1);
}

// CanRun uses up a loop on each successful call, so a timer with two loops answers true twice and
// then false. A timer with -1 loops counts nothing and its curLoop stays 0.
TEST_F(TimeMgrTest, CanRunAndGetUptime) {
  TimeEventHandle h = TimeMgr::AddInterEvent([](int32_t, float) {}, 100, 2);
  EXPECT_TRUE(h->CanRun());
  EXPECT_TRUE(h->CanRun());
  EXPECT_FALSE(h->CanRun());
  TimeEventHandle forever = TimeMgr::AddInterEvent([](int32_t, float) {}, 100, -1);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(forever->CanRun());
  EXPECT_EQ(forever->curLoop, 0);
  TimeEventHandle idle = TimeMgr::AddInterEvent([](int32_t, float) {}, 100, -1);
  // A stopped timer does not fire in the 250 ms frame, so its start stays at 0 and the uptime at
  // 300 is 300 - 0.
  idle->Stop();
  Frame(250);
  EXPECT_FLOAT_EQ(idle->GetUptime(300), 300);  // created at 0, never due
}

// Callbacks run chain by chain, not in the order they were added: "state2" runs before "address"
// because it joins the earlier Float chain. The timer is added last but runs first, behind the
// sentinel.
TEST_F(TimeMgrTest, TickOrderFollowsFirstRegistrationOfEachType) {
  std::vector<std::string> order;
  auto tag = [&order](std::string s) { return [&order, s](int32_t, float) { order.push_back(s); }; };
  mgr->AddEvent(TimeState::Float, tag("state"));
  mgr->AddEvent(TimeState::Share, tag("address"));
  mgr->AddEvent(TimeState::Share, tag("logic"));
  mgr->AddEvent(TimeState::Index, tag("index"));
  mgr->AddEvent(TimeState::Float, tag("state2"));
  TimeMgr::AddInterEvent(tag("timer"), 10, -1);
  EXPECT_EQ(mgr->heads().size(), 4u);  // a second AddEvent of a type does not add a head
  Frame(25);
  EXPECT_EQ(order, (std::vector<std::string>{"timer", "state", "state2", "address", "logic", "index"}));
}

TEST_F(TimeMgrTest, ChainsGrowingDuringTheTick) {
  std::vector<std::string> order;
  bool added = false;
  mgr->AddEvent(TimeState::Float, [&](int32_t, float) {
    order.push_back("float");
    // Without this guard the callback would add another set on every frame.
    if (added) return;
    added = true;
    // Same chain: called in this walk. New chain: waits for the next frame.
    mgr->AddEvent(TimeState::Float, [&](int32_t, float) { order.push_back("float+"); });
    mgr->AddEvent(TimeState::Share, [&](int32_t, float d) { order.push_back("share " + std::to_string(int(d))); });
    // The InterTimer chain was already walked in this frame, so even an interval of 0 waits for
    // the next one, where it runs ahead of Float.
    TimeMgr::AddInterEvent([&](int32_t, float) { order.push_back("timer"); }, 0, 1);
  });
  Frame(25);
  EXPECT_EQ(order, (std::vector<std::string>{"float", "float+"}));
  order.clear();
  Frame(25);
  // The Share head was created at 25 ms, so it sees one frame's worth.
  EXPECT_EQ(order, (std::vector<std::string>{"timer", "float", "float+", "share 25"}));
}

// 500 ms of real time at scale 2 is 1000 ms of manager time: each 25 ms frame counts as 50, and
// the timer fires once.
TEST_F(TimeMgrTest, TimeScaleSpeedsUpEveryTimer) {
  std::vector<Call> floats, fires;
  mgr->AddEvent(TimeState::Float, Recorder(floats));
  TimeMgr::AddInterEvent(Recorder(fires), 1000, -1);
  tt::Time::setTimeScale(2);
  RunFor(500, 25);
  EXPECT_NEAR(floats.back().t2, 50, 1e-3);
  EXPECT_EQ(fires.size(), 1u);
  tt::Time::setTimeScale(1);
}

TEST_F(TimeMgrTest, TimestampsAndMsTime) {
  struct Case {
    double ts;
    double base;
  };
  // The bases show rounding to the nearest whole millisecond with halves going to the even one:
  // both 1.5 and 2.5 become 2.
  const Case cases[] = {{1700000000000.5, 1700000000000}, {1700000000001.5, 1700000000002}, {2.5, 2}, {0, 0}};
  for (const Case& c : cases) {
    SetUp();
    Frame(1000);
    mgr->SetTimesTamp(c.ts);
    EXPECT_DOUBLE_EQ(mgr->startTime(), 1000);
    Frame(2500);
    EXPECT_DOUBLE_EQ(mgr->msTimestamp(), c.base + 2500);
    // Seconds are truncated: a base of 1700000000000 plus 2500 ms gives 1700000002.5, hence
    // 1700000002.
    EXPECT_EQ(mgr->sTimestamp(), static_cast<int32_t>((c.base + 2500) * 0.001));
    EXPECT_EQ(TimeMgr::MsTime(), 3500);
  }
}

// After a reset the static calls still answer, with null or 0, and adding a timer logs an error.
TEST_F(TimeMgrTest, ProcessResetClearsTheInstance) {
  tt::ProcessState::Reset();
  EXPECT_EQ(TimeMgr::Instance(), nullptr);
  EXPECT_EQ(TimeMgr::MsTime(), 0);
  EXPECT_EQ(TimeMgr::AddInterEvent([](int32_t, float) {}, 10, 1), nullptr);
  EXPECT_TRUE(log.Contains("no time manager", tt::LogLevel::Error));
}

TEST_F(TimeMgrTest, TickAllocatesNothingOnceWarm) {
  float sum = 0;
  int32_t slices = 0;
  mgr->AddEvent(TimeState::Float, [&](int32_t, float d) { sum += d; });
  mgr->AddEvent(TimeState::Share, [&](int32_t, float d) { sum += d; });
  mgr->AddEvent(TimeState::Share, [&](int32_t, float d) { sum += d; });
  mgr->AddEvent(TimeState::Index, [&](int32_t n, float) { slices += n; });
  TimeMgr::AddInterEvent([&](int32_t, float) { ++slices; }, 50, -1);
  TimeMgr::AddInterEvent([&](int32_t, float) { ++slices; }, 30, 3);  // unlinked while counting
  Frame(25);
  int64_t allocs = -1;
  {
    tt::test::AllocationCounter counter;
    for (int i = 0; i < 200; ++i) {
      // Time and manager are stepped directly, so the counter does not include the rest of an
      // engine frame. BeginFrame takes seconds.
      tt::Time::BeginFrame(0.025);
      mgr->Tick();
    }
    allocs = counter.count();
  }
  EXPECT_EQ(allocs, 0);
  // The sentinel and the endless timer remain; the three-loop timer was unlinked during the
  // counted ticks.
  EXPECT_EQ(mgr->ChainLength(TimeState::InterTimer), 2);
  EXPECT_GT(sum, 0);
}

}  // namespace
