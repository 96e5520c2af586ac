/*
 * Drives the input layer with scripted gestures and raw events and checks what its queries answer.
 * Input is queued first and takes effect when a frame, or a direct Latch in the allocation test,
 * folds it into the state that the queries read, so each expectation belongs to the frame just
 * run. A press and a release that arrive together are spread over two frames, which several tests
 * count on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/input/Input.h"
#include "testkit/TestKit.h"

namespace tt {
namespace {

class InputTest : public test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Input::Install();
  }
  void Frame() { RunFrames(1); }
};

// The release is held back one frame, since a click folded into a single frame would leave no
// frame with the button down. Frame one is Began, frame two Ended, frame three has no touch, and
// the mouse position stays at the last point, (100, 200).
TEST_F(InputTest, QuickClickIsSeenDownThenUpOnConsecutiveFrames) {
  ScriptedInput s;
  s.Press({100, 200});
  s.Release({100, 200});  // same frame as the press
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButton(0));
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  Frame();
  EXPECT_FALSE(Input::GetMouseButtonDown(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_FALSE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::mousePosition(), (Vector2{100, 200}));
}

TEST_F(InputTest, PhasesAndDeltasAcrossADrag) {
  ScriptedInput s;
  // Two steps over 200 units give moves to x = 200 and x = 300, hence the two deltas of 100.
  s.Drag({100, 100}, {300, 100}, 2);
  s.Wait(1);
  std::vector<TouchPhase> phases;
  std::vector<float> dx;
  // Five rounds leave room for one frame more than the four expected: a touch that lingered would
  // add a fifth entry and fail the size check.
  for (int i = 0; i < 5; ++i) {
    Frame();
    if (Input::touchCount() == 0) break;
    phases.push_back(Input::GetTouch(0).phase);
    dx.push_back(Input::GetTouch(0).deltaPosition.x);
  }
  // down, move, move, up (at the last position: no motion in the up frame)
  ASSERT_EQ(phases.size(), 4u);
  EXPECT_EQ(phases[0], TouchPhase::Began);
  EXPECT_EQ(phases[1], TouchPhase::Moved);
  EXPECT_EQ(phases[2], TouchPhase::Moved);
  EXPECT_EQ(phases[3], TouchPhase::Ended);
  EXPECT_FLOAT_EQ(dx[0], 0);
  EXPECT_FLOAT_EQ(dx[1], 100);
  EXPECT_FLOAT_EQ(dx[2], 100);
  EXPECT_FLOAT_EQ(dx[3], 0);
}

// The first frame after the press is Began, so Stationary can only show in the second. A cancel
// has its own touch phase but still raises the mouse button's up, so code that follows the mouse
// alone sees the press finish.
TEST_F(InputTest, HeldStillIsStationaryAndCancelIsNotAnEnd) {
  ScriptedInput s;
  s.Press({10, 10});
  Frame();
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  s.Cancel();
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, MultiTouchSwitchLimitsTheReportedFingers) {
  {
    ScriptedInput s;
    s.Pinch({540, 960}, 200, 400, 2);
    Frame();
    EXPECT_EQ(Input::touchCount(), 1);  // multi-touch off: the first finger only
    EXPECT_EQ(Input::GetTouch(0).fingerId, DesktopPinch::kFingerA);
    Input::Clear();
  }

  Input::SetMultiTouchEnabled(true);
  ScriptedInput s2;
  s2.Pinch({540, 960}, 200, 400, 2);
  // One gap for each frame: 200 at touch down, 300 and 400 after the two moves, and 400 again in
  // the up frame, where both fingers still count as touches.
  std::vector<float> gaps;
  for (int i = 0; i < 4; ++i) {
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    gaps.push_back(Vector2::Distance(Input::GetTouch(0).position, Input::GetTouch(1).position));
  }
  EXPECT_FLOAT_EQ(gaps.front(), 200);
  EXPECT_FLOAT_EQ(gaps[1], 300);
  EXPECT_FLOAT_EQ(gaps.back(), 400);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  // The primary pointer is the first finger down.
  EXPECT_EQ(Input::mousePosition(), Input::GetTouch(0).position);
}

TEST_F(InputTest, DesktopPinchSpreadsTwoFingersAroundTheMouse) {
  Input::SetMultiTouchEnabled(true);
  DesktopPinch pinch;
  pinch.Wheel({500, 900}, 1);
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  // Measured after the first notch, so the starting gap drops out of the difference and only the
  // two further notches count.
  float g0 = Vector2::Distance(Input::GetTouch(0).position, Input::GetTouch(1).position);
  pinch.Wheel({500, 900}, 2);
  Frame();
  float g1 = Vector2::Distance(Input::GetTouch(0).position, Input::GetTouch(1).position);
  EXPECT_FLOAT_EQ(g1 - g0, 2 * DesktopPinch::kStepPerNotch);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  pinch.Wheel({500, 900}, -100);  // never collapses into one point
  Frame();
  EXPECT_GT(Vector2::Distance(Input::GetTouch(0).position, Input::GetTouch(1).position), 0);
  pinch.ModifierReleased();
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

// Pieces of text posted in one frame are joined in order and are gone in the next. The key follows
// the rule of the quick click: down in the first frame, up in the second.
TEST_F(InputTest, TextAndKeysAreLatchedPerFrame) {
  Input::PostText("关卡");
  Input::PostText("7");
  Input::KeyDown(KeyCode::Backspace);
  Input::KeyUp(KeyCode::Backspace);  // same frame: the up waits a frame
  Frame();
  EXPECT_EQ(Input::inputString(), "关卡7");
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Backspace));
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Backspace));
  Frame();
  EXPECT_EQ(Input::inputString(), "");
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Backspace));
  EXPECT_FALSE(Input::GetKey(KeyCode::Backspace));
}

TEST_F(InputTest, OutOfRangeFingerIdsAndStrayEventsAreIgnored) {
  Input::FingerDown(-1, {1, 1});
  Input::FingerDown(99, {1, 1});
  Input::FingerUp(3, {1, 1});  // never went down
  Input::FingerMove(4, {1, 1});
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(Input::GetTouch(5).fingerId, 0);  // out of range gives a default touch
}

// What a recorder writes down, played back into a fresh input, gives the same
// frames: events held back a frame are written once, in the frame they were
// posted for, and during playback nothing else gets in.
TEST_F(InputTest, RecordedEventsPlayBackToTheSameFrames) {
  // Keeps each event with the number of the latch it was recorded under, which Player needs to
  // find its frame.
  struct Journal : IInputRecorder {
    std::vector<std::pair<int64_t, InputEvent>> events;
    void Record(int64_t latch, const InputEvent& e) override { events.emplace_back(latch, e); }
  };
  struct Player : IInputSource {
    const std::vector<std::pair<int64_t, InputEvent>>* events = nullptr;
    int64_t first = 0;
    void Pump() override {
      for (const auto& [latch, e] : *events)
        if (latch - first == Input::latchCount()) Input::Post(e);
    }
  };
  // Boils a frame down to a string, so that two runs compare with one vector equality. An x of 10
  // reads "@10.000000".
  auto seen = [] {
    std::string s = std::to_string(Input::touchCount());
    if (Input::touchCount()) s += ":" + std::to_string(static_cast<int>(Input::GetTouch(0).phase)) + "@" + std::to_string(Input::GetTouch(0).position.x);
    return s + (Input::GetKeyDown(KeyCode::Escape) ? "+esc" : "");
  };
  Journal journal;
  Input::SetRecorder(&journal);
  std::vector<std::string> recorded;
  {
    ScriptedInput s;
    s.Press({10, 10});
    s.Release({10, 10});  // held back to the next frame
    s.Drag({20, 20}, {60, 20}, 3);
    Input::KeyDown(KeyCode::Escape);
    for (int i = 0; i < 8; ++i) {
      Frame();
      recorded.push_back(seen());
    }
  }
  Input::SetRecorder(nullptr);
  // One up ends the press and one ends the drag; a held-back release written again in its second
  // frame would make three.
  EXPECT_EQ(std::count_if(journal.events.begin(), journal.events.end(), [](auto& r) { return r.second.kind == InputEvent::Kind::FingerUp; }), 2);

  Input::Clear();
  Player player;
  player.events = &journal.events;
  // Shifts the recorded latch numbers to the present: with latchCount at 8 here, first is -8, and
  // an event recorded at latch 2 is posted when the count reads 10.
  player.first = -Input::latchCount();
  Input::SetPlayback(&player);
  ScriptedInput other;
  other.Tap({500, 500});  // dropped: only the playback feeds the input
  std::vector<std::string> replayed;
  for (int i = 0; i < 8; ++i) {
    Input::FingerDown(3, {900, 900});  // the platform's events are dropped too
    Frame();
    replayed.push_back(seen());
  }
  Input::SetPlayback(nullptr);
  EXPECT_EQ(replayed, recorded);
  EXPECT_TRUE(other.idle());  // pumped all the same: a bot's script plays on unheard
}

TEST_F(InputTest, LatchAllocatesNothingOnceWarm) {
  Input::SetMultiTouchEnabled(true);
  ScriptedInput s;
  // Warm-up rounds let the buffers reach their size before the counter exists. Latch is called
  // directly, so the rest of a frame's work stays out of the count.
  for (int i = 0; i < 3; ++i) {
    s.Press({1, 1}, 1);
    s.Press({2, 2}, 2);
    Input::Latch();
    s.MoveTo({5, 5}, 1);
    Input::Latch();
    s.Release(1);
    s.Release(2);
    Input::Latch();
  }
  test::AllocationCounter counter;
  for (int i = 0; i < 20; ++i) {
    s.Press({1, 1}, 1);
    s.Press({2, 2}, 2);
    Input::Latch();
    s.MoveTo({5, 5}, 1);
    Input::Latch();
    s.Release(1);
    s.Release(2);
    Input::Latch();
  }
  EXPECT_EQ(counter.count(), 0);
  // Queued gestures too (a bot drags like this every drop), once the list of
  // steps has grown.
  auto gestures = [&] {
    s.Drag({10, 10}, {300, 10}, 4);
    s.Pinch({500, 500}, 100, 300, 3);
    s.Tap({20, 20}, 2);
    while (!s.idle()) Input::Latch();
    Input::Latch();
  };
  gestures();
  // The counter runs on, so its value after the warming call is the baseline for the second,
  // measured one.
  const int64_t before = counter.count();
  gestures();
  EXPECT_EQ(counter.count(), before);
}

}  // namespace
}  // namespace tt
