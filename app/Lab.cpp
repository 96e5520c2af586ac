/*
 * Plays a range of levels with the bot and reports how they went. RunLab() walks the levels and
 * seeds, PlayOnce() resets the process state, boots the game and steps the engine until the run
 * ends, and the outcomes are summed into one LevelRow per level. The table, the JSON report and
 * the plot are all made from those rows after the last run. A stop signal ends the loops early,
 * and what was finished by then is still reported.
 */
#include "app/Lab.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/app/Launch.h"
#include "engine/app/RunStats.h"
#include "engine/audio/Audio.h"
#include "engine/core/Files.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/flow/Boot.h"
#include "tools/levels/Plot.h"

namespace fs = std::filesystem;

namespace app {

namespace {
constexpr double kDefaultRunSeconds = 300;  // game time before a run counts as a time-out

// The outcome of one run. The result "quit" marks a run that RunLab() must not count.
struct RunResult {
  std::string result;
  int64_t stars = 0, stepsLeft = 0, errors = 0;
  double seconds = 0;
};

// Sums over a level's counted runs; they become means only when divided at output time.
struct LevelRow {
  int level = 0;
  int runs = 0, wins = 0, fails = 0, timeouts = 0;
  double stars = 0, stepsLeft = 0, seconds = 0;
  int64_t errors = 0;
};


// Plays one level once with the given seed. The log counts and run figures are cleared before the
// boot, so those read at the end belong to this run alone. The save, the seed and the launch flags
// are also set before BootGame().
RunResult PlayOnce(const Options& o, int level, uint64_t seed, const fs::path& scratch) {
  tt::ProcessState::Reset();
  tt::Logger::ResetCounts();
  tt::RunStats::Clear();
  if (!o.dataDir.empty()) {
    // Every run starts from the same save: a copy, so runs never see each other.
    std::error_code ec;
    // Emptied first, so nothing the previous run wrote to its save carries over.
    fs::remove_all(scratch, ec);
    fs::create_directories(scratch, ec);
    fs::copy_file(fs::path(o.dataDir) / "prefs.sqlite", scratch / "prefs.sqlite", fs::copy_options::overwrite_existing, ec);
    tt::Prefs::Open(scratch.string());
  }
  tt::Random::InitState(seed);
  tt::Audio::Init(false);
  tt::Launch& launch = tt::Launch::Get();
  launch.headless = true;
  launch.bot = true;
  launch.level = level;
  launch.seed = seed;
  launch.quitWhenDone = true;
  game::BootGame();

  // 25 ms of game time a frame is 40 frames a second; the loop does not wait for real time to
  // pass.
  const double frameMs = o.frameMs > 0 ? o.frameMs : 25.0;
  const double limit = o.maxSeconds > 0 ? o.maxSeconds : kDefaultRunSeconds;
  tt::Engine& engine = tt::Engine::Get();
  RunResult r;
  // This stands when the loop runs out of game time without a break.
  r.result = "timeout";
  while (tt::Time::time() < limit) {
    if (tt::Engine::StopSignalled()) {
      r.result = "quit";
      break;
    }
    engine.RunFrame(frameMs / 1000.0);
    if (engine.quitRequested()) {  // the bot is done
      // A bot that quits without a recorded result gives "quit", so the run is dropped and not
      // taken for a loss.
      r.result = tt::RunStats::GetString("result", "quit");
      break;
    }
  }
  r.stars = tt::RunStats::GetInt("stars");
  r.stepsLeft = tt::RunStats::GetInt("steps_left");
  // A timed-out run is charged all its game time, the others the time recorded for the level.
  r.seconds = r.result == "timeout" ? tt::Time::time() : tt::RunStats::GetDouble("level_seconds");
  r.errors = tt::Logger::ErrorCount();
  tt::Prefs::Close();
  return r;
}

// The win rates against the difficulty curve the level tool designs with (the
// source tree's tools/levels/curve.txt, beside the asset folder).
bool WritePlot(const std::string& file, const std::vector<LevelRow>& rows) {
  std::vector<tt::levels::PlotLevel> levels;
  for (const LevelRow& r : rows)
    levels.push_back({r.level, r.runs > 0 ? double(r.wins) / r.runs : 0.0, r.timeouts > 0 || r.errors > 0});
  // An asset root of /src/assets leads to /src/tools/levels/curve.txt.
  const fs::path curvePath = fs::path(tt::Files::AssetRoot()).parent_path() / "tools" / "levels" / "curve.txt";
  tt::levels::Curve curve;
  std::vector<std::string> problems;
  // A failed load has to leave at least one entry in `problems`, since the message reads the
  // first.
  const bool haveCurve = tt::levels::LoadCurve(curvePath.string(), curve, problems);
  if (!haveCurve) std::cerr << "tumbletown: no difficulty curve (" << problems.front() << "): the plot shows no target\n";
  std::string error;
  if (tt::levels::WritePlot(file, levels, haveCurve ? &curve : nullptr, error)) return true;
  std::cerr << "tumbletown: cannot write the plot " << file << " (" << error << ")\n";
  return false;
}
}  // namespace

int RunLab(const Options& o) {
  const int first = o.labFirst, last = o.labLast;
  const uint64_t base = o.seed.value_or(1);
  // The process id keeps two labs running at once out of each other's save.
  const fs::path scratch = fs::temp_directory_path() / ("tumbletown-lab-" + std::to_string(::getpid()));

  const bool console = !o.quiet;
  std::vector<LevelRow> rows;
  for (int level = first; level <= last && !tt::Engine::StopSignalled(); ++level) {
    LevelRow row;
    row.level = level;
    for (int k = 0; k < o.runs && !tt::Engine::StopSignalled(); ++k) {
      tt::Logger::SetConsole(false);  // the table is the output; --log-file keeps the lines
      // The seed depends only on base, level and run number, so one run can be repeated alone:
      // base 1, level 3, k = 2 gives 1 + 3000 + 2 = 3003.
      RunResult r = PlayOnce(o, level, base + static_cast<uint64_t>(level) * 1000 + static_cast<uint64_t>(k), scratch);
      tt::Logger::SetConsole(console);
      // Leaves this level only; the outer loop goes on to the next one unless a stop was
      // signalled.
      if (r.result == "quit") break;  // stopped part-way: the run does not count
      ++row.runs;
      if (r.result == "win") {
        ++row.wins;
      } else if (r.result == "fail") {
        ++row.fails;
      } else {
        // Anything but a win or a fail lands here, including a result string this code does not
        // know.
        ++row.timeouts;
      }
      row.stars += static_cast<double>(r.stars);
      row.stepsLeft += static_cast<double>(r.stepsLeft);
      row.seconds += r.seconds;
      row.errors += r.errors;
    }
    // A level stopped before its first finished run gets no line.
    if (row.runs > 0) rows.push_back(row);
  }
  tt::ProcessState::Reset();
  std::error_code ec;
  fs::remove_all(scratch, ec);

  std::printf("%-6s %6s %8s %10s %10s %9s %8s %7s\n", "level", "runs", "win%", "stars", "steps_left", "seconds", "timeouts",
              "errors");
  for (const LevelRow& r : rows) {
    // A double, so wins / n is a fraction and not a whole-number division.
    const double n = std::max(1, r.runs);
    std::printf("%-6d %6d %7.1f%% %10.2f %10.2f %9.1f %8d %7lld\n", r.level, r.runs, 100.0 * r.wins / n, r.stars / n,
                r.stepsLeft / n, r.seconds / n, r.timeouts, static_cast<long long>(r.errors));
  }
  std::fflush(stdout);

  if (!o.reportFile.empty()) {
    tt::OrderedJson j;
    j["lab"] = o.lab;
    j["runs"] = o.runs;
    tt::OrderedJson levels = tt::OrderedJson::array();
    for (const LevelRow& r : rows) {
      const double n = std::max(1, r.runs);
      tt::OrderedJson e;
      e["level"] = r.level;
      e["runs"] = r.runs;
      e["wins"] = r.wins;
      e["fails"] = r.fails;
      e["timeouts"] = r.timeouts;
      e["win_rate"] = r.wins / n;
      e["mean_stars"] = r.stars / n;
      e["mean_steps_left"] = r.stepsLeft / n;
      e["mean_seconds"] = r.seconds / n;
      e["errors"] = r.errors;
      levels.push_back(e);
    }
    j["levels"] = levels;
    if (!tt::Files::WriteFileAtomic(o.reportFile, j.dump(2) + "\n")) {
      std::cerr << "tumbletown: cannot write report " << o.reportFile << "\n";
      return 1;
    }
  }
  if (!o.plotFile.empty() && !WritePlot(o.plotFile, rows)) return 1;
  // Logged errors alone turn the exit code to 1, even when every run was won; time-outs and lost
  // levels do not.
  int64_t errors = 0;
  for (const LevelRow& r : rows) errors += r.errors;
  return errors == 0 ? 0 : 1;
}

}  // namespace app
