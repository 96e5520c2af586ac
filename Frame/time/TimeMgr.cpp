/*
 * Runs timed callbacks from one clock sample per tick. Each time type has one linked chain whose
 * head sits in _mgr; Append adds at the tail and Tick walks the chains. Awake must run before
 * AddInterEvent, which finds the manager through g_instance. New events take their start from
 * currentTime_, the time of the latest tick, not from a fresh clock reading.
 */
#include "Frame/time/TimeMgr.h"

#include <climits>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"

namespace Utils::Time {

namespace {
TimeMgr* g_instance = nullptr;
int32_t g_msTime = 0;

// Truncates toward zero, saturating instead of overflowing (a process that runs for
// weeks, or a timestamp past 2038, must not hit undefined conversion).
int32_t TruncToInt32(double v) {
  // Only NaN differs from itself; it would pass both range tests below and reach the cast.
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(INT32_MAX)) return INT32_MAX;
  if (v <= static_cast<double>(INT32_MIN)) return INT32_MIN;
  return static_cast<int32_t>(v);
}

double ManagerTime() { return g_instance ? g_instance->currentTime() : 0.0; }
double EngineMs() { return tt::Time::timeAsDouble() * 1000.0; }
}  // namespace

TimeEvent::TimeEvent(CallBackIntFloat callback, TimeState type, int32_t inter, int32_t loop_, int32_t mid)
    : Interval(inter), oldInterval(inter), loop(loop_), SumIndex(mid) {
  Back = std::move(callback);
  Type = type;
  LastTime = ManagerTime();
}

// oldInterval is left alone so that Recovery can restore it.
void TimeEvent::Stop() { Interval = INT32_MAX; }

void TimeEvent::Recovery() {
  Interval = oldInterval;
  LastTime = ManagerTime();
}

void TimeEvent::Resetting(int32_t lastTime) {
  Interval = oldInterval = lastTime;
  LastTime = ManagerTime();
}

// Only zeroes the counts. WalkInterTimer does the unlinking, so a callback that destroys its own
// timer does not change the chain under the walk.
void TimeEvent::Destroy() {
  loop = 0;
  curLoop = 0;
}

bool TimeEvent::CanRun() {
  if (loop == -1) return true;
  return curLoop++ < loop;
}

TimeMgr::~TimeMgr() {
  // Another manager may have taken over in Awake; its pointer must stay.
  if (g_instance == this) g_instance = nullptr;
}

TimeMgr* TimeMgr::Instance() { return g_instance; }

int32_t TimeMgr::MsTime() { return g_msTime; }

void TimeMgr::Awake() {
  // Has to come before AddInterEvent below, which returns null while g_instance is unset.
  g_instance = this;
  tt::ProcessState::OnReset([] {
    g_instance = nullptr;
    g_msTime = 0;
  });
  _mgr.clear();
  // There are four time types and one head for each, so a head added during a tick does not
  // reallocate the vector.
  _mgr.reserve(4);
  SetTimesTamp(0.0);
  AddInterEvent(nullptr, INT32_MAX, 1);  // sentinel head of the InterTimer chain
}

void TimeMgr::OnDestroy() {
  if (g_instance == this) g_instance = nullptr;
}

TimeEventBase* TimeMgr::FindHead(TimeState type) const {
  for (const auto& h : _mgr)
    if (h && h->Type == type) return h.get();
  return nullptr;
}

void TimeMgr::Append(std::shared_ptr<TimeEventBase> node) {
  TimeEventBase* head = FindHead(node->Type);
  if (!head) {
    _mgr.push_back(std::move(node));
    return;
  }
  while (head->Next) head = head->Next.get();
  head->Next = std::move(node);
}

void TimeMgr::AddEvent(TimeState inter, CallBackIntFloat callback) {
  if (!callback) {
    Log::DebugError("TimeMgr.AddEvent: empty callback");
    return;
  }
  // With interval 0 and loop -1, an InterTimer added this way is due on every tick.
  Append(std::make_shared<TimeEvent>(std::move(callback), inter, 0, -1, 0));
}

TimeEventHandle TimeMgr::AddInterEvent(CallBackIntFloat callback, int32_t interTime, int32_t loop) {
  TimeMgr* mgr = g_instance;
  if (!mgr) {
    Log::DebugError("TimeMgr.AddInterEvent: no time manager");
    return nullptr;
  }
  auto node = std::make_shared<TimeEvent>(std::move(callback), TimeState::InterTimer, interTime, loop, 0);
  mgr->Append(node);
  return node;
}

void TimeMgr::SetTimesTamp(double ts) {
  ms_ = tt::Mathf::RoundToEven(ts);
  startTime_ = EngineMs();
}

int TimeMgr::ChainLength(TimeState type) const {
  int n = 0;
  // The head counts too, so an InterTimer chain holding only its sentinel has length 1.
  for (const TimeEventBase* e = FindHead(type); e; e = e->Next.get()) ++n;
  return n;
}

void TimeMgr::WalkInterTimer(TimeEvent* head) {
  PreEvent = head;
  Event = head->Next.get();
  while (Event) {
    auto* n = dynamic_cast<TimeEvent*>(Event);
    if (!n || currentTime_ - n->LastTime < n->Interval) {
      PreEvent = Event;
      Event = Event->Next.get();
      continue;
    }
    // With interval 100, LastTime 1000 and the time at 1250, this firing moves LastTime to 1100
    // and the next frame's to 1200; then the timer waits for 1300.
    n->LastTime += n->Interval;  // keeps the phase: a late timer catches up one firing a frame
    if (n->Back) {
      if (n->loop != -1) {
        // With loop 2 the timer fires at counts 0 and 1; the third time it falls due, it is
        // unlinked without firing.
        int32_t k = n->curLoop;
        n->curLoop = k + 1;
        if (k >= n->loop) {
          // The chain's reference goes; a caller's handle may keep the node alive.
          std::shared_ptr<TimeEventBase> gone = std::move(PreEvent->Next);
          PreEvent->Next = gone->Next;
          // PreEvent stays where it is, because its Next is now the node to test.
          Event = PreEvent->Next.get();
          continue;
        }
      }
      n->Back(0, static_cast<float>(currentTime_));
    }
    PreEvent = Event;
    Event = Event->Next.get();
  }
  PreEvent = nullptr;
}

void TimeMgr::Tick() {
  currentTime_ = EngineMs();
  g_msTime = TruncToInt32(currentTime_);
  // With base 1000000 set at engine time 5000, a tick at 5250 gives 1000250 ms, and 1000 s below.
  msTimestamp_ = ms_ + (currentTime_ - startTime_);
  sTimestamp_ = TruncToInt32(msTimestamp_ * 0.001);

  // Heads appended by callbacks during this tick wait for the next frame.
  const size_t count = _mgr.size();
  for (size_t i = 0; i < count; ++i) {
    auto* head = dynamic_cast<TimeEvent*>(_mgr[i].get());
    Event = head;
    if (!head) continue;
    const double delta = currentTime_ - head->LastTime;
    switch (head->Type) {
      case TimeState::InterTimer:
        WalkInterTimer(head);
        break;
      case TimeState::Index: {
        // 0.0625 is 1/16, so a delta of 40 gives n = 2: callbacks get 32 and the other 8 ms stay
        // in LastTime. Below 16 ms they are still called, with 0.
        const int64_t n = static_cast<int64_t>(delta * 0.0625);
        head->SumIndex = TruncToInt32(static_cast<double>(head->SumIndex) + static_cast<double>(n));
        head->LastTime += static_cast<double>(n * Interval);
        const int32_t slices = TruncToInt32(static_cast<double>(n * Interval));
        for (Event = head; Event; Event = Event->Next.get())
          if (Event->Back) Event->Back(slices, 0.0f);
        break;
      }
      case TimeState::Float: {
        // The head's LastTime serves the whole chain; those of the other nodes are not read.
        head->LastTime = currentTime_;
        const float d = static_cast<float>(delta);
        for (Event = head; Event; Event = Event->Next.get())
          if (Event->Back) Event->Back(0, d);
        break;
      }
      case TimeState::Share: {
        const int64_t n = static_cast<int64_t>(delta * 0.0625);
        double pass = delta;
        if (n > 300) {
          head->LastTime = currentTime_;
        } else if (n > Number) {
          // A delta of 200 is 12 slices, so 80 is passed and 120 stays owed. If the next frame
          // comes 16 ms later, its delta is 136 and 80 is passed again; the one after sees 72,
          // only 4 slices, and passes it whole.
          pass = Interval * Number;
          head->LastTime += pass;
        } else {
          head->LastTime = currentTime_;
        }
        const float d = static_cast<float>(pass);
        for (Event = head; Event; Event = Event->Next.get())
          if (Event->Back) Event->Back(0, d);
        break;
      }
    }
  }
  Event = nullptr;
}

}  // namespace Utils::Time
