#pragma once
// Web requests that never block the frame. A request is handed to libcurl's multi
// interface and advanced in the deliver phase of each frame; its completion runs on
// the main thread in the deliver phase of a later frame, never in the frame that
// sent it. Only http and https are spoken, redirects are not followed, TLS peers
// are always verified, and every exchange has a connect and a total time-out and a
// cap on the answer's size.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tt {

struct HttpRequest {
  std::string method = "GET";
  std::string url;  // http:// or https://
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;  // sent when not empty (POST and other methods with a body)
  double connectTimeoutSeconds = 10;
  double timeoutSeconds = 30;  // the whole exchange, connecting included
  size_t maxResponseBytes = 1 << 20;
  // A PEM file of CA certificates trusted besides the system's (a test server's).
  std::string caFile;
};

struct HttpResponse {
  enum class Result {
    Ok,            // an answer with a 2xx status
    HttpError,     // an answer with any other status (redirects included)
    NetworkError,  // no complete answer: refused, reset, closed early, TLS failure
    TimedOut,
    TooLarge,  // the answer passed maxResponseBytes
    Refused,   // never sent: not http(s), or a method or header that is not allowed
  };
  Result result = Result::NetworkError;
  int status = 0;  // 0 without an answer
  std::string body;
  std::string error;  // empty for Ok: what went wrong, for the log
  bool ok() const { return result == Result::Ok; }
};

// 0 names no request; ids are never reused.
using HttpId = uint64_t;

class Http {
 public:
  using Done = std::function<void(const HttpResponse&)>;

  // Starts `request`. `done` runs once, in the deliver phase of a later frame,
  // unless the request is cancelled first.
  static HttpId Send(HttpRequest request, Done done);
  // Drops the request; its `done` never runs. Unknown or finished ids are ignored.
  static void Cancel(HttpId id);
  static bool IsPending(HttpId id);
  static size_t PendingCount();
};

}  // namespace tt
