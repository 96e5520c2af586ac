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
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/core/ProcessState.h"
#include "engine/prefs/Prefs.h"

namespace fs = std::filesystem;

namespace {
struct Result {
  int code;
  std::string out;
};

// Runs the game with `args` (shell-quoted by the caller), stdout and stderr merged.
Result RunGame(const std::string& args) {
  std::string cmd = std::string(TT_GAME_BINARY) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf;
  while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
  int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

fs::path TempDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("tt-cli-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

nlohmann::json ReadJson(const fs::path& p) {
  std::ifstream in(p);
  return nlohmann::json::parse(in, nullptr, false);
}
}  // namespace

TEST(CommandLine, BadFlagsAndValuesExitWithTwoAndOneLine) {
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
  for (const std::string& args : cases) {
    Result r = RunGame("--headless " + args);
    EXPECT_EQ(r.code, 2) << args << "\n" << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << args << "\n" << r.out;
    EXPECT_EQ(r.out.rfind("tumbletown: ", 0), 0u) << r.out;
  }
}

TEST(CommandLine, HelpListsTheContractFlags) {
  Result r = RunGame("--help");
  EXPECT_EQ(r.code, 0);
  for (const char* flag : {"--headless", "--data-dir", "--config", "--seed", "--level", "--bot", "--frame-ms", "--max-seconds", "--report",
                           "--screenshot", "--after-ms", "--check-content", "--lab", "--runs", "--plot", "--levels", "--out-of-hearts"})
    EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
}

TEST(CommandLine, HeadlessRunWritesReportAndSavesOnExit) {
  fs::path dir = TempDir("report");
  Result r = RunGame("--headless --quiet --frame-ms 25 --max-seconds 5 --data-dir " + dir.string() + " --report " + (dir / "r.json").string());
  ASSERT_EQ(r.code, 0) << r.out;
  auto j = ReadJson(dir / "r.json");
  ASSERT_TRUE(j.is_object());
  EXPECT_EQ(j["result"], "timeout");
  EXPECT_EQ(j["frames"], 200);
  EXPECT_EQ(j["physics_steps"], 250);
  EXPECT_DOUBLE_EQ(j["game_seconds"].get<double>(), 5.0);
  EXPECT_EQ(j["errors_logged"], 0);
  EXPECT_TRUE(j.contains("wall_seconds"));
  // Quitting runs the pause writes: the time store is stamped.
  ASSERT_TRUE(fs::exists(dir / "prefs.sqlite"));
  tt::Prefs::Open(dir.string());
  EXPECT_TRUE(tt::Prefs::HasKey("TimeData"));
  tt::ProcessState::Reset();
  fs::remove_all(dir);
}

TEST(CommandLine, SettingsOfTheWrongTypeOrRangeAreWarnedAndTheirDefaultsStand) {
  fs::path dir = TempDir("settings");
  const std::string run = "--headless --frame-ms 25 --max-seconds 0.1 --data-dir " + dir.string();
  // The shipped settings are all known and valid.
  Result shipped = RunGame(run);
  ASSERT_EQ(shipped.code, 0) << shipped.out;
  EXPECT_EQ(shipped.out.find("settings:"), std::string::npos) << shipped.out;

  std::ofstream(dir / "bad.json") << R"({"physics.gravity": 1e300, "physics.velocityIterations": "12",
                                         "server.timeoutSeconds": -1, "physics.gravty": -9})";
  Result bad = RunGame(run + " --config " + (dir / "bad.json").string());
  ASSERT_EQ(bad.code, 0) << bad.out;
  for (const char* warning : {"\"physics.gravity\" must be a number from -200 to 200, not 1e+300; the default stands",
                              "\"physics.velocityIterations\" must be a whole number from 1 to 100",
                              "\"server.timeoutSeconds\" must be a number from 0.1 to 3600, not -1",
                              "unknown key \"physics.gravty\""})
    EXPECT_NE(bad.out.find(warning), std::string::npos) << warning << "\n" << bad.out;

  // Nesting that would exhaust the stack of the JSON writer: one line, exit 2.
  std::ofstream(dir / "deep.json") << "{\"a\":" << std::string(100000, '[') << std::string(100000, ']') << "}";
  Result deep = RunGame(run + " --config " + (dir / "deep.json").string());
  EXPECT_EQ(deep.code, 2) << deep.out;
  EXPECT_NE(deep.out.find("nested deeper than 32"), std::string::npos) << deep.out;
  fs::remove_all(dir);
}

TEST(CommandLine, TerminateSignalSavesBeforeExit) {
  fs::path dir = TempDir("signal");
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::string d = dir.string();
    // Real clock, no time limit: only the signal ends it.
    execl(TT_GAME_BINARY, TT_GAME_BINARY, "--headless", "--quiet", "--data-dir", d.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // Wait for the store to exist (boot done), then ask the game to stop.
  for (int i = 0; i < 200 && !fs::exists(dir / "prefs.sqlite"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  tt::Prefs::Open(dir.string());
  EXPECT_TRUE(tt::Prefs::HasKey("TimeData"));
  tt::ProcessState::Reset();
  fs::remove_all(dir);
}

TEST(CommandLine, LabPrintsItsTableAndPlotsTheWinRatesAgainstTheCurve) {
  fs::path dir = TempDir("lab");
  Result r = RunGame("--headless --quiet --lab 199-200 --runs 1 --report " + (dir / "lab.json").string() + " --plot " +
                     (dir / "lab.png").string());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find("no difficulty curve"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.rfind("level ", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\n199 "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n200 "), std::string::npos) << r.out;
  const auto j = ReadJson(dir / "lab.json");
  ASSERT_EQ(j["levels"].size(), 2u) << j.dump();
  std::ifstream png(dir / "lab.png", std::ios::binary);
  std::string magic(8, '\0');
  png.read(magic.data(), 8);
  EXPECT_EQ(magic, "\x89PNG\r\n\x1a\n");
  fs::remove_all(dir);
}

TEST(CommandLine, BotSessionsGoOnFromTheSaveAndReportEachLevelAndTheSave) {
  fs::path dir = TempDir("session");
  const std::string common = "--headless --quiet --bot --seed 3 --data-dir " + dir.string() + " --report ";
  Result first = RunGame(common + (dir / "a.json").string() + " --levels 2");
  ASSERT_EQ(first.code, 0) << first.out;
  auto a = ReadJson(dir / "a.json");
  EXPECT_EQ(a["result"], "done");
  ASSERT_EQ(a["levels"].size(), 2u) << a.dump();
  EXPECT_EQ(a["levels"][0]["level"], 1);
  EXPECT_EQ(a["levels"][0]["result"], "win");
  const int next = a["save"]["user"]["Level"];
  EXPECT_EQ(next, a["levels"][1]["result"] == "win" ? 3 : 2);

  // The next launch plays on from the save, through the main screen.
  Result second = RunGame(common + (dir / "b.json").string() + " --levels 1");
  ASSERT_EQ(second.code, 0) << second.out;
  auto b = ReadJson(dir / "b.json");
  ASSERT_EQ(b["levels"].size(), 1u) << b.dump();
  EXPECT_EQ(b["levels"][0]["level"], next);
  EXPECT_EQ(b["save"]["user"]["UserID"], a["save"]["user"]["UserID"]);
  EXPECT_EQ(b["errors_logged"], 0);

  // With --level the bot plays that level only, as before.
  Result one = RunGame(common + (dir / "c.json").string() + " --level 2");
  ASSERT_EQ(one.code, 0) << one.out;
  auto c = ReadJson(dir / "c.json");
  EXPECT_TRUE(c["result"] == "win" || c["result"] == "fail") << c.dump();
  EXPECT_EQ(c["level"], 2);
  EXPECT_EQ(c["levels"].size(), 1u);
  fs::remove_all(dir);
}
