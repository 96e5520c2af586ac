// The real executable against loopback servers: whatever the game server does, a
// bot's level plays exactly as without one.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/net/ScriptedServer.h"

namespace fs = std::filesystem;

namespace {

// Plays one level in a child process and returns its parsed report. The directory is wiped first,
// so no saved data carries over between runs and an old r.json cannot pass for this run's. A
// report that is missing or malformed parses to a discarded value, not an exception, and the
// callers' is_object() check catches it.
nlohmann::json PlayLevel(const fs::path& dir, const std::string& base) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  nlohmann::json config = {{"server.urlRelease", base}, {"server.timeoutSeconds", 0.5}};
  std::ofstream(dir / "config.json") << config.dump();
  // Level, seed, flags and paths are the same for each call, so only the base URL in the config
  // can make two reports differ.
  const std::string cmd = std::string(TT_GAME_BINARY) + " --headless --quiet --bot --level 3 --seed 7 --data-dir " + (dir / "data").string() +
                          " --config " + (dir / "config.json").string() + " --report " + (dir / "r.json").string() + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::array<char, 4096> buf;
  // The output is read and dropped: a child that filled the pipe would block on its next write,
  // and pclose would then wait for it without end.
  while (std::fread(buf.data(), 1, buf.size(), p)) {
  }
  const int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  std::ifstream in(dir / "r.json");
  return nlohmann::json::parse(in, nullptr, false);
}

}  // namespace

TEST(ServerLinkRun, PlayIsTheSameWhateverTheServerDoes) {
  const fs::path dir = fs::temp_directory_path() / ("tt-link-run-" + std::to_string(getpid()));
  const nlohmann::json alone = PlayLevel(dir, "");
  ASSERT_TRUE(alone.is_object());
  ASSERT_GT(alone["game_seconds"].get<double>(), 5.0);  // long enough for posts to go out

  using tt::ServedReply;
  const struct {
    const char* name;
    std::optional<ServedReply> reply;  // none: nothing listens
  } cases[] = {
      {"acknowledges", ServedReply::Json(R"({"code":"0","error":"","state":1})")},
      {"refuses", ServedReply::Json(R"({"code":"1","error":"no","state":0})")},
      {"answers garbage", ServedReply::Text("\x01\x02 not json")},
      {"fails", ServedReply::Text("down", 500)},
      {"hangs up", ServedReply::Close()},
      {"never answers", ServedReply::Hold()},
      {"is not there", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tt::ScriptedServer server;
    // The reply has to be in place before the child starts. Without one the server is stopped, yet
    // its URL is still passed on, so the game calls an address where nobody listens.
    if (c.reply) server.SetFallback(*c.reply);
    else server.Stop();
    const nlohmann::json run = PlayLevel(dir, server.Url("/"));
    ASSERT_TRUE(run.is_object());
    for (const char* key : {"result", "score", "stars", "steps_left", "merges", "best_combo", "frames", "physics_steps"})
      EXPECT_EQ(run[key], alone[key]) << key;
    // Equal results prove little if the game never called the server, so each listening case must
    // also have seen a request.
    if (c.reply) {
      EXPECT_GE(server.RequestCount(), 1u);
    }
    server.ReleaseHeld();
  }
  fs::remove_all(dir);
}
