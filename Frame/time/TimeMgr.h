#pragma once
// The frame scheduler. One TimeMgr component sits on the main root object; each
// frame its tick samples the scaled engine clock once and calls every registered
// callback by its time type:
//   InterTimer  interval timers (optional repeat count); the chain's head is a
//               sentinel that never fires
//   Index       whole 16 ms slices; the remainder carries over to the next frame
//   Float       the exact time since the previous frame
//   Share       the time since the previous frame, but at most 80 ms a frame while
//               96 ms to 4.8 s behind (the backlog is paid out over the next frames);
//               a stall of 4816 ms or more is passed whole
// Chains keep registration order and only grow; exhausted or destroyed interval
// timers are unlinked. The tick allocates nothing.
//
// Times inside are double milliseconds so that long sessions keep their precision;
// callbacks and handles see float milliseconds.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Scene.h"

namespace Utils::Time {

// Used one at a time, never combined.
enum class TimeState : uint8_t { InterTimer = 1, Index = 16, Float = 32, Share = 64 };

// (t1, t2): Index callbacks get the slices' milliseconds in t1, the others the
// elapsed milliseconds in t2 (InterTimer: the current time); the other argument is 0.
using CallBackIntFloat = std::function<void(int32_t t1, float t2)>;

class TimeEventBase {
 public:
  virtual ~TimeEventBase() = default;
  TimeState Type = TimeState::Float;
  CallBackIntFloat Back;
  std::shared_ptr<TimeEventBase> Next;
};

// A chain node, and for InterTimer nodes the caller's handle. The handle keeps the
// node alive after it has been unlinked, so calling Stop/Recovery/Destroy on a
// finished timer is harmless (it just no longer fires).
class TimeEvent : public TimeEventBase {
 public:
  TimeEvent(CallBackIntFloat callback, TimeState type, int32_t inter, int32_t loop, int32_t mid);

  double LastTime = 0;  // engine milliseconds
  int32_t Interval = 0;
  int32_t oldInterval = 0;
  int32_t loop = -1;  // -1: unlimited
  int32_t curLoop = 0;
  int32_t SumIndex = 0;

  void Stop();                      // never falls due again
  void Recovery();                  // old interval, counting from now
  void Resetting(int32_t lastTime); // new interval, counting from now
  void Destroy();                   // unlinked without firing at its next due time
  bool CanRun();
  float GetUptime(float curTime) const { return curTime - static_cast<float>(LastTime); }
};

using TimeEventHandle = std::shared_ptr<TimeEvent>;

class TimeMgr : public tt::Component {
 public:
  static constexpr int32_t Interval = 16;  // ms per slice
  static constexpr int32_t Number = 5;     // slices passed to Share callbacks uncapped

  ~TimeMgr() override;

  // The one manager; null until boot attaches it (and after a process reset).
  static TimeMgr* Instance();

  void AddEvent(TimeState inter, CallBackIntFloat callback);
  // Returns the timer's handle; null when there is no manager.
  static TimeEventHandle AddInterEvent(CallBackIntFloat callback, int32_t interTime, int32_t loop);

  void SetTimesTamp() { SetTimesTamp(0.0); }
  void SetTimesTamp(double ts);  // ts: timestamp base in milliseconds

  int32_t sTimestamp() const { return sTimestamp_; }
  double msTimestamp() const { return msTimestamp_; }
  static int32_t MsTime();
  double currentTime() const { return currentTime_; }
  double startTime() const { return startTime_; }

  // The per-frame work; the engine calls it through Update.
  void Tick();

  // Inspection (tests, developer tools).
  const std::vector<std::shared_ptr<TimeEventBase>>& heads() const { return _mgr; }
  int ChainLength(TimeState type) const;

  void Awake() override;
  void Update() override { Tick(); }
  void OnDestroy() override;

 private:
  TimeEventBase* FindHead(TimeState type) const;
  void Append(std::shared_ptr<TimeEventBase> node);
  void WalkInterTimer(TimeEvent* head);

  std::vector<std::shared_ptr<TimeEventBase>> _mgr;
  double currentTime_ = 0;
  double startTime_ = 0;
  double ms_ = 0;
  double msTimestamp_ = 0;
  int32_t sTimestamp_ = 0;

  // Walk cursors of the tick.
  TimeEventBase* Event = nullptr;
  TimeEventBase* PreEvent = nullptr;
};

}  // namespace Utils::Time
