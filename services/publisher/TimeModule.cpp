/*
 * Update reads the clock once per frame, settles the deadlines, makes the periodic calls, then
 * advances the two families that count frame deltas. A periodic entry stored under a deadline's id
 * is told how much of that deadline is left and goes away with it. Loop timers and engine-time
 * timers do not look at the clock, so a changed device time leaves them alone. Their additions and
 * removals wait in vectors, and the next check merges these, removals first, before it advances
 * anything. Callbacks can therefore add or remove timers while a table is being walked.
 */
#include "services/publisher/TimeModule.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"

namespace TavroSDK {

namespace {
// Set by the first component to wake and cleared when that same component is destroyed; it does
// not own the module.
tt::ResettableStatic<TimeModule*> g_instance{nullptr};

constexpr double kMsPerMinute = 60000;

std::string IdText(int32_t id) { return "[" + std::to_string(id) + "]"; }

template <class T>
bool Contains(const std::vector<T>& v, const T& x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}
}  // namespace

// 08:00 on this date is the Unix epoch in UTC+8 local time. On a device in that zone, local now
// minus this value equals Unix time.
const DateTime TimeModule::defaultTime = DateTime::FromParts(1970, 1, 1, 8);

// ---------------------------------------------------------------- entries

void EveryHandleData::Call(int32_t id, int32_t time, double added) {
  // The surplus over the period is dropped and one call is made however long the gap was. With
  // maxTime 2 and 1.5 units per step, the sum goes 1.5, 3.0: the second step calls, and counting
  // restarts at 0, not at 1.0.
  curTime += static_cast<float>(added);
  if (curTime < maxTime) return;
  curTime = 0;
  if (handle) handle(id, time);
}

// UpdateActive also runs on the finishing frame, before CompleteActive, and sees the full Timer
// with any overshoot.
void MarletTimerDate::AddTimer(float scaledDelta, float unscaledDelta) {
  if (isComplete) return;
  Timer += UseTimeScale ? scaledDelta : unscaledDelta;
  if (UpdateActive) UpdateActive(Timer);
  if (Timer < duration) return;
  if (CompleteActive) CompleteActive();
  // A loop keeps the overshoot, so its rhythm does not drift: with duration 1, 0.9 + 0.25 = 1.15
  // fires and leaves 0.15. A long frame still fires once; the rest is worked off one period per
  // frame.
  if (isLoop) Timer -= duration;
  else isComplete = true;
}

// ---------------------------------------------------------------- lifecycle

TimeModule* TimeModule::Instance() {
  // The search by name is needed just until a component has registered itself.
  if (TimeModule* m = g_instance.get()) return m;
  tt::GameObject* obj = tt::GameObject::Find(kObjectName);
  if (!obj) {
    obj = tt::GameObject::Create(kObjectName);
    tt::World::Get().DontDestroyOnLoad(obj);
  }
  // Awake registers the component as the instance.
  return obj->GetOrAddComponent<TimeModule>();
}

// startTime is static and outlives the component, so a new module puts it back to the default,
// undoing an earlier SetStartTime.
TimeModule::TimeModule() { startTime = defaultTime; }

void TimeModule::Awake() {
  // The first module keeps the role; a second one does not replace it.
  if (!g_instance.get()) g_instance = this;
  // Nodes made now for the timers levels start (the level's and its mode's).
  spareLoopTimers.reserve(kSpareLoopTimers);
  dueLoopTimers.reserve(kSpareLoopTimers);
  AddLoopTimerData.reserve(kSpareLoopTimers);
  loopTimerRemoveID.reserve(kSpareLoopTimers);
  // A map node can be had only by extracting it from a map, so a temporary one makes them. The
  // keys 0 and 1 are placeholders, overwritten when CheckLoopTimer uses the node.
  std::map<int32_t, LoopTimerData> made;
  for (int32_t i = 0; i < 2; ++i) spareLoopTimers.push_back(made.extract(made.try_emplace(i).first));
}

void TimeModule::OnDestroy() {
  ClearTimer();
  // A module that was not the registered one must not clear the pointer to the one that is.
  if (g_instance.get() == this) g_instance = nullptr;
}

void TimeModule::Update() {
  now = TimestampExt::GetNowTime();
  marletRealTime = tt::Time::realtimeSinceStartup();
  const double t = GetTime(now);
  // Deadlines go first: one that is due is removed together with its periodic entry, so that entry
  // gets no further call this frame. All four clock checks share one t and so agree on the
  // instant.
  CheckComplete(t);
  CheckSecond(t);
  CheckMillisecond(t);
  CheckMinute(t);
  const float scaled = tt::Time::deltaTime(), unscaled = tt::Time::unscaledDeltaTime();
  CheckLoopTimer(scaled, unscaled);
  CheckMarletTimer(scaled, unscaled);
}

void TimeModule::OnApplicationFocus(bool focus) {
  Log::Debug(std::string("OnApplicationFocus：") + (focus ? "True" : "False"));
  if (focus || IsLookVideo) return;
  // What was played of each period is reported now: the application may not come back.
  for (auto& [id, timer] : loopTimers) {
    // Callbacks may add or remove loop timers during this walk, since both only touch the pending
    // lists.
    if (!timer.UseGamePause) continue;
    // With a period of 60 and Timer at 42.7, the callback gets 42, the 0.7 is dropped, and a new
    // period starts at 0. TotalTime is left as it was.
    const int32_t played = static_cast<int32_t>(timer.Timer);
    timer.Timer = 0;
    if (timer.CompleteActive) timer.CompleteActive(played);
  }
}

// ---------------------------------------------------------------- clock

double TimeModule::GetTime(const DateTime& dateTime) const {
  return static_cast<double>(dateTime.ticksMs - startTime.get().ticksMs) + timeDifference;
}

double TimeModule::GetNowTime() {
  now = TimestampExt::GetNowTime();
  return GetTime(now);
}

int64_t TimeModule::GetNowTimeLong() {
  now = TimestampExt::GetNowTime();
  // The raw device clock in whole seconds: unlike GetNowTime, timeDifference is not added.
  return (now.get().ticksMs - startTime.get().ticksMs) / 1000;
}

int32_t TimeModule::GetNowTimeInt() { return static_cast<int32_t>(GetNowTimeLong()); }

void TimeModule::SetServerTime(int64_t seconds) {
  now = TimestampExt::GetNowTime();
  // Chosen so that GetTime(now) equals the server's time. If the device clock stands 1,000,000 ms
  // after startTime and the server says 1,005 s, the difference is 5,000 ms.
  timeDifference = static_cast<double>(seconds) * 1000.0 - static_cast<double>(now.get().ticksMs - startTime.get().ticksMs);
  if (!isInit) {
    // The mark was set on the unsynced clock. If the sync moves t back, CheckSecond would stay
    // silent until t had caught up with it.
    lastTime = 0;
    isInit = true;
  }
}

// Gives the midnight that ends today, in seconds from startTime on the device clock: at 15:00 on
// 10 May it is 00:00 on 11 May.
int64_t TimeModule::GetToDayZeroTime() {
  now = TimestampExt::GetNowTime();
  const DateTime today = DateTime::FromParts(now.get().Year(), now.get().Month(), now.get().Day());
  return (today.AddSeconds(24 * 3600).ticksMs - startTime.get().ticksMs) / 1000;
}

// One day further than GetToDayZeroTime: on 10 May it gives 00:00 on 12 May.
int64_t TimeModule::GetNextDayTwoTime() {
  now = TimestampExt::GetNowTime();
  const DateTime today = DateTime::FromParts(now.get().Year(), now.get().Month(), now.get().Day());
  return (today.AddSeconds(48 * 3600).ticksMs - startTime.get().ticksMs) / 1000;
}

// Stored deadlines and timeDifference keep their old values, so set the start before syncing with
// the server and before adding deadlines.
void TimeModule::SetStartTime(int year, int month, int day) { startTime = DateTime::FromParts(year, month, day); }

// ---------------------------------------------------------------- deadlines

int32_t TimeModule::AddDeadLine(double ms, CompleteHandler complete, EveryHandle every) {
  // `ms` is a point on the module clock, not a length of time. One already in the past is accepted
  // and completes at the next check.
  if (!complete) return -1;
  const int32_t id = NextId();
  completeHandles[id] = std::move(complete);
  completeTimes[id] = ms;
  // Sharing the id lets CallEvery look up the time left and lets Remove drop both parts.
  if (every) everySecondHandles[id] = EveryHandleData{std::move(every), 1, 0};
  return id;
}

int32_t TimeModule::AddDeadLineStr(const std::string& seconds, CompleteHandler complete, EveryHandle every) {
  double s = 0;
  auto [end, ec] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), s);
  // The whole text must be a number: "12.5" becomes 12,500 ms, while "12s" and an empty string
  // give -1. from_chars also accepts "inf" and "nan", hence the finite test.
  if (ec != std::errc() || end != seconds.data() + seconds.size() || !std::isfinite(s)) {
    Log::DebugError("AddDeadLineStr: [" + seconds + "] is not a number of seconds");
    return -1;
  }
  return AddDeadLine(s * 1000.0, std::move(complete), std::move(every));
}

int32_t TimeModule::AddCoundDown(double seconds, CompleteHandler complete, EveryHandle every) {
  // The end point is fixed here. A later SetServerTime moves t but not the stored deadline, so it
  // shortens or lengthens a running countdown by the jump.
  return AddDeadLine(GetNowTime() + seconds * 1000.0, std::move(complete), std::move(every));
}

int32_t TimeModule::AddCoundDown2(double ms, CompleteHandler complete, EveryHandle every) {
  // No `every` is passed on, because AddDeadLine would file it under seconds. It goes into the
  // millisecond table under the same id, and so receives the time left in milliseconds.
  const int32_t id = AddDeadLine(GetNowTime() + ms, std::move(complete), nullptr);
  if (id >= 0 && every) everyMillisecondHandles[id] = EveryHandleData{std::move(every), 1, 0};
  return id;
}

int32_t TimeModule::SetDeadLine(int64_t seconds, CompleteHandler complete, EveryHandle every) {
  return AddDeadLine(static_cast<double>(seconds) * 1000.0, std::move(complete), std::move(every));
}
int32_t TimeModule::SetDeadLineStr(const std::string& seconds, CompleteHandler complete, EveryHandle every) {
  return AddDeadLineStr(seconds, std::move(complete), std::move(every));
}
int32_t TimeModule::SetDeadLineMs(double ms, CompleteHandler complete, EveryHandle every) {
  return AddDeadLine(ms, std::move(complete), std::move(every));
}
int32_t TimeModule::SetCountDown(double seconds, CompleteHandler complete, EveryHandle every) {
  return AddCoundDown(seconds, std::move(complete), std::move(every));
}
int32_t TimeModule::SetCountDownByMillisecond(double ms, CompleteHandler complete, EveryHandle every) {
  return AddCoundDown2(ms, std::move(complete), std::move(every));
}

// ---------------------------------------------------------------- periodic

int32_t TimeModule::AddEvery(std::map<int32_t, EveryHandleData>& table, EveryHandle every, int32_t t) {
  if (!every) return -1;
  // A fresh id has no deadline, so the handler receives 0 as its time.
  const int32_t id = NextId();
  table[id] = EveryHandleData{std::move(every), t, 0};
  return id;
}

int32_t TimeModule::AddSecond(EveryHandle every, int32_t t) { return AddEvery(everySecondHandles, std::move(every), t); }
int32_t TimeModule::AddMillisecond(EveryHandle every, int32_t t) {
  return AddEvery(everyMillisecondHandles, std::move(every), t);
}
int32_t TimeModule::AddMinute(EveryHandle every, int32_t t) {
  // Read before AddEvery, which fills the table. Later entries join the minute already running:
  // one with period 1 added 40 s into it is first called after about 20 s.
  const bool first = everyMinuteHandles.empty();
  const int32_t id = AddEvery(everyMinuteHandles, std::move(every), t);
  // The first minute is counted from now, not from the epoch.
  if (id >= 0 && first) lastMinute = GetNowTime();
  return id;
}

void TimeModule::Remove(int32_t id) {
  completeHandles.erase(id);
  completeTimes.erase(id);
  everySecondHandles.erase(id);
  everyMillisecondHandles.erase(id);
  everyMinuteHandles.erase(id);
}

bool TimeModule::HasTimer(int32_t id) const {
  // Timers still waiting in the pending lists are not counted: a new loop or engine-time timer
  // shows up after the next tick, and one marked for removal stays until then.
  return completeHandles.contains(id) || completeTimes.contains(id) || everySecondHandles.contains(id) ||
         everyMillisecondHandles.contains(id) || everyMinuteHandles.contains(id) || loopTimers.contains(id) ||
         dicMarletTimer.contains(id) || dicEverySecondTimer.contains(id) || dicEveryMinuteTimer.contains(id);
}

int32_t TimeModule::Remaining(const std::map<int32_t, double>& times, int32_t id, double t, double unit) {
  auto it = times.find(id);
  if (it == times.end()) return 0;
  // With a deadline at 10,500, t at 8,000 and a unit of 1,000, 2.5 is cut to 2.
  const double left = std::trunc((it->second - t) / unit);
  // Converting an out-of-range double to int is undefined, and in milliseconds a deadline about 25
  // days away already exceeds int32.
  return static_cast<int32_t>(std::clamp(left, double{INT32_MIN}, double{INT32_MAX}));
}

void TimeModule::CheckComplete(double t) {
  // A snapshot: callbacks may add or remove deadlines.
  std::vector<std::pair<int32_t, CompleteHandler>> due;
  // Handlers due in the same tick run in order of id, not of due time.
  for (const auto& [id, handler] : completeHandles) {
    auto it = completeTimes.find(id);
    if (handler && it != completeTimes.end() && it->second <= t) due.emplace_back(id, handler);
  }
  for (auto& [id, handler] : due) handler(id);
  // Removal follows the calls, so an id is still in the tables while its handler runs. A handler
  // that removes another due deadline does not stop that one's call in this pass.
  for (auto& [id, handler] : due) Remove(id);
}

void TimeModule::CallEvery(std::map<int32_t, EveryHandleData>& table, double t, double unit, double added) {
  // Only the ids are listed first; entries added by a callback wait for the next pass.
  std::vector<int32_t> ids;
  for (const auto& [id, e] : table) ids.push_back(id);
  for (int32_t id : ids) {
    auto it = table.find(id);  // an earlier call may have removed it
    if (it == table.end()) continue;
    // A copy runs: the call may remove its own entry.
    EveryHandleData entry = it->second;
    entry.Call(id, Remaining(completeTimes, id, t, unit), added);
    // Call counted on the copy, so its progress must be written back or periods longer than one
    // step would never fill up. An entry removed meanwhile is not brought back.
    if (auto again = table.find(id); again != table.end()) again->second.curTime = entry.curTime;
  }
}

void TimeModule::CheckSecond(double t) {
  if (t - lastTime < 1000) return;
  // The real gap is passed on, not a flat 1. With steps of 1,016 ms an entry of period 3 collects
  // 1.016, 2.032, 3.048 and is called on the third.
  CallEvery(everySecondHandles, t, 1000, (t - lastTime) / 1000);
  lastTime = t;
}

void TimeModule::CheckMillisecond(double t) {
  // Nothing happens while the clock stands still or runs behind the last mark, so the units added
  // are positive.
  if (t <= lastMillisecond) return;
  CallEvery(everyMillisecondHandles, t, 1, t - lastMillisecond);
  lastMillisecond = t;
}

void TimeModule::CheckMinute(double t) {
  // With an empty table lastMinute is not moved on; AddMinute sets it anew for the first entry.
  if (t - lastMinute < kMsPerMinute || everyMinuteHandles.empty()) return;
  CallEvery(everyMinuteHandles, t, kMsPerMinute, (t - lastMinute) / kMsPerMinute);
  lastMinute = t;
}

// ---------------------------------------------------------------- loop timers

int32_t TimeModule::AddLoopTimer(int32_t LoopSteepTime, bool UseGamePause, bool UseTimeScale, bool AutoPlay,
                                 LoopTimeCompleteCallBack CompleteCallBack) {
  LoopTimerData timer;
  timer.id = NextId();
  timer.LoopSteepTime = LoopSteepTime;
  timer.UseGamePause = UseGamePause;
  timer.UseTimeScale = UseTimeScale;
  timer.CompleteActive = std::move(CompleteCallBack);
  // The id works at once, even before the timer enters the table: FindLoopTimer also searches the
  // pending list.
  timer.IsPause = !AutoPlay;
  AddLoopTimerData.push_back(std::move(timer));
  return AddLoopTimerData.back().id;
}

int32_t TimeModule::AddLoopTimer(int32_t LoopSteepTime, bool UseGamePause, LoopTimeCompleteCallBack CompleteCallBack,
                                 bool AutoPaly, bool UseTimeScale) {
  // Mind the argument order: here AutoPaly comes before UseTimeScale, in the overload called it
  // comes after. Both are bool, so a swap would still compile.
  return AddLoopTimer(LoopSteepTime, UseGamePause, UseTimeScale, AutoPaly, std::move(CompleteCallBack));
}

int32_t TimeModule::AddLoopTimer(int32_t LoopSteepTime, LoopTimeCompleteCallBack CompleteCallBack, bool AutoPaly,
                                 bool UseTimeScale) {
  return AddLoopTimer(LoopSteepTime, false, UseTimeScale, AutoPaly, std::move(CompleteCallBack));
}

// Use the pointer at once: the next AddLoopTimer may move the pending entries, and a tick empties
// that list.
LoopTimerData* TimeModule::FindLoopTimer(int32_t id) {
  if (auto it = loopTimers.find(id); it != loopTimers.end()) return &it->second;
  // Not yet in the table: added since the last tick.
  for (LoopTimerData& t : AddLoopTimerData)
    if (t.id == id) return &t;
  return nullptr;
}

void TimeModule::RemoveLoopTimer(int32_t id, LoopTimeCompleteCallBack callback) {
  // One entry per id, as a second would find nothing at the next tick and log a warning.
  if (!Contains(loopTimerRemoveID, id)) loopTimerRemoveID.push_back(id);
  LoopTimerData* timer = FindLoopTimer(id);
  if (timer && callback) callback(static_cast<int32_t>(timer->Timer));
}

void TimeModule::PauseLoopTimer(int32_t id) {
  // Timer and TotalTime keep their values, so PlayLoopTimer carries on from the same point.
  if (LoopTimerData* t = FindLoopTimer(id)) t->IsPause = true;
  else Log::DebugError("PauseLoopTimer，未找到对应ID" + IdText(id) + "的数据类");
}

void TimeModule::PlayLoopTimer(int32_t id) {
  if (LoopTimerData* t = FindLoopTimer(id)) t->IsPause = false;
  else Log::DebugError("PlayLoopTimer错误，未找到对应ID" + IdText(id) + "的数据类");
}

void TimeModule::ResetLoopTimer(int32_t id) {
  if (LoopTimerData* t = FindLoopTimer(id)) {
    // IsPause is left alone: a paused timer stays paused, at zero.
    t->Timer = 0;
    t->TotalTime = 0;
  } else {
    Log::DebugError("ResetLoopTimer，未找到对应ID" + IdText(id) + "的数据类");
  }
}

int32_t TimeModule::GetLoopTimerValue(int32_t id) {
  if (LoopTimerData* t = FindLoopTimer(id)) return static_cast<int32_t>(t->TotalTime);
  Log::DebugError("ResetLoopTimer，未找到对应ID" + IdText(id) + "的数据类");
  return 0;
}

void TimeModule::CheckLoopTimer(float scaledDelta, float unscaledDelta) {
  // Removals come before additions, so a timer added and removed between two ticks is erased from
  // the pending list and does not run.
  for (int32_t id : loopTimerRemoveID) {
    if (auto it = loopTimers.find(id); it != loopTimers.end()) {
      // The node is kept for the next timer: a level starts one each time.
      auto node = loopTimers.extract(it);
      // Clearing the value frees the callback and what it captured now, not when the node is next
      // used.
      node.mapped() = LoopTimerData{};
      if (spareLoopTimers.size() < kSpareLoopTimers) spareLoopTimers.push_back(std::move(node));
    } else if (std::erase_if(AddLoopTimerData, [id](const LoopTimerData& t) { return t.id == id; }) == 0) {
      Log::Warning("RemoveLoopTimer，未找到对应ID" + IdText(id) + "的数据类");
    }
  }
  loopTimerRemoveID.clear();
  for (LoopTimerData& t : AddLoopTimerData) {
    // Without a spare node the map allocates one. An id already present is overwritten here,
    // because inserting a node under an existing key would fail.
    if (spareLoopTimers.empty() || loopTimers.contains(t.id)) {
      loopTimers[t.id] = std::move(t);
      continue;
    }
    auto node = std::move(spareLoopTimers.back());
    spareLoopTimers.pop_back();
    // A node's key can be changed only while it is outside a map; this is what allows reuse
    // without an allocation.
    node.key() = t.id;
    node.mapped() = std::move(t);
    loopTimers.insert(std::move(node));
  }
  AddLoopTimerData.clear();

  for (auto& [id, t] : loopTimers) {
    if (t.IsPause) continue;
    if (t.UseTimeScale) t.Timer += scaledDelta;
    else if (!IsLookVideo) t.Timer += unscaledDelta;
    t.TotalTime += scaledDelta;
  }
  // Callbacks may add or remove timers: those wait for the next tick.
  dueLoopTimers.clear();
  for (auto& [id, t] : loopTimers) {
    if (t.Timer < static_cast<float>(t.LoopSteepTime)) continue;
    // The overshoot is dropped and the callback gets the exact period: 59.99 + 0.02 passes 60,
    // reports 60 and restarts at 0.
    t.Timer = 0;
    if (t.CompleteActive) dueLoopTimers.emplace_back(id, t.LoopSteepTime);
  }
  for (size_t i = 0; i < dueLoopTimers.size(); ++i) {
    const auto [id, seconds] = dueLoopTimers[i];
    auto it = loopTimers.find(id);
    // An earlier callback in this pass may have called ClearTimer.
    if (it == loopTimers.end() || !it->second.CompleteActive) continue;
    // Held here while it runs (moved, not copied): the callback may clear the timers.
    LoopTimeCompleteCallBack callback = std::move(it->second.CompleteActive);
    callback(seconds);
    // Handed back only if the timer still exists and holds no other callback; otherwise the next
    // period would end without a call.
    if (auto back = loopTimers.find(id); back != loopTimers.end() && !back->second.CompleteActive)
      back->second.CompleteActive = std::move(callback);
  }
}

// ---------------------------------------------------------------- engine-time timers

int32_t TimeModule::AddMarletTimer(float duration, bool UseTimeScale, MarletTimerCallBack CompleteActive,
                                   MarletTimerUpdate EveryUpdate, MarletTimerCallBack EverySecond) {
  const int32_t id = NextId();
  MarletTimerDate once;
  once.id = id;
  once.duration = duration;
  once.UseTimeScale = UseTimeScale;
  once.CompleteActive = std::move(CompleteActive);
  once.UpdateActive = std::move(EveryUpdate);
  NewAddMarletTimer.push_back(std::move(once));
  // The per-second part uses the same id, so finishing or removing the timer drops both.
  if (EverySecond) AddLooping(NewAddEverySecond, id, 1, UseTimeScale, std::move(EverySecond));
  return id;
}

int32_t TimeModule::AddLooping(std::vector<MarletTimerDate>& added, int32_t id, float seconds, bool UseTimeScale,
                               MarletTimerCallBack callback) {
  MarletTimerDate timer;
  timer.id = id;
  timer.duration = seconds;
  timer.UseTimeScale = UseTimeScale;
  // isLoop makes AddTimer start over instead of completing, so such a timer runs until it is
  // removed or cleared.
  timer.isLoop = true;
  timer.CompleteActive = std::move(callback);
  added.push_back(std::move(timer));
  return added.back().id;
}

int32_t TimeModule::AddMarletEverySecondTimer(bool UseTimeScale, MarletTimerCallBack callback) {
  return AddLooping(NewAddEverySecond, NextId(), 1, UseTimeScale, std::move(callback));
}

int32_t TimeModule::AddMarletEveryMinuteTimer(bool UseTimeScale, MarletTimerCallBack callback) {
  return AddLooping(NewAddEveryMinute, NextId(), 60, UseTimeScale, std::move(callback));
}

// Only noted here, so a callback may call it during the walk in CheckMarletTimer. The timer itself
// goes at the next tick.
void TimeModule::RemoveMarletTimer(int32_t id) { CashCompleteMarletTimer.push_back(id); }

void TimeModule::CheckMarletTimer(float scaledDelta, float unscaledDelta) {
  // CompleteMarletTimer may already hold ids that finished last tick; requested removals join them
  // without duplicates.
  for (int32_t id : CashCompleteMarletTimer)
    if (!Contains(CompleteMarletTimer, id)) CompleteMarletTimer.push_back(id);
  CashCompleteMarletTimer.clear();
  for (int32_t id : CompleteMarletTimer) {
    dicMarletTimer.erase(id);
    dicEverySecondTimer.erase(id);
    dicEveryMinuteTimer.erase(id);
    // Removed before it ever ran.
    auto sameId = [id](const MarletTimerDate& t) { return t.id == id; };
    std::erase_if(NewAddMarletTimer, sameId);
    std::erase_if(NewAddEverySecond, sameId);
    std::erase_if(NewAddEveryMinute, sameId);
  }
  CompleteMarletTimer.clear();
  // Merged before the walk, so new timers receive this frame's delta.
  for (MarletTimerDate& t : NewAddMarletTimer) dicMarletTimer[t.id] = std::move(t);
  for (MarletTimerDate& t : NewAddEverySecond) dicEverySecondTimer[t.id] = std::move(t);
  for (MarletTimerDate& t : NewAddEveryMinute) dicEveryMinuteTimer[t.id] = std::move(t);
  NewAddMarletTimer.clear();
  NewAddEverySecond.clear();
  NewAddEveryMinute.clear();

  // Per-second timers run ahead of the one-shots: when both are due in a frame, the second's call
  // comes before CompleteActive.
  for (auto& [id, t] : dicEverySecondTimer) t.AddTimer(scaledDelta, unscaledDelta);
  for (auto& [id, t] : dicMarletTimer) {
    t.AddTimer(scaledDelta, unscaledDelta);
    // Erasing here would break the walk, so the entry stays until the next tick; isComplete keeps
    // it from running again.
    if (t.isComplete && !Contains(CompleteMarletTimer, id)) CompleteMarletTimer.push_back(id);
  }
  for (auto& [id, t] : dicEveryMinuteTimer) t.AddTimer(scaledDelta, unscaledDelta);
}

void TimeModule::ClearTimer() {
  completeHandles.clear();
  completeTimes.clear();
  everySecondHandles.clear();
  everyMillisecondHandles.clear();
  everyMinuteHandles.clear();
  loopTimers.clear();
  AddLoopTimerData.clear();
  loopTimerRemoveID.clear();
  dicMarletTimer.clear();
  dicEverySecondTimer.clear();
  dicEveryMinuteTimer.clear();
  NewAddMarletTimer.clear();
  NewAddEverySecond.clear();
  NewAddEveryMinute.clear();
  CompleteMarletTimer.clear();
  CashCompleteMarletTimer.clear();
  // Ids handed out before may now be given to new timers, so callers must forget the ones they
  // hold.
  timeId = 1;
  lastTime = 0;
  lastMinute = 0;
}

}  // namespace TavroSDK
