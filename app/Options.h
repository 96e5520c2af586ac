#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace app {

// The command line; a contract that tests, tools and the README rely on.
struct Options {
  bool headless = false;
  std::string dataDir;     // empty: $XDG_DATA_HOME/tumbletown
  std::string configFile;  // laid over config/default.json
  std::string assetRoot;   // empty: found next to the executable or in the source tree
  std::optional<uint64_t> seed;
  int level = 0;           // 0: the normal boot path
  bool bot = false;
  int levels = 0;          // > 0: the bot stops after this many levels
  std::string outOfHearts = "wait";  // the bot without hearts: "wait" or "stop"
  double frameMs = 0;      // > 0: simulated clock with fixed frames
  double maxSeconds = 0;   // > 0: stop after this much game time
  std::string reportFile;
  std::string screenshotFile;
  double afterMs = 0;
  bool checkContent = false;
  std::string lab;         // "FIRST-LAST"
  int labFirst = 0, labLast = 0;
  int runs = 1;
  std::string plotFile;    // --lab: a PNG of the win rates and the curve's target
  int windowWidth = 540, windowHeight = 960;
  std::string logFile;
  std::string allocTraceFile;  // the call stack of every allocation made in a frame
  bool quiet = false;
  std::string recordFile;  // write the run down as a replay
  std::string replayFile;  // play a replay back
  std::string exePath;
};

constexpr int kContinue = -1;
// Bounds of the numeric flags. Levels are checked again against the level table
// once the content is known (CheckLevelFlags).
constexpr int kMaxLevelFlag = 200;
constexpr int kMinWindow = 64, kMaxWindow = 16384;
constexpr double kMaxGameSeconds = 1e9;
// Parses argv. Returns kContinue to go on, or the exit code to stop with (help and
// version: 0; a bad flag or value: 2, after printing a one-line error).
int ParseOptions(int argc, char** argv, Options& out);

}  // namespace app
