/*
 * Sends each line through Logger::Write: it is counted, handed to the sink, and then, if logging
 * is enabled, kept in a ring of recent lines and passed to the console and the file. All of this
 * works on one static State, which the switches and counters change directly. LogCapture puts
 * itself in as the sink and passes lines on to the one it replaced.
 */
#include "engine/core/Log.h"

#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>


namespace tt {

namespace {
struct State {
  bool enabled = true;
  bool console = true;
  int64_t errors = 0, warnings = 0;
  Logger::Sink sink;
  // The recent lines as a ring whose slots keep their room: a line once warm is
  // kept without allocating.
  std::vector<LogLine> recent;
  // `oldest` is the slot to read first and `kept` the number of slots in use; `oldest` stays 0
  // until the ring is full.
  size_t oldest = 0, kept = 0;
  std::shared_ptr<spdlog::logger> consoleLog;
  std::shared_ptr<spdlog::logger> fileLog;
};
State& S() {
  static State s;
  return s;
}
// Built on first use, then kept for the rest of the run.
spdlog::logger& Console() {
  auto& s = S();
  if (!s.consoleLog) {
    s.consoleLog = std::make_shared<spdlog::logger>("tumbletown", std::make_shared<spdlog::sinks::stderr_color_sink_mt>());
    s.consoleLog->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
  }
  return *s.consoleLog;
}
spdlog::level::level_enum ToSpd(LogLevel l) {
  switch (l) {
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    default: return spdlog::level::err;
  }
}
}  // namespace

void Logger::Write(LogLevel level, std::string_view text) {
  auto& s = S();
  if (level == LogLevel::Error) ++s.errors;
  if (level == LogLevel::Warning) ++s.warnings;
  // Comes before the enabled check, so a capture sees lines even with the log off.
  if (s.sink) s.sink(LogLine{level, std::string(text)});
  if (!s.enabled) return;
  // The slots are made by the first enabled line and never resized, so this cost is paid once.
  if (s.recent.empty()) {
    s.recent.resize(kRecentLines);
    for (LogLine& line : s.recent) line.text.reserve(kRecentLineRoom);
  }
  LogLine* slot = nullptr;
  if (s.kept < kRecentLines) {
    // With 3 lines kept, the fourth goes to slot 3 and `kept` becomes 4.
    slot = &s.recent[(s.oldest + s.kept++) % kRecentLines];
  } else {
    // When full, the new line replaces the oldest: slot 0 is overwritten and slot 1 becomes the
    // oldest.
    slot = &s.recent[s.oldest];
    s.oldest = (s.oldest + 1) % kRecentLines;
  }
  slot->level = level;
  // assign reuses the slot's room; a line longer than the reserve makes the slot grow.
  slot->text.assign(text);
  // The text is passed as an argument, not as the format, so braces in it are printed as they are.
  if (s.console) Console().log(ToSpd(level), "{}", text);
  if (s.fileLog) s.fileLog->log(ToSpd(level), "{}", text);
}

void Logger::Info(std::string_view t) { Write(LogLevel::Info, t); }
void Logger::Warning(std::string_view t) { Write(LogLevel::Warning, t); }
void Logger::Error(std::string_view t) { Write(LogLevel::Error, t); }
void Logger::SetEnabled(bool on) { S().enabled = on; }
bool Logger::Enabled() { return S().enabled; }
void Logger::SetConsole(bool on) { S().console = on; }
bool Logger::ConsoleOn() { return S().console; }
void Logger::SetFile(const std::string& path) {
  auto& s = S();
  // Dropped first, so an empty path stops file output and a failed open leaves no file log.
  s.fileLog.reset();
  if (path.empty()) return;
  try {
    s.fileLog = std::make_shared<spdlog::logger>("tumbletown-file", std::make_shared<spdlog::sinks::basic_file_sink_mt>(path));
    s.fileLog->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
    // Info is the lowest level written here, so each line reaches the file at once.
    s.fileLog->flush_on(spdlog::level::info);
  } catch (const std::exception& e) {
    // Goes straight to the console logger, so it is neither counted nor kept among the recent
    // lines.
    Console().error("cannot open log file {}: {}", path, e.what());
  }
}
int64_t Logger::ErrorCount() { return S().errors; }
int64_t Logger::WarningCount() { return S().warnings; }
void Logger::ResetCounts() { S().errors = S().warnings = 0; }
std::vector<LogLine> Logger::Recent() {
  const State& s = S();
  std::vector<LogLine> out;
  out.reserve(s.kept);
  // After one overwrite `oldest` is 1, so the copy runs through slots 1 to 399 and ends with slot
  // 0.
  for (size_t i = 0; i < s.kept; ++i) out.push_back(s.recent[(s.oldest + i) % kRecentLines]);
  return out;
}
void Logger::SetSink(Sink sink) { S().sink = std::move(sink); }

LogCapture::LogCapture() {
  previous_ = S().sink;
  // The lambda holds `this`, so the capture must stay at its address while installed.
  Logger::SetSink([this](const LogLine& l) {
    lines_.push_back(l);
    if (previous_) previous_(l);
  });
}

// Puts back the sink found at construction, so nested captures must end in reverse order.
LogCapture::~LogCapture() { Logger::SetSink(previous_); }

bool LogCapture::Contains(std::string_view f, LogLevel level) const {
  for (auto& l : lines_)
    if (l.level == level && l.text.find(f) != std::string::npos) return true;
  return false;
}
bool LogCapture::Contains(std::string_view f) const {
  for (auto& l : lines_)
    if (l.text.find(f) != std::string::npos) return true;
  return false;
}
int LogCapture::Count(LogLevel level) const {
  int n = 0;
  for (auto& l : lines_) n += l.level == level;
  return n;
}

}  // namespace tt
