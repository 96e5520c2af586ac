/*
 * Converts between UTC timestamps and local wall-clock times. A DateTime is a plain millisecond
 * count, and its calendar fields are worked out on demand from the day number and the remainder.
 * Local time comes from adding the UTC offset to the epoch, and ToTimestamp takes the same offset
 * away. The clock and the offset each consult an override before asking the system.
 */
#include "Frame/app/TimestampExt.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/ProcessState.h"

namespace {

namespace chr = std::chrono;

constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kMsPerDay = 86400 * kMsPerSecond;

tt::ResettableStatic<std::optional<int64_t>> g_offsetOverride;
tt::ResettableStatic<std::function<int64_t()>> g_clockOverride;

// The range a DateTime can show: years 0001 to 9999.
int64_t MinTicks() {
  return chr::sys_days{chr::year{1} / chr::January / 1}.time_since_epoch().count() * kMsPerDay;
}
int64_t MaxTicks() {
  // The last millisecond before year 10000 begins.
  return chr::sys_days{chr::year{10000} / chr::January / 1}.time_since_epoch().count() * kMsPerDay - 1;
}

// C++ division truncates towards zero, so one is taken off when the signs differ and there is a
// remainder: -1 ms over a day gives day -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

chr::year_month_day Date(int64_t ticksMs) {
  return chr::year_month_day{chr::sys_days{chr::days{FloorDiv(ticksMs, kMsPerDay)}}};
}

// Stays within 0 to 86,399,999 even before 1970: -1 ms gives the last millisecond of 1969-12-31.
int64_t MsOfDay(int64_t ticksMs) { return ticksMs - FloorDiv(ticksMs, kMsPerDay) * kMsPerDay; }

}  // namespace

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  auto days = chr::sys_days{chr::year{year} / chr::month{static_cast<unsigned>(month)} /
                            chr::day{static_cast<unsigned>(day)}}
                  .time_since_epoch()
                  .count();
  // 60LL makes the whole sum 64-bit.
  return {days * kMsPerDay + ((hour * 60LL + minute) * 60 + second) * kMsPerSecond + millisecond};
}

int DateTime::Year() const { return static_cast<int>(Date(ticksMs).year()); }
int DateTime::Month() const { return static_cast<int>(static_cast<unsigned>(Date(ticksMs).month())); }
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(Date(ticksMs).day())); }
int DateTime::Hour() const { return static_cast<int>(MsOfDay(ticksMs) / 3'600'000); }
int DateTime::Minute() const { return static_cast<int>(MsOfDay(ticksMs) / 60'000 % 60); }
int DateTime::Second() const { return static_cast<int>(MsOfDay(ticksMs) / 1000 % 60); }
int DateTime::Millisecond() const { return static_cast<int>(MsOfDay(ticksMs) % 1000); }

DateTime DateTime::AddMilliseconds(int64_t ms) const { return {tt::Mathf::SaturatingAdd(ticksMs, ms)}; }

DateTime DateTime::AddSeconds(int64_t s) const {
  // Limits s so that the product cannot overflow; AddMilliseconds then saturates if the sum would.
  int64_t ms = std::clamp<int64_t>(s, INT64_MIN / kMsPerSecond, INT64_MAX / kMsPerSecond) * kMsPerSecond;
  return AddMilliseconds(ms);
}

std::string DateTime::ToString() const {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d %02d:%02d:%02d:%03d", Year(), Month(), Day(), Hour(), Minute(),
                Second(), Millisecond());
  return buf;
}

int64_t TimestampExt::NowUtcMilliseconds() {
  if (const auto& clock = g_clockOverride.get()) return clock();
  return chr::duration_cast<chr::milliseconds>(chr::system_clock::now().time_since_epoch()).count();
}

int64_t TimestampExt::UtcOffsetSeconds() {
  if (const auto& fixed = g_offsetOverride.get()) return *fixed;
  // Reads the clock through the override too, so the offset is the one in force at that instant,
  // daylight saving included.
  std::time_t now = static_cast<std::time_t>(NowUtcMilliseconds() / kMsPerSecond);
  std::tm local{};
  if (!localtime_r(&now, &local)) return 0;
  return local.tm_gmtoff;
}

void TimestampExt::SetUtcOffsetOverride(std::optional<int64_t> seconds) { g_offsetOverride = seconds; }

void TimestampExt::SetClockOverride(std::function<int64_t()> utcMillis) { g_clockOverride = std::move(utcMillis); }

DateTime TimestampExt::GetNowTime() { return DateTime{}.AddMilliseconds(NowUtcMilliseconds()).AddSeconds(UtcOffsetSeconds()); }

int64_t TimestampExt::ToTimestamp(const DateTime& _dataTime, bool Millisecond) {
  int64_t sinceEpochMs = DateTime{}.AddSeconds(UtcOffsetSeconds()).ticksMs;
  // At UTC+8 the local epoch is 28,800,000 ms, so 08:00 on 1970-01-01 gives 0.
  int64_t ms = tt::Mathf::SaturatingAdd(_dataTime.ticksMs, -sinceEpochMs);
  return Millisecond ? ms : ms / kMsPerSecond;
}

DateTime TimestampExt::ToDateTime(int64_t stamp, bool Millisecond) {
  DateTime epoch = DateTime{}.AddSeconds(UtcOffsetSeconds());
  DateTime result = Millisecond ? epoch.AddMilliseconds(stamp) : epoch.AddSeconds(stamp);
  // A saturated sum, as for a stamp of INT64_MAX, also lands outside the range and is clamped,
  // which keeps the year within four digits.
  if (result.ticksMs < MinTicks() || result.ticksMs > MaxTicks()) {
    Log::DebugError("TimestampExt.ToDateTime: " + std::to_string(stamp) + " is outside the years 0001 to 9999");
    result.ticksMs = std::clamp(result.ticksMs, MinTicks(), MaxTicks());
  }
  Log::Debug(result.ToString());
  return result;
}
