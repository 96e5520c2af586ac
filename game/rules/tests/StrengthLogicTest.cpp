/*
 * Checks how hearts come back over time, both while the game was closed and on ticks, and the
 * texts and messages sent along the way. The clock is fixed at kNow, so offline time is set by
 * moving the stored timestamp, and online time by calling OnUpdate through Tick. HeartListener
 * collects what StrengthLogic posts. SetUp starts outside play with a heart panel present, the
 * state in which ticks publish, and single tests switch either off.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Frame/app/TimestampExt.h"
#include "Frame/messages/MessageCtrl.h"
#include "Frame/store/JTimeDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "game/context/tests/StandInContext.h"
#include "game/rules/StrengthLogic.h"
#include "testkit/TestKit.h"

namespace game {

namespace {

constexpr int64_t kNow = 1'700'000'000;  // seconds since 1970 UTC

// Records the heart messages.
struct HeartListener : IEventLister {
  std::vector<std::string> times;
  int hearts = 0;
  std::vector<uint16_t> msgIds() const override {
    return {static_cast<uint16_t>(RefeshMes::RefeshTime), static_cast<uint16_t>(RefeshMes::RefeshHeart)};
  }
  void ProcessEvent(const MessageBody& m) override {
    // The text is copied out, because the sender reuses the same message body for its next post.
    if (m.msgId == RefeshMes::RefeshTime) times.push_back(tt::BoxString(m.objs, 0));
    if (m.msgId == RefeshMes::RefeshHeart) ++hearts;
  }
};

class StrengthTest : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TimestampExt::SetUtcOffsetOverride(8 * 3600);
    // The override answers in milliseconds, while kNow and the stored timestamp are in seconds.
    TimestampExt::SetClockOverride([] { return kNow * 1000; });
    listener.RegistEventListen(&listener);
    stand.FillRest(context);
    stand.running = false;
    stand.heartViews = true;
  }
  void TearDown() override {
    // The listener is a member and dies with the fixture, so it must not stay registered.
    listener.UnRegistEventListen(&listener);
    EngineTest::TearDown();
  }
  static int32_t Hearts() { return JUserDataMgr::Instance().GetPowerCount(); }
  static void SetHearts(int32_t n) { JUserDataMgr::Instance().SetPowerCount(n); }
  // Hub ticks of `ms` until `seconds` have passed.
  void Tick(double seconds, float ms = 1000) {
    // Tick(355) makes 355 updates of 1000 ms. The small margin keeps rounding in t from adding one
    // update too many when ms is fractional.
    for (double t = 0; t < seconds * 1000 - 1e-6; t += ms) strength.OnUpdate(0, ms);
  }

  game::test::StandInContext stand;
  LevelContext context;
  // Built while context is still empty. This works because StrengthLogic keeps a reference, so it
  // sees what SetUp fills in later; context must therefore be declared before it.
  StrengthLogic strength{context};
  HeartListener listener;
  bool& running = stand.running;
  bool& views = stand.heartViews;
};

}  // namespace

TEST_F(StrengthTest, OfflineRegeneration) {
  // Whole 900 s units become hearts and the rest stays in the timer: 2000 s adds 2 hearts and
  // leaves 200, and 1'000'000 s leaves 100 with the hearts capped at 5. A stored count of 7 stays
  // 7, because a full count returns before AddPower could clamp it.
  const struct {
    int32_t hearts;
    int64_t offline;  // seconds between the last pause and now
    int32_t heartsAfter;
    float timer;
  } cases[] = {
      {2, 0, 2, 0},       {2, 899, 2, 899},     {2, 900, 3, 0},        {2, 2000, 4, 200},
      {2, 4500, 5, 0},    {0, 10800, 5, 0},     {0, 1'000'000, 5, 100}, {4, 1'000'000, 5, 100},
      {2, -500, 2, 0},    // the clock was set back: no time passed
      {0, -kNow, 0, 0},   // far back
      {5, 4500, 5, 0},    // full: nothing happens, the timer stays 0
      {7, 900, 7, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.hearts) + " hearts, " + std::to_string(c.offline) + " s");
    // A new object per case, so the timer starts from 0 and the full cases can show that it was
    // not touched.
    StrengthLogic s(context);
    SetHearts(c.hearts);
    JTimeDataMgr::Instance().Data().Timestamp = kNow - c.offline;
    s.InitStrength();
    EXPECT_EQ(Hearts(), c.heartsAfter);
    EXPECT_FLOAT_EQ(s.GetTimer(), c.timer);
    EXPECT_GE(Hearts(), 0);
  }
  EXPECT_TRUE(log.Contains("StrengthLogic: the clock is", tt::LogLevel::Warning));
}

TEST_F(StrengthTest, CountdownAfterReopening) {
  SetHearts(2);
  JTimeDataMgr::Instance().Data().Timestamp = kNow - 2000;
  strength.InitStrength();
  // A tick of no length publishes the text without moving the timer.
  strength.OnUpdate(0, 0);
  ASSERT_FALSE(listener.times.empty());
  EXPECT_EQ(listener.times.back(), "11:40");  // 700 s to the next heart
  EXPECT_EQ(strength.GetTime(), "11:40");
}

TEST_F(StrengthTest, CountdownText) {
  const std::pair<int32_t, const char*> cases[] = {{545, "09:05"}, {65, "01:05"}, {600, "10:00"},
                                                   {599, "09:59"}, {900, "15:00"}, {0, "00:00"},
                                                   {-30, "00:00"}, {5000, "15:00"}, {9, "00:09"}};
  std::string text;
  for (auto [s, want] : cases) {
    StrengthLogic::FormatCountdown(s, text);
    EXPECT_EQ(text, want) << s;
  }
}

TEST_F(StrengthTest, OnlineTicksAddAHeartEvery900Seconds) {
  SetHearts(3);
  Tick(355);
  // 900 - 355 leaves 545 s, which is 9 minutes and 5 seconds.
  EXPECT_EQ(listener.times.back(), "09:05");
  Tick(544);
  EXPECT_EQ(Hearts(), 3);
  EXPECT_EQ(listener.times.back(), "00:01");
  listener.hearts = 0;
  // The tick that reaches 900 s adds the heart and restarts the timer, so the next tick shows 899
  // s.
  Tick(1);
  EXPECT_EQ(Hearts(), 4);
  EXPECT_EQ(listener.hearts, 1);
  Tick(1);
  EXPECT_EQ(listener.times.back(), "14:59");
}

TEST_F(StrengthTest, FullHeartsShowFullAndStayCapped) {
  SetHearts(5);
  Tick(2000, 500);
  EXPECT_EQ(Hearts(), 5);
  EXPECT_EQ(listener.times.back(), "已满");
  // The timer keeps running at full hearts. In 2000 s it reaches 900 twice, and AddPower posts
  // each time although the count stays at 5.
  EXPECT_EQ(listener.hearts, 2);  // a capped heart every 900 s
}

TEST_F(StrengthTest, NothingDuringALevelThenOneHeartAtOnce) {
  SetHearts(1);
  running = true;
  // The timer still advances to about 1000 s; a running level holds back the text and the heart.
  Tick(1000);
  EXPECT_TRUE(listener.times.empty());
  EXPECT_EQ(Hearts(), 1);
  running = false;
  strength.OnUpdate(0, 16);
  EXPECT_EQ(Hearts(), 2);
  // The text goes out before the heart is added in the same tick, so it still shows the overdue
  // timer.
  EXPECT_EQ(listener.times.back(), "00:00");  // never a negative countdown
  strength.OnUpdate(0, 16);
  // The timer restarted at 0 and has moved 16 ms, so 899.98 s are left and are cut to 899.
  EXPECT_EQ(listener.times.back(), "14:59");
}

TEST_F(StrengthTest, NoViewsNoText) {
  SetHearts(1);
  views = false;
  Tick(1000);
  EXPECT_TRUE(listener.times.empty());
  EXPECT_EQ(Hearts(), 1);
  // Without a panel the time still counts, so the heart is due as soon as one appears.
  EXPECT_GT(strength.GetTimer(), 999.0f);
}

TEST_F(StrengthTest, ConsumeAndAddNeverLeaveZeroToFive) {
  SetHearts(0);
  strength.ConsumePower();
  EXPECT_EQ(Hearts(), 0);
  // The message is posted even though there was no heart to use.
  EXPECT_EQ(listener.hearts, 1);
  SetHearts(1);
  strength.ConsumePower();
  EXPECT_EQ(Hearts(), 0);
  strength.AddPower(INT32_MAX);
  EXPECT_EQ(Hearts(), 5);
  SetHearts(-3);  // a damaged save
  // -3 + 1 is -2, which the lower clamp turns into 0.
  strength.AddPower(1);
  EXPECT_EQ(Hearts(), 0);
}

TEST_F(StrengthTest, TickAllocatesNothingOnceWarm) {
  // A listener that keeps nothing, as the recorder itself allocates.
  struct Quiet : IEventLister {
    int posts = 0;
    std::vector<uint16_t> msgIds() const override { return {static_cast<uint16_t>(RefeshMes::RefeshTime)}; }
    void ProcessEvent(const MessageBody&) override { ++posts; }
  } quiet;
  listener.UnRegistEventListen(&listener);
  quiet.RegistEventListen(&quiet);
  SetHearts(2);
  // Lets buffers grow to their lasting size before the count starts.
  Tick(5);
  {
    // Counts within this block, so the listener changes after it stay out of the result.
    tt::test::AllocationCounter allocations;
    Tick(30);
    EXPECT_EQ(allocations.count(), 0);
  }
  // 5 warm-up ticks and 30 counted ones, one post each, which proves the counted ticks really
  // published.
  EXPECT_EQ(quiet.posts, 35);
  quiet.UnRegistEventListen(&quiet);
  // Restores what SetUp did, since TearDown unregisters this listener again.
  listener.RegistEventListen(&listener);
}

}  // namespace game
