#include "app/Run.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdlib.h>

#include "app/FrameClock.h"
#include "app/FrameStats.h"
#include "app/Lab.h"
#include "app/Replay.h"
#include "app/Report.h"
#include "app/SettingsSchema.h"
#include "engine/alloc/AllocationCount.h"
#include "engine/app/Engine.h"
#include "engine/app/Launch.h"
#include "engine/app/RunStats.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/render/Render.h"
#include "engine/prefs/Prefs.h"
#include "Frame/app/TimestampExt.h"
#include "Frame/tables/TXTReadMgr.h"
#include "game/content/ContentCheck.h"
#include "game/flow/Boot.h"
#include "game/flow/FlowStats.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace app {

namespace {
void OnSignal(int) { tt::Engine::SignalStop(); }

bool LoadSettings(const Options& o) {
  tt::Settings::Declare(GameSettingRules());
  // Shipped defaults sit beside the asset folder; --config lays over them.
  fs::path defaults = fs::path(tt::Files::AssetRoot()).parent_path() / "config" / "default.json";
  std::string err;
  if (fs::exists(defaults) && !tt::Settings::LoadFile(defaults.string(), &err)) Log::DebugError("settings: " + err);
  if (!o.configFile.empty() && !tt::Settings::LoadFile(o.configFile, &err)) {
    std::cerr << "tumbletown: --config: " << err << "\n";
    return false;
  }
  return true;
}
// --level and --lab name levels of the level table; false (after one line) for
// one it has no row for.
bool CheckLevelFlags(const Options& o) {
  if (o.level <= 0 && o.lab.empty()) return true;
  using TXTData::TLevels;
  std::string err;
  auto asset = tt::Assets::LoadNow(Utils::Tables::TableAssetKey(TLevels::TableKey), err);
  std::shared_ptr<Utils::Tables::TXTTable<TLevels>> table;
  if (asset) {
    tt::Logger::SetConsole(false);  // --check-content reports bad cells; here only the rows count
    table = Utils::Tables::ReadTextAssset<TLevels>(asset->bytes, std::string(TLevels::TableKey));
    tt::Logger::SetConsole(!o.quiet);
  }
  if (!table || table->rows.empty()) {
    std::cerr << "tumbletown: the level table cannot be read (" << (asset ? "no rows" : err) << ")\n";
    return false;
  }
  int last = 0;
  for (const auto& row : table->rows) last = std::max(last, row->level);
  auto refuse = [&](const char* flag, int level) {
    std::cerr << "tumbletown: " << flag << ": there is no level " << level << " (the levels end at " << last
              << "; see --help)\n";
    return false;
  };
  if (o.level > 0 && !table->Find(o.level)) return refuse("--level", o.level);
  for (int level = o.labFirst; !o.lab.empty() && level <= o.labLast; ++level)
    if (!table->Find(level)) return refuse("--lab", level);
  return true;
}
// A replay's save goes into a folder of its own, removed when the run ends.
struct ReplayFolder {
  std::string path;
  ReplayFolder() {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "tumbletown-replay-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~ReplayFolder() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

// Reads the replay, refuses one made on other content, and lays its settings
// over; false after one line on the console.
bool PrepareReplay(const Options& o, Replay& replay) {
  std::string err;
  if (!Replay::Load(o.replayFile, replay, err)) {
    std::cerr << "tumbletown: --replay " << o.replayFile << ": " << err << "\n";
    return false;
  }
  const std::string content = ContentVersion(tt::Files::AssetRoot());
  if (replay.content != content) {
    std::cerr << "tumbletown: --replay " << o.replayFile << ": recorded on other content (" << replay.content
              << ", these assets are " << content << "); it cannot be replayed\n";
    return false;
  }
  tt::OrderedJson settings = tt::OrderedJson::object();
  for (const auto& [key, value] : replay.settings) settings[key] = tt::OrderedJson::parse(value, nullptr, false);
  // A value the settings' rules refuse would leave the default standing: the
  // replay would play under other settings than recorded.
  const int64_t warnings = tt::Logger::WarningCount();
  if (!replay.settings.empty() && (!tt::Settings::LoadText(settings.dump(), &err) || tt::Logger::WarningCount() > warnings)) {
    std::cerr << "tumbletown: --replay " << o.replayFile << ": settings: "
              << (err.empty() ? "a value is of the wrong type or out of range (see the log)" : err) << "\n";
    return false;
  }
  return true;
}

// The calendar of a recorded or replayed run follows its own clock, from the
// moment the recording started.
void FollowRunClock(int64_t startUtcMs) {
  TimestampExt::SetClockOverride([startUtcMs] { return startUtcMs + std::llround(tt::Time::realtimeSinceStartup() * 1000.0); });
}

uint64_t PoseHash() { return tt::PhysicsWorld::Get().PoseHash(); }
}  // namespace

int RunGame(const Options& o) {
  auto wallStart = Clock::now();
  tt::Logger::SetConsole(!o.quiet);
  if (!o.logFile.empty()) tt::Logger::SetFile(o.logFile);
  tt::Files::SetAssetRoot(o.assetRoot.empty() ? tt::Files::DefaultAssetRoot(o.exePath.c_str()) : o.assetRoot);
  if (!LoadSettings(o)) return 2;
  if (!CheckLevelFlags(o)) return 2;
  const bool replaying = !o.replayFile.empty();
  Replay replay;
  if (replaying && !PrepareReplay(o, replay)) return 2;
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  // A peer that hangs up must never end the game.
  std::signal(SIGPIPE, SIG_IGN);

  if (o.checkContent) return RunContentCheck(std::cout) == 0 ? 0 : 1;
  if (!o.lab.empty()) return RunLab(o);

  std::optional<ReplayFolder> replayFolder;
  if (replaying) {
    replayFolder.emplace();
    if (replayFolder->path.empty()) {
      std::cerr << "tumbletown: --replay: no folder for its save could be made\n";
      return 1;
    }
  }
  std::string dataDir = replaying ? replayFolder->path : o.dataDir.empty() ? tt::Files::DefaultDataDir() : o.dataDir;
  tt::Prefs::Open(dataDir);
  tt::Files::SetDataDir(dataDir);
  if (replaying) {
    tt::Prefs::Batch batch;
    for (const auto& [key, value] : replay.save) tt::Prefs::SetString(key, value);
  }
  uint64_t seed = replaying ? replay.seed
                            : o.seed.value_or(static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  tt::Random::InitState(seed);

  bool headless = o.headless;
  if (!headless) {
    tt::WindowOptions w;
    w.width = o.windowWidth;
    w.height = o.windowHeight;
    if (!tt::Platform::Open(w)) {
      if (!o.screenshotFile.empty()) {
        std::cerr << "tumbletown: --screenshot: no window could be opened\n";
        return 1;
      }
      std::cout << "tumbletown: no window could be opened; running headless\n";
      headless = true;
    }
  }
  if (!headless) tt::Render::Start();
  tt::Audio::Init(!headless);
  // A window that could not open falls back to headless on the real clock (paced),
  // not a simulated one that would spin.
  const double frameMs = o.frameMs > 0 ? o.frameMs : (o.headless ? 25.0 : 0.0);
  FrameClock clock(frameMs > 0 ? FrameClock::Source::Simulated
                               : (headless ? FrameClock::Source::Wall : FrameClock::Source::Window),
                   frameMs);

  tt::Launch& launch = tt::Launch::Get();
  launch.headless = headless;
  // A replay of a bot's run has the bot play along unheard: its touches are
  // dropped (the recorded ones play), but its choices draw on the game's random
  // stream as they did, so the game's draws come out the same.
  launch.bot = replaying ? replay.bot : o.bot;
  launch.level = replaying ? replay.level : o.level;
  launch.levels = replaying ? replay.levels : o.levels;
  launch.waitForHearts = (replaying ? replay.outOfHearts : o.outOfHearts) != "stop";
  launch.seed = seed;
  // A screenshot still to take keeps the run going past the bot's end, so the
  // result panels can be pictured.
  launch.quitWhenDone = o.screenshotFile.empty();

  std::optional<ReplayRecorder> recorder;
  std::optional<ReplayPlayer> player;
  if (!o.recordFile.empty()) {
    Replay start;
    start.content = ContentVersion(tt::Files::AssetRoot());
    start.seed = seed;
    start.level = o.level;
    start.levels = o.levels;
    start.bot = o.bot;
    start.outOfHearts = o.outOfHearts;
    start.settings = PlaySettings();
    start.startUtcMs = TimestampExt::NowUtcMilliseconds();
    start.frameMs = clock.simulated() ? frameMs : 0;
    start.save = tt::Prefs::All();
    FollowRunClock(start.startUtcMs);
    recorder.emplace(std::move(start));
  }
  if (replaying) {
    FollowRunClock(replay.startUtcMs);
    player.emplace(replay);
  }

  game::BootGame();

  tt::Engine& engine = tt::Engine::Get();
  std::string result = "quit";
  bool shotTaken = false;
  FrameStats frameStats;
  const bool tracing = !o.allocTraceFile.empty();
  if (tracing && !tt::StartAllocationTrace(o.allocTraceFile.c_str()))
    std::cerr << "tumbletown: cannot write the allocation trace " << o.allocTraceFile << "\n";
  while (!engine.quitRequested()) {
    if (!headless) tt::Platform::PumpEvents();
    if (tt::Engine::StopSignalled()) {
      Log::Debug("signal received: saving and quitting");
      break;
    }
    // A replay's frames last what they lasted when recorded; the clock still
    // runs (in a window it paces the replay to the recorded speed).
    const double clockDelta = clock.NextDelta();
    const double delta = replaying ? replay.FrameSeconds(engine.frames() + 1) : clockDelta;
    tt::TraceAllocations(tracing);
    frameStats.Begin();
    engine.RunFrame(delta);
    if (recorder) recorder->FrameDone(delta, PoseHash());
    if (player) {
      player->FrameDone(engine.frames(), PoseHash());
      if (player->done(engine.frames())) {
        result = replay.result;
        break;
      }
    }
    if (!o.screenshotFile.empty() && !shotTaken && tt::Time::time() * 1000.0 >= o.afterMs) {
      shotTaken = true;
      bool ok = tt::Render::SaveScreenshot(o.screenshotFile);
      std::cout << "tumbletown: screenshot " << (ok ? "written to " : "FAILED: ") << o.screenshotFile << "\n";
      result = ok ? "screenshot" : "screenshot-failed";
      // A replay plays on to its end, to be compared.
      if (!replaying || !ok) break;
    }
    // The frame's cost ends when it is on screen: the swap is part of it.
    if (!headless) tt::Platform::Present();
    const bool inPlay = game::FlowStats::InPlay();
    if (tracing) {
      tt::TraceAllocations(false);
      char mark[48];
      std::snprintf(mark, sizeof mark, "F %lld %d\n", static_cast<long long>(engine.frames()), inPlay ? 1 : 0);
      tt::MarkAllocationTrace(mark);
    }
    frameStats.End(tt::Time::time(), inPlay);
    if (engine.quitRequested()) break;  // the window closed, or the game ended the run
    if (o.maxSeconds > 0 && tt::Time::time() >= o.maxSeconds) {
      result = "timeout";
      break;
    }
    clock.Pace();
  }
  // A game that ended the run on its own (the bot is done) says how.
  if (engine.quitRequested())
    if (std::string ended = tt::RunStats::GetString("result"); !ended.empty()) result = ended;
  engine.Quit();
  // After the quit's writes: what the next launch finds.
  if (o.bot || recorder || replaying) game::FlowStats::RecordSave();
  bool replayMatches = true;
  if (recorder && !recorder->Finish(result, o.recordFile)) {
    std::cerr << "tumbletown: --record: cannot write " << o.recordFile << "\n";
    result = "record-failed";
  }
  if (player) {
    // What the game made of the replay against what it made of the recording.
    const auto differences = CompareFigures(replay.figures, PlayFigures());
    const auto first = player->firstDifferentFrame();
    replayMatches = differences.empty() && !first && engine.frames() == replay.frames;
    tt::OrderedJson part = {{"file", o.replayFile}, {"frames", replay.frames}, {"matches", replayMatches}};
    part["first_different_frame"] = first ? tt::OrderedJson(*first) : tt::OrderedJson(nullptr);
    part["differences"] = differences;
    tt::RunStats::SetJson("replay", part.dump());
    if (replayMatches) {
      std::cout << "tumbletown: replay matches the recording (" << replay.frames << " frames)\n";
    } else {
      std::cout << "tumbletown: replay differs from the recording";
      if (first) std::cout << " from frame " << *first;
      if (engine.frames() != replay.frames) std::cout << "; it ended after " << engine.frames() << " of " << replay.frames << " frames";
      for (const std::string& d : differences) std::cout << "; " << d;
      std::cout << "\n";
    }
  }
  if (!headless) tt::Platform::Close();
  tt::Prefs::Close();

  double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
  if (!frameStats.empty()) {
    // Per-frame cost after the warm-up: logic, physics and views (and in a window,
    // drawing and the swap), and the time from one frame's start to the next's.
    tt::RunStats::Set("frame_ms_median", frameStats.MedianMs());
    tt::RunStats::Set("frame_ms_p99", frameStats.PercentileMs(99));
    tt::RunStats::Set("frame_ms_max", frameStats.MaxMs());
    tt::RunStats::Set("frame_interval_ms_median", frameStats.IntervalPercentileMs(50));
    tt::RunStats::Set("frame_interval_ms_p99", frameStats.IntervalPercentileMs(99));
    tt::RunStats::Set("allocs_per_frame_mean", frameStats.AllocationsMean());
    tt::RunStats::Set("allocs_per_frame_max", frameStats.AllocationsMax());
    tt::RunStats::Set("frames_with_allocs", frameStats.FramesWithAllocations());
    tt::RunStats::Set("measured_frames", static_cast<int64_t>(frameStats.frames()));
    // A level in play, from the frame it was loaded to its end: the goal is none.
    tt::RunStats::Set("play_frames", frameStats.playFrames());
    tt::RunStats::Set("play_frames_with_allocs", frameStats.playFramesWithAllocations());
    tt::RunStats::Set("play_allocs_max", frameStats.playAllocationsMax());
    tt::RunStats::Set("play_allocs", frameStats.playAllocations());
  }
  std::cout << "tumbletown: " << result << " after " << engine.frames() << " frames, " << tt::Time::time() << " s of game time, " << wall
            << " s wall, " << tt::Logger::ErrorCount() << " errors logged\n";
  if (!o.reportFile.empty() && !WriteReport(o.reportFile, {result, wall})) return 1;
  return result == "screenshot-failed" || result == "record-failed" || !replayMatches ? 1 : 0;
}

}  // namespace app
