#pragma once
// The publisher layer's own timers, apart from the game's time manager. One id
// counter (first id 1, never reused in a run) serves four families:
//   - deadlines and countdowns on the module clock (ms), with optional calls every
//     second, millisecond or minute until they are due;
//   - periodic calls every n seconds, milliseconds or minutes;
//   - loop timers counting play time in whole periods: they can pause, report the
//     part of a period played when the application loses focus, and stand still
//     while a rewarded video plays (play-time analytics);
//   - engine-time timers (one-shot, every second, every minute) on the frame delta.
// The module clock is t = (now - startTime) + timeDifference in milliseconds, now
// being the local date-time. Everything runs on the main thread, in Update.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Frame/app/StaticRef.h"
#include "Frame/app/TimestampExt.h"
#include "engine/scene/Scene.h"

namespace TavroSDK {

using CompleteHandler = std::function<void(int32_t id)>;
// `time`: what is left of the id's deadline in the family's unit (truncated), 0
// when the id has none.
using EveryHandle = std::function<void(int32_t id, int32_t time)>;
// Whole seconds of play time.
using LoopTimeCompleteCallBack = std::function<void(int32_t seconds)>;
using MarletTimerCallBack = std::function<void()>;
using MarletTimerUpdate = std::function<void(float elapsedSeconds)>;

struct EveryHandleData {
  EveryHandle handle;
  int32_t maxTime = 1;  // the period, in units of the family
  float curTime = 0;    // units accumulated
  void Call(int32_t id, int32_t time, double added);
};

struct LoopTimerData {
  int32_t id = 0;
  int32_t LoopSteepTime = 0;  // the period, whole seconds
  bool UseGamePause = false;  // report and restart the period on focus loss
  bool UseTimeScale = false;  // count scaled game time
  LoopTimeCompleteCallBack CompleteActive;
  float Timer = 0;  // seconds into the current period
  bool IsPause = false;
  float TotalTime = 0;  // seconds since start or reset
};

struct MarletTimerDate {
  int32_t id = 0;
  float duration = 0;
  float Timer = 0;
  bool UseTimeScale = false;
  bool isLoop = false;
  bool isComplete = false;
  MarletTimerCallBack CompleteActive;
  MarletTimerUpdate UpdateActive;
  void AddTimer(float scaledDelta, float unscaledDelta);
};

class TimeModule : public tt::Component {
 public:
  static constexpr const char* kObjectName = "TimeModule";

  // A rewarded video is playing: loop timers of unscaled time stand still and a
  // focus loss reports nothing. Set and cleared by the ads bridge.
  static inline StaticValue<bool> IsLookVideo{false};
  static inline StaticValue<bool> isInit{false};
  static inline StaticValue<double> timeDifference{0};
  static const DateTime defaultTime;  // 1970-01-01 08:00:00
  static inline StaticValue<DateTime> startTime{DateTime::FromParts(1970, 1, 1, 8)};
  static inline StaticValue<DateTime> now{DateTime{}};

  // The module on the object "TimeModule", found or made (kept across loads).
  static TimeModule* Instance();

  TimeModule();
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  // Losing focus is a pause of the application here.
  void OnApplicationPause(bool paused) override { OnApplicationFocus(!paused); }
  void OnApplicationFocus(bool focus);

  // ---- clock ----
  double GetTime(const DateTime& dateTime) const;
  double GetNowTime();
  int32_t GetNowTimeInt();
  int64_t GetNowTimeLong();
  double RealtimeSinceStartup() const { return marletRealTime * 1000.0; }
  void SetServerTime(int64_t seconds);
  int64_t GetToDayZeroTime();
  int64_t GetNextDayTwoTime();
  void SetStartTime(int year, int month, int day);

  // ---- deadlines and countdowns: the new id, or -1 without `complete` ----
  int32_t AddDeadLine(double ms, CompleteHandler complete, EveryHandle every = nullptr);
  int32_t AddDeadLineStr(const std::string& seconds, CompleteHandler complete, EveryHandle every = nullptr);
  int32_t AddCoundDown(double seconds, CompleteHandler complete, EveryHandle every = nullptr);
  int32_t AddCoundDown2(double ms, CompleteHandler complete, EveryHandle every = nullptr);
  int32_t SetDeadLine(int64_t seconds, CompleteHandler complete, EveryHandle every = nullptr);
  int32_t SetDeadLineStr(const std::string& seconds, CompleteHandler complete, EveryHandle every = nullptr);
  int32_t SetDeadLineMs(double ms, CompleteHandler complete, EveryHandle every = nullptr);
  int32_t SetCountDown(double seconds, CompleteHandler complete, EveryHandle every = nullptr);
  int32_t SetCountDownByMillisecond(double ms, CompleteHandler complete, EveryHandle every = nullptr);

  // ---- periodic: the new id, or -1 without `every` ----
  int32_t AddSecond(EveryHandle every, int32_t t);
  int32_t AddMillisecond(EveryHandle every, int32_t t);
  int32_t AddMinute(EveryHandle every, int32_t t);
  int32_t SetEverySecond(EveryHandle every, int32_t t) { return AddSecond(std::move(every), t); }
  int32_t SetEveryMilliSecond(EveryHandle every, int32_t t) { return AddMillisecond(std::move(every), t); }
  int32_t SetEveryMinute(EveryHandle every, int32_t t) { return AddMinute(std::move(every), t); }

  // Drops the id from the deadline and periodic tables.
  void Remove(int32_t id);
  void RemoveTime(int32_t id) { Remove(id); }

  // ---- loop timers (they run from the next tick) ----
  int32_t AddLoopTimer(int32_t LoopSteepTime, bool UseGamePause, bool UseTimeScale, bool AutoPlay,
                       LoopTimeCompleteCallBack CompleteCallBack);
  int32_t AddLoopTimer(int32_t LoopSteepTime, bool UseGamePause, LoopTimeCompleteCallBack CompleteCallBack,
                       bool AutoPaly, bool UseTimeScale);
  int32_t AddLoopTimer(int32_t LoopSteepTime, LoopTimeCompleteCallBack CompleteCallBack, bool AutoPaly,
                       bool UseTimeScale);
  // Removed at the next tick; `callback`, when given, gets the whole seconds of the
  // period under way at once.
  void RemoveLoopTimer(int32_t id, LoopTimeCompleteCallBack callback = nullptr);
  void PauseLoopTimer(int32_t id);
  void PlayLoopTimer(int32_t id);
  void ResetLoopTimer(int32_t id);
  // Whole seconds of the timer's TotalTime; 0 (logged) for an unknown id.
  int32_t GetLoopTimerValue(int32_t id);

  // ---- engine-time timers ----
  int32_t AddMarletTimer(float duration, bool UseTimeScale, MarletTimerCallBack CompleteActive,
                         MarletTimerUpdate EveryUpdate = nullptr, MarletTimerCallBack EverySecond = nullptr);
  int32_t AddMarletEverySecondTimer(bool UseTimeScale, MarletTimerCallBack callback);
  int32_t AddMarletEveryMinuteTimer(bool UseTimeScale, MarletTimerCallBack callback);
  void RemoveMarletTimer(int32_t id);

  // Empties every table; ids start again from 1.
  void ClearTimer();

  // The per-frame steps, in the order Update runs them.
  void CheckComplete(double t);
  void CheckSecond(double t);
  void CheckMillisecond(double t);
  void CheckMinute(double t);
  void CheckLoopTimer(float scaledDelta, float unscaledDelta);
  void CheckMarletTimer(float scaledDelta, float unscaledDelta);

  bool HasTimer(int32_t id) const;

 private:
  int32_t NextId() { return timeId++; }
  int32_t AddEvery(std::map<int32_t, EveryHandleData>& table, EveryHandle every, int32_t t);
  // Calls every entry of `table` (a snapshot), `added` units later.
  void CallEvery(std::map<int32_t, EveryHandleData>& table, double t, double unit, double added);
  int32_t AddLooping(std::vector<MarletTimerDate>& added, int32_t id, float seconds, bool UseTimeScale,
                     MarletTimerCallBack callback);
  LoopTimerData* FindLoopTimer(int32_t id);
  static int32_t Remaining(const std::map<int32_t, double>& times, int32_t id, double t, double unit);

  double lastTime = 0, lastMillisecond = 0, lastMinute = 0;
  int32_t timeId = 1;
  double marletRealTime = 0;

  std::map<int32_t, CompleteHandler> completeHandles;
  std::map<int32_t, double> completeTimes;
  std::map<int32_t, EveryHandleData> everySecondHandles, everyMillisecondHandles, everyMinuteHandles;

  std::map<int32_t, LoopTimerData> loopTimers;
  std::vector<LoopTimerData> AddLoopTimerData;
  // Nodes of removed loop timers, reused by the next ones added.
  static constexpr size_t kSpareLoopTimers = 8;
  std::vector<std::map<int32_t, LoopTimerData>::node_type> spareLoopTimers;
  // The ids and periods of the loop timers due this tick.
  std::vector<std::pair<int32_t, int32_t>> dueLoopTimers;
  std::vector<int32_t> loopTimerRemoveID;

  std::map<int32_t, MarletTimerDate> dicMarletTimer, dicEverySecondTimer, dicEveryMinuteTimer;
  std::vector<MarletTimerDate> NewAddMarletTimer, NewAddEverySecond, NewAddEveryMinute;
  std::vector<int32_t> CompleteMarletTimer, CashCompleteMarletTimer;
};

}  // namespace TavroSDK
