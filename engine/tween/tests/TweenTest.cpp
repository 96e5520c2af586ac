/*
 * Checks the tween engine from easing curves up to sequences, loops, shakes and generic
 * getter/setter tweens. A typical test starts tweens through the DO... shortcuts, moves time on by
 * hand with Tick and compares the target with a value worked out from the curve. Tests that depend
 * on time scale, object destruction or whole frames go through RunFrames or RunFor instead, which
 * drive the engine loop. Handles may outlive their tweens, and several tests use such dead handles
 * on purpose. The last two tests count heap allocations, so they run the same work once beforehand
 * to let the pool grow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "testkit/TestKit.h"

using namespace tt;

namespace {

class TweenTest : public tt::test::EngineTest {
 protected:
  // The caller only borrows the pointer: the tests never delete it, and the one that ends an
  // object early goes through GameObject::Destroy.
  Transform* NewTransform(const char* name = "t") { return GameObject::Create(name)->transform(); }
  // Steps the tweens without running a frame. Both time steps get the same value, so tweens on
  // scaled and unscaled time advance alike here.
  static void Tick(float dt) { Tween::Update(dt, dt); }
};

// One sample of a curve: the ease, the normalised time and the value worked out from its formula.
struct EaseCase {
  Ease ease;
  float t;
  float expected;
};

}  // namespace

TEST(EaseTest, CurvesAtChosenTimes) {
  // InOutQuad at 0.25 is 2 * 0.25^2 = 0.125, and OutQuart at 0.5 is 1 - 0.5^4 = 0.9375. The Back
  // curves leave the 0 to 1 range by design, by the same 0.0877 at either end. OutBounce is
  // sampled at 0.2 and 0.5 so that two different arcs of its piecewise formula are covered.
  const EaseCase cases[] = {
      {Ease::Linear, 0.3f, 0.3f},          {Ease::InQuad, 0.5f, 0.25f},         {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},    {Ease::InOutQuad, 0.75f, 0.875f},    {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},      {Ease::InOutCubic, 0.25f, 0.0625f},  {Ease::OutQuart, 0.5f, 0.9375f},
      {Ease::InOutQuart, 0.25f, 0.03125f}, {Ease::OutBack, 0.5f, 1.0876975f},   {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::InOutCirc, 0.25f, 0.0669873f}, {Ease::InOutSine, 0.25f, 0.1464466f}, {Ease::InSine, 0.5f, 0.2928932f},
      {Ease::OutSine, 0.5f, 0.7071068f},   {Ease::OutBounce, 0.2f, 0.3025f},    {Ease::OutBounce, 0.5f, 0.765625f},
  };
  // The tolerance is needed because the sine, circle and back values are rounded decimals.
  for (const auto& c : cases)
    EXPECT_NEAR(EaseEvaluate(c.ease, c.t), c.expected, 1e-5f) << EaseName(c.ease) << " at " << c.t;
}

TEST(EaseTest, EveryCurveStartsAtZeroEndsAtOneAndHasAName) {
  // Starts at 1, so the enumerator with value 0 is not covered; Count only marks the end of the
  // range.
  for (int i = 1; i < static_cast<int>(Ease::Count); ++i) {
    Ease e = static_cast<Ease>(i);
    // Exact comparison, not a near one: a tween that reaches time 1 must land on its end value
    // without a rounding remainder.
    EXPECT_EQ(EaseEvaluate(e, 0), 0.0f) << EaseName(e);
    EXPECT_EQ(EaseEvaluate(e, 1), 1.0f) << EaseName(e);
    EXPECT_TRUE(std::isfinite(EaseEvaluate(e, 0.37f))) << EaseName(e);
    // The round trip also proves that names are unique, since two curves sharing a name could not
    // both map back to themselves.
    EXPECT_EQ(EaseFromName(EaseName(e)), e);
  }
  EXPECT_EQ(EaseFromName("OutBack"), Ease::OutBack);
  EXPECT_EQ(EaseFromName("outback"), kDefaultEase);  // names are exact
  EXPECT_EQ(EaseFromName("", Ease::Linear), Ease::Linear);
}

TEST_F(TweenTest, ValueFollowsTheEaseAndLandsExactlyOnTheEnd) {
  Transform* t = NewTransform();
  // Non-zero x and z would show a tween that wrote the whole vector instead of y alone.
  t->setLocalPosition({5, 0, 1});
  int completed = 0;
  Tween tw = DOLocalMoveY(t, 2.0f, 1.0f).SetEase(Ease::OutQuad).OnComplete([&] { ++completed; });
  EXPECT_EQ(t->localPosition().y, 0.0f);  // nothing moves before the first tick
  Tick(0.5f);
  // OutQuad at half time is 1 - 0.5^2 = 0.75, and 0.75 of the way from 0 to 2 is 1.5.
  EXPECT_NEAR(t->localPosition().y, 1.5f, 1e-5f);
  EXPECT_EQ(t->localPosition().x, 5.0f);  // one axis only
  EXPECT_EQ(t->localPosition().z, 1.0f);
  // Brings the total to 0.99 s, just short of the end; the next tick overshoots to 1.01 s and must
  // still land on exactly 2.
  Tick(0.49f);
  EXPECT_TRUE(tw.IsActive());
  Tick(0.02f);
  EXPECT_EQ(t->localPosition().y, 2.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(tw.IsActive());
  // Time passing after the end must not fire OnComplete again.
  Tick(1.0f);
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, ZeroOrNegativeDurationCompletesAtOnceOnTheEndValue) {
  for (float d : {0.0f, -1.0f}) {
    Transform* t = NewTransform();
    int completed = 0;
    // Endless loops on a tween without length could never run out, so the duration has to win over
    // SetLoops(-1): one tick, one completion, nothing left playing.
    DOScale(t, 3.0f, d).SetLoops(-1).OnComplete([&] { ++completed; });
    Tick(0.016f);
    EXPECT_EQ(t->localScale(), Vector3(3, 3, 3)) << d;
    EXPECT_EQ(completed, 1) << d;
    EXPECT_EQ(Tween::PlayingCount(), 0);
  }
}

TEST_F(TweenTest, KillWithAndWithoutCompletion) {
  Transform* a = NewTransform("a");
  Transform* b = NewTransform("b");
  std::vector<std::string> events;
  // Both callbacks are set so that the event list shows which one a plain Kill fires: OnKill runs
  // and OnComplete does not.
  Tween ta = DOMoveX(a, 10, 1).SetEase(Ease::Linear).OnComplete([&] { events.push_back("a.complete"); }).OnKill([&] {
    events.push_back("a.kill");
  });
  Tween tb = DOMoveX(b, 10, 1).SetEase(Ease::Linear).OnComplete([&] { events.push_back("b.complete"); });
  Tick(0.25f);
  ta.Kill();
  tb.Kill(true);
  EXPECT_NEAR(a->position().x, 2.5f, 1e-5f);  // stays where it was
  EXPECT_EQ(b->position().x, 10.0f);          // jumps to the end
  EXPECT_EQ(events, (std::vector<std::string>{"a.kill", "b.complete"}));
  Tick(1.0f);
  EXPECT_NEAR(a->position().x, 2.5f, 1e-5f);
  // Stale handles are harmless, even once their slot is reused.
  Tween fresh = DOMoveX(a, -10, 1);
  ta.Kill(true);
  ta.SetDelay(5).OnComplete([&] { events.push_back("stale"); });
  EXPECT_TRUE(fresh.IsActive());
  Tick(1.0f);
  EXPECT_EQ(a->position().x, -10.0f);
  // Still the two events from before, so neither "stale" nor a second "a.complete" was added.
  EXPECT_EQ(events.size(), 2u);
}

TEST_F(TweenTest, KillByTargetReachesStandaloneAndNestedTweens) {
  Transform* a = NewTransform("a");
  Transform* b = NewTransform("b");
  DOMoveX(a, 1, 1);
  DOScale(a, 2.0f, 1);
  Tween tb = DOMoveX(b, 1, 1);
  // The sequence itself has no single target; its first part moves b and its second moves a, which
  // is what lets a kill by target take out just one part.
  Sequence s = Sequence::Create().Append(DOMoveY(b, 1, 1)).Append(DOMoveZ(a, 5, 1));
  EXPECT_TRUE(Tween::IsTweening(a));
  // Three tweens match: the x move, the scale and the z move nested in the sequence. The nested
  // one would only begin at 1 s, yet completing it still puts z on 5.
  EXPECT_EQ(Tween::Kill(a, true), 3);
  EXPECT_FALSE(Tween::IsTweening(a));
  EXPECT_EQ(a->position(), Vector3(1, 0, 5));  // completed ones jumped to their ends
  EXPECT_EQ(a->localScale(), Vector3(2, 2, 2));
  EXPECT_TRUE(Tween::IsTweening(b));
  EXPECT_TRUE(s.IsActive());  // only its part on `a` ended
  // Long enough for the one-second move of b and for both seconds of the sequence's timeline.
  Tick(2.5f);
  EXPECT_FALSE(s.IsActive());
  EXPECT_EQ(a->position(), Vector3(1, 0, 5));  // the sequence no longer moves a
  EXPECT_EQ(b->position(), Vector3(1, 1, 0));
  EXPECT_FALSE(tb.IsActive());
  // A null target matches nothing, rather than standing for every tween.
  EXPECT_EQ(Tween::Kill(nullptr), 0);
}

TEST_F(TweenTest, DestroyedTargetEndsTheTweenSilently) {
  GameObject* g = GameObject::Create("g");
  int calls = 0;
  // Update, complete and kill share one counter, so whichever of them fired after the destruction
  // would show up in it.
  Tween t = DOMove(g->transform(), {1, 1, 1}, 1).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; }).OnKill([&] {
    ++calls;
  });
  // Adding 100 sets this callback apart from the others in the same counter; it must not run once
  // the scale before it has lost its target.
  Sequence s = Sequence::Create().Append(DOScale(g->transform(), 2.0f, 1)).AppendCallback([&] { calls += 100; });
  RunFrames(2);
  int before = calls;
  GameObject::Destroy(g);
  RunFrames(1);  // destruction happens at the end of this frame
  RunFrames(60);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(calls, before + 1);  // only the update of the frame it was still alive
  EXPECT_FALSE(s.IsActive());    // a timeline that lost a member ends silently too
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
  // Completing through a dead handle must not touch the destroyed transform or run a callback.
  t.Kill(true);
  EXPECT_EQ(calls, before + 1);
}

TEST_F(TweenTest, SequencePlacesPartsAndCallbacksOnItsTimeline) {
  Transform* t = NewTransform();
  std::vector<std::string> events;
  auto at = [&](const std::string& what) { events.push_back(what + "@" + std::to_string(t->position().x)); };
  // Before the prepend the moves span 0 to 1 and 1.5 to 2.5, with the joined scale starting at 1.5
  // beside the second move. PrependInterval then shifts everything by 0.5, including the callback
  // inserted at 0.25, so the total is 3.0.
  Sequence s = Sequence::Create()
                   .Append(DOMoveX(t, 1, 1).SetEase(Ease::Linear).OnComplete([&] { at("a"); }))
                   .AppendInterval(0.5f)
                   .AppendCallback([&] { at("gap"); })
                   .Append(DOMoveX(t, 3, 1).SetEase(Ease::Linear))
                   .Join(DOScale(t, 2.0f, 0.5f).SetEase(Ease::Linear))
                   .InsertCallback(0.25f, [&] { at("quarter"); })
                   .PrependInterval(0.5f)
                   .OnComplete([&] { at("done"); });
  EXPECT_FLOAT_EQ(s.Duration(), 3.0f);
  Tick(0.5f);
  EXPECT_EQ(t->position().x, 0.0f);  // the prepended wait
  Tick(0.24f);
  EXPECT_TRUE(events.empty());  // quarter is at 0.75 now
  // Time is now 0.76, and the callback placed at 0.75 sees x at 0.26: callbacks run after the
  // parts have moved to the time of the tick, not at their own exact mark.
  Tick(0.02f);
  EXPECT_EQ(events.size(), 1u);
  Tick(0.74f);  // 1.5: first part done
  Tick(0.5f);   // 2.0: the gap
  EXPECT_EQ(t->position().x, 1.0f);
  Tick(0.5f);  // 2.5: the second move starts from where the first ended
  EXPECT_NEAR(t->position().x, 2.0f, 1e-4f);
  EXPECT_NEAR(t->localScale().x, 2.0f, 1e-4f);
  Tick(0.6f);
  EXPECT_EQ(t->position().x, 3.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"quarter@0.260000", "a@1.000000", "gap@1.000000", "done@3.000000"}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceKillCompleteJumpsToTheEndWithoutInnerCallbacks) {
  Transform* t = NewTransform();
  std::vector<std::string> events;
  Sequence s = Sequence::Create()
                   .Append(DOMoveX(t, 1, 1))
                   .AppendCallback([&] { events.push_back("inner"); })
                   .Append(DOMoveY(t, 2, 1))
                   .OnComplete([&] { events.push_back("done"); });
  Tick(0.5f);
  // Only half of the first move has played. Completing applies the end of each move, even the y
  // move that has not begun, but skips the inner callback and fires only the sequence's own
  // OnComplete.
  s.Kill(true);
  EXPECT_EQ(t->position(), Vector3(1, 2, 0));
  EXPECT_EQ(events, (std::vector<std::string>{"done"}));
  // A started sequence takes no new parts; the tween offered runs on its own.
  Sequence late = Sequence::Create().Append(DOMoveZ(t, 1, 1));
  // One tick is enough to count as started, which closes the sequence to further parts.
  Tick(0.1f);
  late.Append(DOScale(t, 4.0f, 0.5f));
  EXPECT_TRUE(log.Contains("sequence already playing", LogLevel::Warning));
  Tick(1.0f);
  EXPECT_EQ(t->localScale(), Vector3(4, 4, 4));
}

TEST_F(TweenTest, LoopsRestartYoyoIncrementalAndEndless) {
  Transform* r = NewTransform("r");
  Transform* y = NewTransform("y");
  Transform* i = NewTransform("i");
  Transform* e = NewTransform("e");
  int loopsDone = 0;
  DOMoveX(r, 1, 1).SetEase(Ease::Linear).SetLoops(3);
  DOMoveX(y, 1, 1).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
  DOMoveX(i, 1, 1).SetEase(Ease::Linear).SetLoops(3, LoopType::Incremental);
  Tween endless = DOMoveX(e, 1, 1).SetEase(Ease::Linear).SetLoops(-1).OnComplete([&] { ++loopsDone; });
  // A quarter into the second loop: Restart is back at 0.25, Yoyo is returning at 1 - 0.25, and
  // Incremental adds the finished loop for 1 + 0.25.
  Tick(1.25f);
  EXPECT_NEAR(r->position().x, 0.25f, 1e-5f);
  EXPECT_NEAR(y->position().x, 0.75f, 1e-5f);  // on its way back
  EXPECT_NEAR(i->position().x, 1.25f, 1e-5f);
  Tick(1.0f);
  EXPECT_EQ(y->position().x, 0.0f);  // yoyo of two ends where it began
  // At 3.25 s the three-loop tweens are over. Restart rests on 1, while Incremental has added up
  // to 3.
  Tick(1.0f);
  EXPECT_EQ(r->position().x, 1.0f);
  EXPECT_EQ(i->position().x, 3.0f);
  // Total time is 103.5 s, so the endless tween is halfway through a loop. The looser tolerance
  // allows for float error after so many loops.
  Tick(100.25f);
  EXPECT_TRUE(endless.IsActive());
  EXPECT_NEAR(e->position().x, 0.5f, 1e-3f);
  endless.Kill(true);  // stops at the end of the loop it is in
  EXPECT_EQ(e->position().x, 1.0f);
  EXPECT_EQ(loopsDone, 1);
}

TEST_F(TweenTest, SequenceLoopsReplayFromTheStart) {
  Transform* t = NewTransform();
  int callbacks = 0, completes = 0;
  Sequence::Create()
      .Append(DOMoveX(t, 2, 1).SetEase(Ease::Linear))
      .AppendCallback([&] { ++callbacks; })
      .SetLoops(3)
      .OnComplete([&] { ++completes; });
  // One full pass and half of the second, so x is half of 2 and the callback has run once.
  Tick(1.5f);
  EXPECT_NEAR(t->position().x, 1.0f, 1e-5f);
  EXPECT_EQ(callbacks, 1);
  Tick(1.0f);
  Tick(1.0f);
  // The callback sits on the very end of the one-second timeline and must still fire in each of
  // the three passes, whereas OnComplete waits for the last.
  EXPECT_EQ(callbacks, 3);
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(t->position().x, 2.0f);
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenItEnds) {
  Transform* t = NewTransform();
  DOMoveX(t, 10, 1).SetEase(Ease::Linear).SetDelay(0.5f);
  Tick(0.3f);
  EXPECT_EQ(t->position().x, 0.0f);
  t->setPosition({4, 0, 0});  // moved by someone else while waiting
  // Uses up the delay exactly, so the start is read as 4 and x does not jump back to 0.
  Tick(0.2f);
  EXPECT_EQ(t->position().x, 4.0f);
  // Halfway from 4 to 10 is 7; a start value taken at creation would have given 5.
  Tick(0.5f);
  EXPECT_NEAR(t->position().x, 7.0f, 1e-5f);
}

TEST_F(TweenTest, RelativeAndFrom) {
  Transform* a = NewTransform("a");
  Transform* b = NewTransform("b");
  a->setPosition({1, 1, 0});
  b->setLocalScale({2, 2, 2});
  // Relative ends are added to the start: (1, 1, 0) plus (2, 0, 0) gives (3, 1, 0).
  DOMove(a, {2, 0, 0}, 1).SetRelative();
  // From swaps the ends, so the scale runs from 0 back up to the 2 it had, passing 1 at half time.
  DOScale(b, 0.0f, 1).SetEase(Ease::Linear).From();
  EXPECT_EQ(b->localScale(), Vector3(0, 0, 0));  // From jumps at once
  Tick(0.5f);
  EXPECT_NEAR(b->localScale().x, 1.0f, 1e-5f);
  Tick(0.5f);
  EXPECT_EQ(a->position(), Vector3(3, 1, 0));
  EXPECT_EQ(b->localScale(), Vector3(2, 2, 2));
}

TEST_F(TweenTest, UnscaledTimeIgnoresTimeScale) {
  Transform* s = NewTransform("s");
  Transform* u = NewTransform("u");
  Time::setTimeScale(2);
  DOMoveX(s, 1, 1).SetEase(Ease::Linear);
  // SetUpdate(true) puts this tween on unscaled time. After 250 ms of frames it is at 0.25, while
  // the scaled one has seen 0.5 s.
  DOMoveX(u, 1, 1).SetEase(Ease::Linear).SetUpdate(true);
  RunFor(250);  // ten frames of 25 ms
  EXPECT_NEAR(s->position().x, 0.5f, 1e-4f);
  EXPECT_NEAR(u->position().x, 0.25f, 1e-4f);
  RunFor(250);
  EXPECT_EQ(s->position().x, 1.0f);
  EXPECT_NEAR(u->position().x, 0.5f, 1e-4f);
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndTheRestCarryOn) {
  Transform* a = NewTransform("a");
  Transform* b = NewTransform("b");
  bool bDone = false;
  DOMoveX(a, 1, 0.1f).OnComplete([] { throw std::runtime_error("boom"); });
  // Throwing an int covers what a handler for std::exception alone would miss. It throws from
  // OnUpdate, and the tween must still reach its completion.
  DOMoveX(b, 1, 0.1f).OnUpdate([] { throw 7; }).OnComplete([&] { bDone = true; });
  RunFor(200);
  EXPECT_TRUE(log.Contains("boom", LogLevel::Error));
  EXPECT_TRUE(bDone);
  EXPECT_EQ(a->position().x, 1.0f);
  EXPECT_EQ(Tween::PlayingCount(), 0);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweensDuringTheTick) {
  Transform* a = NewTransform("a");
  Transform* b = NewTransform("b");
  Tween tb = DOMoveX(b, 1, 2);
  // Kills a neighbour and adds fifty tweens while the update is still going through them, so the
  // update must cope with both in the middle of a tick.
  DOMoveX(a, 1, 0.1f).OnComplete([&] {
    tb.Kill();
    for (int i = 0; i < 50; ++i) DOMoveY(a, static_cast<float>(i), 0.1f);  // grows the pool mid-tick
  });
  Tick(0.2f);
  EXPECT_FALSE(tb.IsActive());
  // Both original tweens are gone, one finished and one killed, which leaves just the fifty new
  // ones.
  EXPECT_EQ(Tween::PlayingCount(), 50);
  EXPECT_EQ(a->position().y, 0.0f);  // new tweens start on the next tick
  Tick(0.2f);
  EXPECT_EQ(Tween::PlayingCount(), 0);
}

TEST_F(TweenTest, RotationsTakeTheShortWayAndStayFinite) {
  Transform* t = NewTransform();
  t->setEulerAngles({0, 350, 0});
  // From 350 to 10 the short way is 20 degrees forward through 0; the long way would pass 180 at
  // half time.
  DORotate(t, {0, 10, 0}, 1).SetEase(Ease::Linear);
  Tick(0.5f);
  // The halfway angle may be read as slightly above 0 or slightly below 360, so both sides are
  // accepted.
  float y = t->eulerAngles().y;
  EXPECT_TRUE(y < 0.01f || y > 359.99f) << y;
  Transform* q = NewTransform("q");
  // A zero vector gives no direction to look in. The components are checked after each step so
  // that a NaN from a division by zero length cannot hide.
  DOLocalRotateQuaternion(q, Quaternion::LookRotation(Vector3::zero()), 1);  // degenerate look
  DOLocalRotate(q, {0, 0, 720}, 1, RotateMode::FastBeyond360).SetEase(Ease::Linear);
  for (int i = 0; i < 10; ++i) {
    Tick(0.1f);
    Quaternion r = q->localRotation();
    EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) && std::isfinite(r.w));
  }
}

TEST_F(TweenTest, ShakeAndPunchStayInBoundsEndOnTheStartAndRepeatForASeed) {
  // Plays one shake from a fixed seed and returns its path. The seed is set before the tween is
  // created, so that its random draws depend on nothing earlier.
  auto run = [&](uint64_t seed) {
    Random::InitState(seed);
    Transform* t = NewTransform();
    t->setLocalPosition({1, 2, -30});
    DOShakePosition(t, 1, 0.5f, 10, 90, true);
    std::vector<Vector3> seen;
    // Twelve steps make 1.2 s, past the one-second shake, so the last sample is also the resting
    // position.
    for (int i = 0; i < 12; ++i) {
      Tick(0.1f);
      seen.push_back(t->localPosition());
      Vector3 off = t->localPosition() - Vector3(1, 2, -30);
      EXPECT_LE(std::fabs(off.x), 0.5f + 1e-4f);
      EXPECT_LE(std::fabs(off.z), 0.5f + 1e-4f);
    }
    // Exact equality: a shake that left a small offset behind would let an object drift with each
    // repeat.
    EXPECT_EQ(t->localPosition(), Vector3(1, 2, -30));
    return seen;
  };
  EXPECT_EQ(run(7), run(7));
  EXPECT_NE(run(7), run(8));

  Transform* p = NewTransform("p");
  // The punch pulls y from 1 towards 0.3. Steps of 0.01 s are fine enough to catch the dip, and
  // forty of them outlast the 0.3 s duration.
  DOPunchScale(p, {0, -0.7f, 0}, 0.3f);
  float lowest = 1;
  for (int i = 0; i < 40; ++i) {
    Tick(0.01f);
    lowest = std::min(lowest, p->localScale().y);
  }
  EXPECT_LT(lowest, 0.5f);
  EXPECT_EQ(p->localScale(), Vector3(1, 1, 1));
}

namespace {
// What a view tweens: a colour, an anchored position, a fill.
struct Widget : Object {
  Color color{1, 1, 1, 1};
  Vector2 anchored{0, 0};
  float fill = 0;
};
}  // namespace

TEST_F(TweenTest, GenericFormsForOtherTypes) {
  Widget w;
  // The getter and setter carry the whole colour, yet only alpha moves: halfway from 1 to 0 is 0.5
  // and the other channels stay at 1.
  Tween::ToAlpha(&w, [&] { return w.color; }, [&](Color c) { w.color = c; }, 0.0f, 1).SetEase(Ease::Linear);
  Tween::To<Vector2>(&w, [&] { return w.anchored; }, [&](Vector2 v) { w.anchored = v; }, {0, -150}, 1)
      .SetEase("Linear");
  std::vector<float> fills;
  // Lasts 0.5 s, so the first tick is also its last and fills receives a single value.
  Tween::To<float>(&w, [&] { return w.fill; }, [&](float f) { w.fill = f; }, 1.0f, 0.5f)
      .SetEase(Ease::Linear)
      .OnUpdate([&] { fills.push_back(w.fill); });
  bool called = false;
  // Passing &w gives the delayed call a target, so it too is counted by the Kill(&w) at the end.
  Tween::DelayedCall(&w, 0.75f, [&] { called = true; });
  Tick(0.5f);
  EXPECT_EQ(w.color, Color(1, 1, 1, 0.5f));
  EXPECT_EQ(w.anchored, Vector2(0, -75));
  EXPECT_EQ(fills, (std::vector<float>{1.0f}));  // the last step reports too
  EXPECT_FALSE(called);
  Tick(0.5f);
  EXPECT_TRUE(called);
  // Zero shows that nothing still refers to the local widget when it goes out of scope.
  EXPECT_EQ(Tween::Kill(&w), 0);
}

TEST_F(TweenTest, RunningTweensAllocateNothingOnceWarm) {
  std::vector<Transform*> ts;
  for (int i = 0; i < 200; ++i) ts.push_back(NewTransform());
  // Each batch mixes looping moves, plain scales and sequences with a callback, so that the
  // storage for all of these kinds is warm before counting.
  auto startAll = [&] {
    for (int i = 0; i < 200; ++i) {
      DOLocalMove(ts[i], {1, 2, 3}, 2).SetEase(Ease::OutBack).SetLoops(2, LoopType::Yoyo);
      DOScale(ts[i], 2.0f, 1.5f);
    }
    for (int i = 0; i < 20; ++i)
      Sequence::Create().Append(DOLocalRotate(ts[i], {0, 0, 90}, 1)).AppendInterval(0.5f).AppendCallback([] {});
  };
  startAll();
  RunFrames(200);  // all done: the pool and the lists hold their sizes
  startAll();
  // Lets the second batch get under way before the counter exists; what is measured is running
  // tweens, not starting them.
  RunFrames(2);
  tt::test::AllocationCounter counter;
  RunFrames(100);
  EXPECT_EQ(counter.count(), 0);
}

// A view fading, filling or sliding something on every drop starts its tween
// without the heap once the pool has grown: small getters and setters stay in
// the tween's own function objects. So do a bomb's camera shake, a button's punch
// and the board's lift along one axis when a lock opens.
TEST_F(TweenTest, StartingFadesFillsAndMovesAllocatesNothingOnceWarm) {
  Widget w;
  // Capturing this pointer by value keeps each closure down to one pointer in size; a larger
  // capture could push the function object onto the heap.
  Widget* p = &w;
  Transform* camera = NewTransform("camera");
  Transform* button = NewTransform("button");
  auto start = [p, camera, button] {
    Tween::ToAlpha(p, [p] { return p->color; }, [p](Color c) { p->color = c; }, 0.0f, 0.2f);
    Tween::To<Vector2>(p, [p] { return p->anchored; }, [p](Vector2 v) { p->anchored = v; }, {0, -150}, 0.2f);
    Tween::To<float>(p, [p] { return p->fill; }, [p](float f) { p->fill = f; }, 1.0f, 0.2f);
    DOShakePosition(camera, 0.3f, 0.5f);
    DOPunchScale(button, {0, -0.7f, 0}, 0.3f);
    DOMoveY(camera, 1.0f, 0.2f).OnComplete([p] { p->fill = 1.0f; });
  };
  // The uncounted first round grows the pool. The counter is created before the second, so here
  // the starts themselves are measured.
  start();
  RunFrames(20);
  tt::test::AllocationCounter counter;
  start();
  RunFrames(20);
  EXPECT_EQ(counter.count(), 0);
  EXPECT_EQ(w.fill, 1.0f);
}
