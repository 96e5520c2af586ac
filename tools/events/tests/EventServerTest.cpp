// The event server against the game's own sender, and the tool as a developer runs it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Json.h"
#include "engine/core/Settings.h"
#include "engine/net/Form.h"
#include "engine/net/Http.h"
#include "engine/scene/Scene.h"
#include "services/server/LogDataTool.h"
#include "services/server/NetSend.h"
#include "services/server/NetUrl.h"
#include "services/server/tests/LinkFixture.h"
#include "tools/events/EventServer.h"

namespace fs = std::filesystem;
using tt::events::EventServer;
using tt::events::EventStore;

namespace {

// The process id keeps test runs going on at the same time apart, and remove_all clears what an
// earlier process with the same id may have left.
fs::path FreshDir(const std::string& name) {
  fs::path d = fs::temp_directory_path() / ("tt-events-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Puts an EventServer behind a real HttpServer on the loopback address, with a new database for
// each test, so requests take the full path from HTTP to SQLite.
class EventServerTest : public linktest::LinkFixture {
 protected:
  // The order matters: the store is open before a request can reach it, and the port is read only
  // after Start has succeeded.
  void SetUp() override {
    LinkFixture::SetUp();
    dir_ = FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(store_.Open((dir_ / "events.sqlite").string()));
    events_ = std::make_unique<EventServer>(store_, [this](const std::string& line) {
      std::lock_guard lock(printedMutex_);
      printed_.push_back(line);
    });
    server_ = std::make_unique<tt::HttpServer>([this](const tt::ServedRequest& r) { return events_->Answer(r); });
    ASSERT_TRUE(server_->Start());
    base_ = "http://127.0.0.1:" + std::to_string(server_->port()) + "/";
  }
  void TearDown() override {
    // The server goes before the directory, since its handler writes to the database in there.
    server_.reset();
    fs::remove_all(dir_);
    LinkFixture::TearDown();
  }

  fs::path dir_;
  EventStore store_;
  std::mutex printedMutex_;
  std::vector<std::string> printed_;  // written on the server's threads
  std::unique_ptr<EventServer> events_;
  std::unique_ptr<tt::HttpServer> server_;
  std::string base_;
};

TEST_F(EventServerTest, StoresAndAcknowledgesEverythingTheGameSends) {
  // Points the game's sender at the test server. The base ends in a slash because the command is
  // appended to it.
  tt::Settings::Set(NetUrl::kReleaseKey, base_);
  tt::GameObject* root = tt::GameObject::Create("MainScript");
  NetSend* send = root->AddComponent<NetSend>();
  root->AddComponent<HeartBeat>();
  for (const auto& c : linktest::EveryKind()) LogDataTool::LogEvent(c.kind, c.args);
  ASSERT_TRUE(RunUntil([&] { return LogDataTool::GetPosDatas().Datas.empty() && send->StarPost(); }, 10, 100));
  EXPECT_EQ(log.Count(tt::LogLevel::Error), 0);

  const auto stored = store_.All();
  // Heartbeats come at times of their own between the events, so they are counted apart. The rest
  // must match what was logged, in the same order.
  std::vector<std::pair<std::string, std::string>> got, want;
  int heartbeats = 0;
  for (const auto& e : stored) {
    if (e.cmd == "Req_heart") {
      ++heartbeats;
      EXPECT_EQ(e.data, R"({"userid":"17000000000001234","ver":"0.1"})");
    } else {
      got.emplace_back(e.cmd, e.data);
    }
  }
  for (const auto& c : linktest::EveryKind()) want.emplace_back(CTSEnumName(c.kind), c.json);
  EXPECT_EQ(got, want);
  EXPECT_GE(heartbeats, 1);  // every 30 s while the queue drained (50 s or more)
  // The server is still running and may add a line, so the list is read under its lock. Heartbeats
  // are printed too, which is why the count is compared with all stored rows.
  std::lock_guard lock(printedMutex_);
  ASSERT_EQ(printed_.size(), stored.size());
  // The clock text before the command varies, so only the part from the command on is searched
  // for. The two spaces are the separator Answer writes.
  EXPECT_NE(printed_[0].find("Req_Login  {\"userid\""), std::string::npos) << printed_[0];
}

TEST_F(EventServerTest, RefusesWhatTheGameNeverSends) {
  // Each case passes the checks that Answer makes before the one it is meant to fail, so the
  // status shows which check refused it. For example, "[1,2]" is valid JSON but not an object, and
  // gets 400.
  const struct {
    const char* name;
    const char* method;
    const char* path;
    const char* contentType;
    std::string body;
    int status;
  } cases[] = {
      {"not a post", "GET", "Req_Login", tt::kFormContentType, "", 405},
      {"unknown command", "POST", "Req_Nope", tt::kFormContentType, tt::FormEscape("{}"), 404},
      {"not a form", "POST", "Req_Login", "application/json", "{}", 415},
      {"not a record", "POST", "Req_Login", tt::kFormContentType, tt::FormEscape("[1,2]"), 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tt::HttpRequest r;
    r.method = c.method;
    r.url = base_ + c.path;
    r.headers = {{"Content-Type", c.contentType}};
    r.body = c.body;
    // Stays empty until the callback runs, which is what the wait below looks for.
    std::optional<tt::HttpResponse> got;
    tt::Http::Send(r, [&](const tt::HttpResponse& a) { got = a; });
    ASSERT_TRUE(RunUntil([&] { return got.has_value(); }));
    EXPECT_EQ(got->status, c.status);
    const tt::Json answer = tt::Json::parse(got->body, nullptr, false);
    // The default of -1 makes a reply without a state fail here instead of passing as 0.
    EXPECT_EQ(answer.value("state", -1), 0) << got->body;
    EXPECT_NE(answer.value("error", ""), "");
  }
  EXPECT_TRUE(store_.All().empty());
}

// The tool as a developer runs it: it serves, stores across runs, and lists.
class EventToolTest : public tt::test::EngineTest {
 protected:
  // A started tool: its process id and the read end of its standard output. Stop has to be called
  // once for each, to collect the process and close the pipe.
  struct Running {
    pid_t pid;
    FILE* out;
  };
  // Uses fork and execv because the test needs the process id to send the signal; popen would not
  // give it.
  static Running Spawn(const std::vector<std::string>& args) {
    int pipeFd[2];
    EXPECT_EQ(pipe(pipeFd), 0);
    pid_t pid = fork();
    if (pid == 0) {
      dup2(pipeFd[1], STDOUT_FILENO);
      close(pipeFd[0]);
      std::vector<char*> argv{const_cast<char*>(TT_EVENTS_BINARY)};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      // execv finds the end of the arguments by this null pointer.
      argv.push_back(nullptr);
      execv(TT_EVENTS_BINARY, argv.data());
      // Reached only when execv fails. _exit ends the child at once, without running the exit
      // handlers or flushing the buffers it copied from the test process.
      _exit(127);
    }
    // The parent has to close its copy of the write end, or reading would never reach end of file
    // after the tool exits.
    close(pipeFd[1]);
    return {pid, fdopen(pipeFd[0], "r")};
  }
  static std::string Line(FILE* f) {
    char buf[4096];
    return std::fgets(buf, sizeof buf, f) ? std::string(buf) : std::string();
  }
  // Gives the exit code, or -1 when a signal killed the process. A result of 0 therefore shows
  // that the tool caught SIGTERM and returned from main.
  static int Stop(Running& r) {
    kill(r.pid, SIGTERM);
    int status = 0;
    waitpid(r.pid, &status, 0);
    std::fclose(r.out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Runs the tool to its end through a shell, so spaces in args separate the arguments. Standard
  // error is joined to the output.
  static std::string Output(const std::string& args, int* code) {
    FILE* p = popen((std::string(TT_EVENTS_BINARY) + " " + args + " 2>&1").c_str(), "r");
    std::string out;
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = pclose(p);
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
  }
  bool Post(int port, const std::string& cmd, const std::string& json) {
    tt::HttpRequest r;
    r.method = "POST";
    r.url = "http://127.0.0.1:" + std::to_string(port) + "/" + cmd;
    r.headers = {{"Content-Type", tt::kFormContentType}};
    r.body = tt::FormEscape(json);
    std::optional<tt::HttpResponse> got;
    tt::Http::Send(r, [&](const tt::HttpResponse& a) { got = a; });
    return RunUntil([&] { return got.has_value(); }) && got->ok() && got->body == R"({"code":"0","error":"","state":1})";
  }
};

TEST_F(EventToolTest, ServesStoresAcrossRunsAndLists) {
  const fs::path dir = FreshDir("tool");
  const std::string db = (dir / "events.sqlite").string();
  // Two runs of the tool share one database, which shows that reopening it keeps the earlier row.
  for (const char* json : {R"({"userid":"a","gold":1,"time":2,"ver":"0.1"})", R"({"userid":"b","gold":3,"time":4,"ver":"0.1"})"}) {
    Running tool = Spawn({"--port", "0", "--db", db});
    // The tool prints this line only after its server has started, so reading it also waits until
    // posts can be taken.
    const std::string first = Line(tool.out);
    const auto at = first.find("127.0.0.1:");
    ASSERT_NE(at, std::string::npos) << first;
    const int port = std::stoi(first.substr(at + 10));
    EXPECT_TRUE(Post(port, "Req_Login", json));
    EXPECT_NE(Line(tool.out).find(std::string("Req_Login  ") + json), std::string::npos);
    EXPECT_EQ(Stop(tool), 0);
  }
  int code = -1;
  const std::string listed = Output("--db " + db + " --list", &code);
  EXPECT_EQ(code, 0);
  EXPECT_NE(listed.find(R"(Req_Login  {"userid":"a")"), std::string::npos) << listed;
  EXPECT_NE(listed.find(R"(Req_Login  {"userid":"b")"), std::string::npos) << listed;
  EXPECT_NE(listed.find("2 events: Req_Login 2"), std::string::npos) << listed;

  // In turn: no --db, --db without its value, a port above 65535 and an unknown flag. Parse
  // refuses them all, so no database named x is created.
  for (const char* bad : {"", "--db", "--db x --port 99999", "--db x --bogus"}) {
    Output(bad, &code);
    EXPECT_EQ(code, 2) << bad;
  }
  fs::remove_all(dir);
}

}  // namespace
