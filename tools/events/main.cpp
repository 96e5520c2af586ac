// tumbletown-events: a development event server for the game's server link.
//
//   tumbletown-events --db FILE [--port P] [--host H] [--quiet]
//   tumbletown-events --db FILE --list
//
// Serves on H:P (default 127.0.0.1:8030; port 0 takes a free one), stores every
// post it accepts in FILE (SQLite) and prints one line per event. Ctrl+C or
// SIGTERM stops it. --list prints what FILE holds and exits.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <string>

#include "engine/net/HttpServer.h"
#include "tools/events/EventServer.h"
#include "tools/events/EventStore.h"

namespace {

constexpr const char* kUsage = "usage: tumbletown-events --db FILE [--port P] [--host H] [--quiet] | --db FILE --list\n";

struct Args {
  std::string db;
  std::string host = "127.0.0.1";
  int port = 8030;
  bool quiet = false;
  bool list = false;
};

// 0 to go on, else the exit code.
int Parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    // A flag that needs a value but comes last matches none of the value branches and ends in the
    // error branch.
    const bool hasValue = i + 1 < argc;
    if (flag == "--help" || flag == "-h") {
      std::fputs(kUsage, stdout);
      // Negative means stop with success. 0 already means go on, so main turns this into exit code
      // 0.
      return -1;
    }
    if (flag == "--quiet") {
      a.quiet = true;
    } else if (flag == "--list") {
      a.list = true;
    } else if (flag == "--db" && hasValue) {
      a.db = argv[++i];
    } else if (flag == "--host" && hasValue) {
      a.host = argv[++i];
    } else if (flag == "--port" && hasValue) {
      char* end = nullptr;
      const long p = std::strtol(argv[++i], &end, 10);
      // *end is non-zero when something follows the digits, so "80x" is refused, as is 99999 for
      // its range.
      if (*end || p < 0 || p > 65535) {
        std::fprintf(stderr, "tumbletown-events: --port: not a port: %s\n", argv[i]);
        return 2;
      }
      a.port = static_cast<int>(p);
    } else {
      std::fprintf(stderr, "tumbletown-events: unknown or incomplete flag %s\n%s", flag.c_str(), kUsage);
      return 2;
    }
  }
  // Checked after the loop, so flags may come in any order and --help works without --db.
  if (a.db.empty()) {
    std::fprintf(stderr, "tumbletown-events: --db FILE is required\n%s", kUsage);
    return 2;
  }
  return 0;
}

int List(tt::events::EventStore& store) {
  std::string error;
  const auto events = store.All(&error);
  // An empty result could also be an empty store, so the error text decides whether the read
  // failed.
  if (!error.empty()) {
    std::fprintf(stderr, "tumbletown-events: %s\n", error.c_str());
    return 1;
  }
  // The map sorts by command, so the summary does not depend on arrival order.
  std::map<std::string, int> perCommand;
  for (const auto& e : events) {
    const std::time_t t = static_cast<std::time_t>(e.receivedAt);
    std::tm tm{};
    localtime_r(&t, &tm);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
    std::printf("%lld  %s  %s  %s\n", static_cast<long long>(e.id), when, e.cmd.c_str(), e.data.c_str());
    ++perCommand[e.cmd];
  }
  std::printf("%zu events", events.size());
  // A colon goes before the first command and a comma before later ones, as in "3 events:
  // Req_Login 2, Req_heart 1". With no events the line is just "0 events".
  const char* separator = ":";
  for (const auto& [cmd, n] : perCommand) {
    std::printf("%s %s %d", separator, cmd.c_str(), n);
    separator = ",";
  }
  std::printf("\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  if (int code = Parse(argc, argv, args)) return code < 0 ? 0 : code;

  tt::events::EventStore store;
  std::string error;
  if (!store.Open(args.db, &error)) {
    std::fprintf(stderr, "tumbletown-events: cannot open %s: %s\n", args.db.c_str(), error.c_str());
    return 1;
  }
  // Listing returns before the signals are blocked, so Ctrl+C still ends a long listing in the
  // usual way.
  if (args.list) return List(store);

  // The server's threads inherit this mask, so the signals wait for sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // Guards stdout: print is called from this thread and, through EventServer, from the server's
  // threads.
  std::mutex out;
  auto print = [&](const std::string& line) {
    std::lock_guard lock(out);
    std::printf("%s\n", line.c_str());
    // stdout is fully buffered when it is a pipe. Without the flush a program reading the lines
    // would wait for them long after they were printed.
    std::fflush(stdout);
  };
  // With --quiet the server gets an empty function, which Answer tests before calling. The start
  // and stop lines below call print directly and still appear.
  tt::events::EventServer events(store, args.quiet ? std::function<void(const std::string&)>() : print);
  // The handler refers to events, and events to store, so both are declared before the server and
  // outlive it.
  tt::HttpServer server([&](const tt::ServedRequest& r) { return events.Answer(r); });
  if (!server.Start(args.host, args.port, &error)) {
    std::fprintf(stderr, "tumbletown-events: %s\n", error.c_str());
    return 1;
  }
  // The port comes from the server and not from args, because port 0 asks for a free one.
  print("tumbletown-events: listening on http://" + args.host + ":" + std::to_string(server.port()) + "/, storing in " + args.db);
  if (args.host != "127.0.0.1" && args.host != "localhost" && args.host != "::1")
    print("tumbletown-events: note: " + args.host + " may be reachable from other machines");

  int received = 0;
  sigwait(&stopSignals, &received);
  server.Stop();
  print("tumbletown-events: stopped");
  return 0;
}
