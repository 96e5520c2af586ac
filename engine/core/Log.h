#pragma once
// The engine log: info, warning and error lines over spdlog, with the switch the
// game turns on at boot. Tests install a capture to read the lines back.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tt {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Logger {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  // The engine's enable switch: off drops lines (errors are still counted).
  static void SetEnabled(bool on);
  static bool Enabled();
  // Where lines go besides the capture: the console (default) or nowhere.
  static void SetConsole(bool on);
  static bool ConsoleOn();
  static void SetFile(const std::string& path);  // also append to a file; "" to stop

  static int64_t ErrorCount();
  static int64_t WarningCount();
  static void ResetCounts();

  // The last lines written while enabled, oldest first (the in-game log viewer).
  static constexpr size_t kRecentLines = 400;
  // Bytes each kept line has room for: enough for the analytics lines (an event
  // and its properties), so keeping one in play allocates nothing.
  static constexpr size_t kRecentLineRoom = 512;
  static std::vector<LogLine> Recent();

  // Every line, enabled or not, is passed to the sink if one is set.
  using Sink = std::function<void(const LogLine&)>;
  static void SetSink(Sink sink);
};

// Collects lines while alive (tests). Nested captures stack.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<LogLine>& Lines() const { return lines_; }
  bool Contains(std::string_view fragment, LogLevel level) const;
  bool Contains(std::string_view fragment) const;
  int Count(LogLevel level) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<LogLine> lines_;
  Logger::Sink previous_;
};

}  // namespace tt

// The framework's front, the one the layers above the engine log their lines
// through: Log.Debug (information), Log.Warning, Log.DebugError. The switches and
// counters stay on tt::Logger.
namespace Log {
inline void Debug(std::string_view s) { tt::Logger::Info(s); }
inline void DebugError(std::string_view s) { tt::Logger::Error(s); }
inline void Warning(std::string_view s) { tt::Logger::Warning(s); }
}  // namespace Log
