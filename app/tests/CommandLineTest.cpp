// Runs the real executable: the command line is a contract tests, tools and the
// README rely on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/core/ProcessState.h"
#include "engine/prefs/Prefs.h"

namespace fs = std::filesystem;

namespace {
// `code` is the exit status, or -1 when the process popen started did not exit normally. `out`
// holds everything printed, so a failed check can show it.
struct Result {
  int code;
  std::string out;
};

// Runs the game with `args` (shell-quoted by the caller), stdout and stderr merged.
Result RunGame(const std::string& args) {
  // popen pipes stdout alone; the redirect adds stderr, so error lines and warnings can be checked
  // as well.
  std::string cmd = std::string(TT_GAME_BINARY) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  // The loop has read to end of file by now. Waiting first could hang: a game that fills the pipe
  // would block on its write while pclose blocks on the game.
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// The process id keeps test processes running at the same time out of each other's folders.
// Anything left under the same name is deleted first, so a second call with one name in the same
// process empties the folder. The caller removes it at the end.
fs::path TempDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("tt-cli-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// The last argument turns parse exceptions off: a missing, empty or malformed file gives a
// discarded value, for which is_object() is false.
nlohmann::json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in, nullptr, false);
}
}  // namespace

TEST(CommandLine, BadFlagsAndValuesExitWithTwoAndOneLine) {
  // TempDir makes the outer folder but not "missing", so the log file has nowhere to be created.
  const std::string missingFolder = (TempDir("log") / "missing" / "x.log").string();
  // Numbers are refused without an exception escaping: NaN, infinities, values
  // beyond their type, and levels past the last one (200).
  const std::string cases[] = {"--bogus", "--frame-ms abc", "--level 0", "--lab 5-3", "--window 12", "--after-ms 10",
                               "--config /nonexistent.json", "--bot --levels 0", "--bot --out-of-hearts maybe", "--levels 3",
                               "--out-of-hearts stop", "--lab 1-99999999999", "--lab 99999999999-1", "--lab 25-201",
                               "--frame-ms nan", "--frame-ms inf", "--max-seconds nan", "--max-seconds -inf",
                               "--after-ms nan --screenshot x.png", "--seed 18446744073709551616", "--seed -1", "--seed 1e3",
                               "--level 201", "--level 99999999999", "--window 99999x99999", "--window 540x", "--runs nan",
                               "--plot p.png", "--log-file " + missingFolder};
  // Some cases are wrong only in combination: --levels 3 lacks --bot, and --plot lacks --lab.
  // Others sit just past a limit: 18446744073709551616 is 2^64, one more than an unsigned 64-bit
  // seed can hold, and 25-201 ends one level too far.
  for (const std::string& args : cases) {
    Result r = RunGame("--headless " + args);
    EXPECT_EQ(r.code, 2) << args << "\n" << r.out;
    // Exactly one newline means the message is a single finished line, with no usage text or
    // second error after it.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << args << "\n" << r.out;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(r.out.rfind("tumbletown: ", 0), 0u) << r.out;
  }
}

TEST(CommandLine, HelpListsTheContractFlags) {
  Result r = RunGame("--help");
  EXPECT_EQ(r.code, 0);
  // The flags are looked up as substrings, so the wording and order of the help text can change
  // without touching this test.
  for (const char* flag : {"--headless", "--data-dir", "--config", "--seed", "--level", "--bot", "--frame-ms", "--max-seconds", "--report",
                           "--screenshot", "--after-ms", "--check-content", "--lab", "--runs", "--plot", "--levels", "--out-of-hearts"})
    EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
}

TEST(CommandLine, HeadlessRunWritesReportAndSavesOnExit) {
  fs::path dir = TempDir("report");
  Result r = RunGame("--headless --quiet --frame-ms 25 --max-seconds 5 --data-dir " + dir.string() + " --report " + (dir / "r.json").string());
  ASSERT_EQ(r.code, 0) << r.out;
  auto j = ReadJson(dir / "r.json");
  // This has to stop the test on failure, because indexing a discarded value throws. In a real
  // object, a key that is absent reads as null and simply fails its comparison.
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j["result"], "timeout");
  // 5 s at 25 ms a frame is 200 frames. The 250 physics steps over the same 5 s make 0.02 s a
  // step, so five steps fall on four frames and the two counts must not be expected to agree.
  EXPECT_EQ(j["frames"], 200);
  EXPECT_EQ(j["physics_steps"], 250);
  EXPECT_DOUBLE_EQ(j["game_seconds"].get<double>(), 5.0);
  EXPECT_EQ(j["errors_logged"], 0);
  // Real time depends on the machine, so just the presence of the field is checked.
  EXPECT_TRUE(j.contains("wall_seconds"));
  // Quitting runs the pause writes: the time store is stamped.
  ASSERT_TRUE(fs::exists(dir / "prefs.sqlite"));
  // The store is opened inside the test process, after the game has exited and its writes are
  // done. The reset below comes before the folder is deleted and before another test opens a store
  // elsewhere.
  tt::Prefs::Open(dir.string());
  EXPECT_TRUE(tt::Prefs::HasKey("TimeData"));
  tt::ProcessState::Reset();
  fs::remove_all(dir);
}

TEST(CommandLine, SettingsOfTheWrongTypeOrRangeAreWarnedAndTheirDefaultsStand) {
  fs::path dir = TempDir("settings");
  // 0.1 s at 25 ms is a run of about four frames, enough to load the settings. --quiet is left
  // out, unlike in most runs here, because the log text is what gets checked.
  const std::string run = "--headless --frame-ms 25 --max-seconds 0.1 --data-dir " + dir.string();
  // The shipped settings are all known and valid.
  Result shipped = RunGame(run);
  ASSERT_EQ(shipped.code, 0) << shipped.out;
  EXPECT_EQ(shipped.out.find("settings:"), std::string::npos) << shipped.out;

  // One entry for each kind of mistake: above the range, text where a number belongs ("12" is not
  // converted), below the range, and a misspelled key.
  std::ofstream(dir / "bad.json") << R"({"physics.gravity": 1e300, "physics.velocityIterations": "12",
                                         "server.timeoutSeconds": -1, "physics.gravty": -9})";
  Result bad = RunGame(run + " --config " + (dir / "bad.json").string());
  // A bad setting does not stop the run; the exit code stays 0 and the warning is the sole sign.
  ASSERT_EQ(bad.code, 0) << bad.out;
  // The ranges in these texts come from GameSettingRules, so changing a bound there for one of
  // these keys means changing it here.
  for (const char* warning : {"\"physics.gravity\" must be a number from -200 to 200, not 1e+300; the default stands",
                              "\"physics.velocityIterations\" must be a whole number from 1 to 100",
                              "\"server.timeoutSeconds\" must be a number from 0.1 to 3600, not -1",
                              "unknown key \"physics.gravty\""})
    EXPECT_NE(bad.out.find(warning), std::string::npos) << warning << "\n" << bad.out;

  // Nesting that would exhaust the stack of the JSON writer: one line, exit 2.
  std::ofstream(dir / "deep.json") << "{\"a\":" << std::string(100000, '[') << std::string(100000, ']') << "}";
  Result deep = RunGame(run + " --config " + (dir / "deep.json").string());
  // Unlike a bad value, which is replaced by its default, a file nested this deep ends the launch.
  EXPECT_EQ(deep.code, 2) << deep.out;
  EXPECT_NE(deep.out.find("nested deeper than 32"), std::string::npos) << deep.out;
  fs::remove_all(dir);
}

TEST(CommandLine, TerminateSignalSavesBeforeExit) {
  fs::path dir = TempDir("signal");
  // The game is started with fork and exec instead of RunGame because the signal needs its process
  // id, which popen does not give.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::string d = dir.string();
    // Real clock, no time limit: only the signal ends it.
    execl(TT_GAME_BINARY, TT_GAME_BINARY, "--headless", "--quiet", "--data-dir", d.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit leaves without running the exit handlers or flushing
    // the buffers copied from the test process, and 127 then fails the check for status 0.
    _exit(127);
  }
  // Wait for the store to exist (boot done), then ask the game to stop.
  for (int i = 0; i < 200 && !fs::exists(dir / "prefs.sqlite"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  // The loop above waits at most 200 x 25 ms = 5 s. The file appearing shows just that it was
  // created, so the start-up gets a little longer to move past that point.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(pid, SIGTERM);
  int status = 0;
  // Waiting also makes sure the game's last writes are finished before the store is opened below.
  waitpid(pid, &status, 0);
  // A process that SIGTERM kills by default has not exited normally, so this tells a handled
  // signal from an unhandled one.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  tt::Prefs::Open(dir.string());
  EXPECT_TRUE(tt::Prefs::HasKey("TimeData"));
  tt::ProcessState::Reset();
  fs::remove_all(dir);
}

TEST(CommandLine, LabPrintsItsTableAndPlotsTheWinRatesAgainstTheCurve) {
  fs::path dir = TempDir("lab");
  // The last two levels with one run each keep this short while still giving a table and a plot of
  // more than one point.
  Result r = RunGame("--headless --quiet --lab 199-200 --runs 1 --report " + (dir / "lab.json").string() + " --plot " +
                     (dir / "lab.png").string());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("no difficulty curve"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.rfind("level ", 0), 0u) << r.out;
  // The newline before and the space after pin the number to the first column, so a 199 elsewhere
  // in the table does not count.
  EXPECT_NE(r.out.find("\n199 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n200 "), std::string::npos) << r.out;
  const auto j = ReadJson(dir / "lab.json");
  ASSERT_EQ(j["levels"].size(), 2u) << j.dump();
  std::ifstream png(dir / "lab.png", std::ios::binary);
  // The buffer starts as eight zero bytes. If the file is missing or too short they stay in place,
  // and the comparison with the eight-byte PNG signature fails.
  std::string magic(8, '\0');
  png.read(magic.data(), 8);
  EXPECT_EQ(magic, "\x89PNG\r\n\x1a\n");
  fs::remove_all(dir);
}

TEST(CommandLine, BotSessionsGoOnFromTheSaveAndReportEachLevelAndTheSave) {
  fs::path dir = TempDir("session");
  // Ends in "--report " so that each launch adds its own report path. The launches share one data
  // folder, which is how the save passes from one to the next.
  const std::string common = "--headless --quiet --bot --seed 3 --data-dir " + dir.string() + " --report ";
  Result first = RunGame(common + (dir / "a.json").string() + " --levels 2");
  ASSERT_EQ(first.code, 0) << first.out;
  auto a = ReadJson(dir / "a.json");
  EXPECT_EQ(a["result"], "done");
  ASSERT_EQ(a["levels"].size(), 2u) << a.dump();
  EXPECT_EQ(a["levels"][0]["level"], 1);
  EXPECT_EQ(a["levels"][0]["result"], "win");
  // The saved level is the next one to play. Level 1 is won, so it is at least 2; winning the
  // second level too makes it 3, while losing leaves it at 2.
  const int next = a["save"]["user"]["Level"];
  EXPECT_EQ(next, a["levels"][1]["result"] == "win" ? 3 : 2);

  // The next launch plays on from the save, through the main screen.
  Result second = RunGame(common + (dir / "b.json").string() + " --levels 1");
  ASSERT_EQ(second.code, 0) << second.out;
  auto b = ReadJson(dir / "b.json");
  ASSERT_EQ(b["levels"].size(), 1u) << b.dump();
  EXPECT_EQ(b["levels"][0]["level"], next);
  // The same user id shows that the second launch read the first one's save and did not begin a
  // new one.
  EXPECT_EQ(b["save"]["user"]["UserID"], a["save"]["user"]["UserID"]);
  EXPECT_EQ(b["errors_logged"], 0);

  // With --level the bot plays that level only, as before.
  Result one = RunGame(common + (dir / "c.json").string() + " --level 2");
  ASSERT_EQ(one.code, 0) << one.out;
  auto c = ReadJson(dir / "c.json");
  // A single level reports its own outcome here, where a session of several levels reported
  // "done".
  EXPECT_TRUE(c["result"] == "win" || c["result"] == "fail") << c.dump();
  EXPECT_EQ(c["level"], 2);
  EXPECT_EQ(c["levels"].size(), 1u);
  fs::remove_all(dir);
}

// Once a level has loaded, its frames allocate nothing: the kinds that make
// things in play (rocks breaking up, chains assembling, holes and specials, a
// late board's chains of merges, the panels) each on a level that has them, from
// a fresh save so the first-time paths (guides, once-only events) run too.
// --alloc-trace names what allocates when a case fails.
TEST(CommandLine, ABotPlayedLevelAllocatesNothingOnceLoaded) {
  for (int level : {3, 14, 85, 101, 155, 185}) {
    SCOPED_TRACE("level " + std::to_string(level));
    fs::path dir = TempDir("allocs-" + std::to_string(level));
    // One run is traced (the trace writes a call stack per allocation: slow).
    const bool traced = level == 3;
    // The save goes into a subfolder that does not exist yet, which makes it a fresh one; the
    // report and the trace stay beside it.
    Result r = RunGame("--headless --quiet --bot --seed 7 --level " + std::to_string(level) + " --data-dir " +
                       (dir / "save").string() + " --report " + (dir / "r.json").string() +
                       (traced ? " --alloc-trace " + (dir / "trace").string() : std::string()));
    ASSERT_EQ(r.code, 0) << r.out;
    auto report = ReadJson(dir / "r.json");
    // Guards the zeros below: a run that hardly played would have no allocations to count either.
    EXPECT_GT(report["play_frames"].get<int64_t>(), 100) << report.dump();
    EXPECT_EQ(report["play_frames_with_allocs"], 0) << report.dump();
    EXPECT_EQ(report["play_allocs"], 0);
    if (traced) {
      // The loading's allocations, and a mark for every frame.
      std::ifstream trace(dir / "trace");
      std::string line;
      int allocations = 0, frames = 0;
      while (std::getline(trace, line)) {
        // Each comparison adds 0 or 1, so these count the lines by their first letter.
        allocations += line.starts_with("A ");
        frames += line.starts_with("F ");
      }
      // Shows that the trace does record allocations, so a trace without them would mean
      // something.
      EXPECT_GT(allocations, 0);
      EXPECT_EQ(frames, report["frames"].get<int>());
    }
    fs::remove_all(dir);
  }
}

// ---- replays ----

namespace {
// What a player or a bug report cares about at the end of a run.
nlohmann::json EndOf(const nlohmann::json& report) {
  // A field the report lacks becomes null, so two reports lacking the same field still compare
  // equal. Real time is left out because it differs from run to run.
  nlohmann::json end;
  for (const char* key : {"result", "level", "score", "stars", "steps_left", "merges", "best_combo", "targets_met", "frames"})
    end[key] = report.value(key, nlohmann::json());
  end["saved_level"] = report.contains("save") ? report["save"]["user"]["Level"] : nlohmann::json();
  return end;
}
}  // namespace

TEST(Replay, RecordedRunsReplayToTheSameEnd) {
  fs::path dir = TempDir("replay");
  struct Run {
    const char* name;
    std::string args;
  };
  // One level from a fresh save, then a session through the menus that starts
  // from the save the first left.
  const Run runs[] = {{"level", "--bot --level 3 --seed 7"}, {"session", "--bot --levels 2 --seed 11"}};
  // The order matters: both recordings use the same "save" folder, and the session is meant to
  // start from what the level run left there.
  for (const Run& run : runs) {
    const fs::path file = dir / (std::string(run.name) + ".replay");
    Result rec = RunGame("--headless --quiet " + run.args + " --data-dir " + (dir / "save").string() + " --record " +
                         file.string() + " --report " + (dir / "rec.json").string());
    ASSERT_EQ(rec.code, 0) << run.name << "\n" << rec.out;
    // Reads the raw file; the empty braces are the end-of-stream iterator.
    auto bytes = [](const fs::path& p) {
      std::ifstream in(p, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Taken after the recording has finished and before the replay starts, so any difference later
    // on comes from the replay.
    const std::string saved = bytes(dir / "save" / "prefs.sqlite");
    Result rep = RunGame("--headless --quiet --replay " + file.string() + " --report " + (dir / "rep.json").string());
    EXPECT_EQ(rep.code, 0) << run.name << "\n" << rep.out;
    EXPECT_NE(rep.out.find("replay matches the recording"), std::string::npos) << rep.out;
    const auto recorded = ReadJson(dir / "rec.json"), replayed = ReadJson(dir / "rep.json");
    // The game has already given its own verdict; this compares the two reports independently of
    // it.
    EXPECT_EQ(EndOf(replayed), EndOf(recorded)) << run.name;
    EXPECT_EQ(replayed["replay"]["matches"], true) << run.name;
    // The replay's save lives in a folder of its own: the player's is untouched.
    EXPECT_EQ(bytes(dir / "save" / "prefs.sqlite"), saved) << run.name;
  }
  fs::remove_all(dir);
}

TEST(Replay, AChangedTouchShowsTheFirstFrameThatDiffers) {
  fs::path dir = TempDir("replay-diff");
  const fs::path file = dir / "a.replay";
  ASSERT_EQ(RunGame("--headless --quiet --bot --level 3 --seed 7 --data-dir " + dir.string() + " --record " + file.string()).code, 0);
  auto replay = ReadJson(file);
  // Move the first drop's release to the far side of the board.
  int64_t changed = 0;
  // A touch event is [frame, kind, finger, x, y], but a hover event has no finger and is one item
  // shorter. The kind is therefore tested before item 4 is read as a number.
  for (auto& e : replay["events"])
    if (e[1] == "up" && e[4].get<double>() < 1600) {  // below the top bar: a drop on the board
      changed = e[0];
      // 540 is the dividing line: a release at x 300 moves to 1000, and one at 700 moves to 80, so
      // the drop lands clearly elsewhere.
      e[3] = e[3].get<double>() < 540 ? 1000.0 : 80.0;
      break;
    }
  // Still 0 if no release matched; the replay would then be unchanged and the rest of the test
  // meaningless.
  ASSERT_GT(changed, 0);
  std::ofstream(dir / "b.replay") << replay.dump();
  Result r = RunGame("--headless --quiet --replay " + (dir / "b.replay").string() + " --report " + (dir / "r.json").string());
  // 1 means the replay ran but diverged. A replay that is refused gives 2, and one that matches
  // gives 0.
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("replay differs from the recording from frame"), std::string::npos) << r.out;
  const auto report = ReadJson(dir / "r.json");
  EXPECT_EQ(report["replay"]["matches"], false);
  // Frames before the moved touch have the same input, so the first difference can come at that
  // frame or later, not earlier.
  EXPECT_GE(report["replay"]["first_different_frame"].get<int64_t>(), changed);
  fs::remove_all(dir);
}

TEST(Replay, ReplaysThatDoNotFitAreRefusedInOneLine) {
  fs::path dir = TempDir("replay-bad");
  const fs::path good = dir / "good.replay";
  // Three seconds of play give a short but valid recording, which each case below spoils in one
  // way.
  ASSERT_EQ(RunGame("--headless --quiet --bot --level 1 --seed 2 --max-seconds 3 --data-dir " + (dir / "save").string() +
                    " --record " + good.string()).code, 0);
  const auto base = ReadJson(good);
  ASSERT_TRUE(base.is_object());
  // `spoil` edits a copy of the good recording, and `says` is a piece of text the refusal must
  // contain, so a case cannot pass by being refused for some unrelated reason.
  struct Case {
    const char* name;
    std::function<void(nlohmann::json&)> spoil;
    const char* says;
  };
  const Case cases[] = {
      {"other content", [](nlohmann::json& j) { j["content"] = "0123456789abcdef"; }, "recorded on other content"},
      {"not a replay", [](nlohmann::json& j) { j["format"] = "something"; }, "not a replay"},
      {"a format that is not text", [](nlohmann::json& j) { j["format"] = 5; }, "not a replay"},
      {"a launch that is not an object", [](nlohmann::json& j) { j["launch"] = "level 3"; }, "launch"},
      {"a bot that is not a switch", [](nlohmann::json& j) { j["launch"]["bot"] = "yes"; }, "launch"},
      {"a result that is not text", [](nlohmann::json& j) { j["end"]["result"] = 3; }, "result"},
      {"a later version", [](nlohmann::json& j) { j["version"] = 2; }, "version"},
      {"a negative seed", [](nlohmann::json& j) { j["seed"] = -1; }, "seed"},
      {"a finger beyond the table", [](nlohmann::json& j) { j["events"].push_back(nlohmann::json::array({1, "down", 99, 10.0, 10.0})); }, "event"},
      {"a position far off screen", [](nlohmann::json& j) { j["events"].push_back(nlohmann::json::array({1, "move", 0, 1e12, 10.0})); }, "event"},
      {"an event past the end", [](nlohmann::json& j) { j["events"].push_back(nlohmann::json::array({j["end"]["frames"].get<int64_t>() + 1, "up", 0, 1.0, 1.0})); }, "event"},
      {"an unknown key", [](nlohmann::json& j) { j["events"].push_back(nlohmann::json::array({1, "keydown", 999})); }, "event"},
      {"events out of order", [](nlohmann::json& j) { j["events"] = {{5, "hover", 1.0, 1.0}, {4, "hover", 1.0, 1.0}}; }, "before"},
      {"a setting that names a server", [](nlohmann::json& j) { j["settings"]["server.urlRelease"] = "http://x/"; }, "not a setting"},
      {"a setting out of range", [](nlohmann::json& j) { j["settings"]["physics.velocityIterations"] = 1000000; }, "settings"},
      {"poses cut short", [](nlohmann::json& j) { j["poses"] = "00"; }, "poses"},
      {"a frame of an hour", [](nlohmann::json& j) {
         // Replaces the fixed frame length with one entry of 3600 for the recording's own number
         // of frames. The count still fits, which leaves the length as the thing to refuse.
         j["clock"].erase("frameMs");
         j["clock"]["frames"] = {{3600.0, j["end"]["frames"]}};
       }, "frame"},
      {"a save value that is not text", [](nlohmann::json& j) { j["save"]["x"] = 3; }, "save"},
      {"nested too deep", [](nlohmann::json& j) {
         // Twenty arrays inside three objects (the root, "end" and "figures") make 23 levels. That
         // is within the 32 allowed for a settings file, so replays have a tighter limit.
         nlohmann::json deep = 1;
         for (int i = 0; i < 20; ++i) deep = nlohmann::json::array({deep});
         j["end"]["figures"]["a"] = deep;
       }, "nested"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case keeps one case's damage out of the next.
    auto j = base;
    c.spoil(j);
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // game reads it.
    std::ofstream(dir / "bad.replay") << j.dump();
    Result r = RunGame("--headless --quiet --replay " + (dir / "bad.replay").string());
    EXPECT_EQ(r.code, 2) << c.name << "\n" << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c.name << "\n" << r.out;
    EXPECT_EQ(r.out.rfind("tumbletown: --replay ", 0), 0u) << c.name << "\n" << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.name << "\n" << r.out;
  }
  // Text cut off in the middle cannot come from a `spoil` function, since dump() writes complete
  // JSON.
  std::ofstream(dir / "bad.replay") << "{\"format\": \"tumbletown-replay\", ";
  EXPECT_EQ(RunGame("--headless --quiet --replay " + (dir / "bad.replay").string()).code, 2);
  // A replay brings its own seed, level, clock and save.
  for (const char* clash : {"--bot", "--level 2", "--seed 3", "--data-dir /tmp", "--frame-ms 10", "--record x.replay"}) {
    // The recording itself is good, so the refusal must come from the extra flag.
    Result r = RunGame("--headless --replay " + good.string() + " " + clash);
    EXPECT_EQ(r.code, 2) << clash << "\n" << r.out;
  }
  // A recording that could not be written is refused with the same code as a bad flag.
  EXPECT_EQ(RunGame("--headless --record " + (dir / "missing" / "x.replay").string()).code, 2);
  fs::remove_all(dir);
}
