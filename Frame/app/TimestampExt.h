#pragma once
// Local date-times and Unix timestamps. Stored timestamps are whole seconds since
// 1970-01-01 00:00 UTC; the device's UTC offset turns them into local time.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// A wall-clock date and time with millisecond precision, without a zone of its own.
struct DateTime {
  int64_t ticksMs = 0;  // milliseconds since 1970-01-01 00:00 on this wall clock

  static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int millisecond = 0);
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  int Millisecond() const;
  DateTime AddMilliseconds(int64_t ms) const;
  DateTime AddSeconds(int64_t s) const;
  // "yyyy/MM/dd HH:mm:ss:fff"
  std::string ToString() const;
  bool operator==(const DateTime&) const = default;
  auto operator<=>(const DateTime&) const = default;
};

struct TimestampExt {
  static DateTime GetNowTime();
  // Seconds (or milliseconds) from 1970-01-01 00:00 UTC to the local `_dataTime`,
  // truncated towards zero.
  static int64_t ToTimestamp(const DateTime& _dataTime, bool Millisecond = false);
  // The local date-time of `stamp`; also logs it as "yyyy/MM/dd HH:mm:ss:fff".
  static DateTime ToDateTime(int64_t stamp, bool Millisecond = false);

  // The device's current UTC offset in seconds (UTC+8 is 28800).
  static int64_t UtcOffsetSeconds();

  // Test seams, cleared by ProcessState::Reset: a fixed UTC offset and a clock
  // giving milliseconds since 1970-01-01 UTC.
  static void SetUtcOffsetOverride(std::optional<int64_t> seconds);
  static void SetClockOverride(std::function<int64_t()> utcMillis);
  static int64_t NowUtcMilliseconds();
};
