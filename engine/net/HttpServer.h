#pragma once
// A small HTTP server on background threads, for the tools and tests that stand in
// for the game's peers. One handler answers every request; it runs on the server's
// threads, so what it shares must be locked. Every connection closes after its
// answer, so stopping never waits for idle clients.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tt {

struct ServedRequest {
  std::string method;
  std::string path;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // The first header of that name (any case); "" when there is none.
  std::string Header(std::string_view name) const;
  bool HasHeader(std::string_view name) const;
};

struct ServedReply {
  enum class Kind {
    Answer,  // status, content type, headers and body
    Close,   // the connection closes before the answer is complete
  };
  Kind kind = Kind::Answer;
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  // Nothing is sent until ReleaseHeld (then the reply goes out) or Stop (then the
  // connection closes unanswered).
  bool held = false;

  static ServedReply Json(std::string body, int status = 200) { return Make(Kind::Answer, status, "application/json", std::move(body)); }
  static ServedReply Text(std::string body, int status = 200) { return Make(Kind::Answer, status, "text/plain", std::move(body)); }
  static ServedReply Close() { return Make(Kind::Close, 200, "", ""); }
  // Never answers: held, and closed when released.
  static ServedReply Hold() { return Close().Held(); }
  ServedReply Held() const {
    ServedReply r = *this;
    r.held = true;
    return r;
  }

 private:
  static ServedReply Make(Kind kind, int status, std::string type, std::string body) {
    ServedReply r;
    r.kind = kind;
    r.status = status;
    r.contentType = std::move(type);
    r.body = std::move(body);
    return r;
  }
};

// A certificate chain and its private key, both PEM files, for https.
struct TlsFiles {
  std::string certFile;
  std::string keyFile;
};

class HttpServer {
 public:
  using Handler = std::function<ServedReply(const ServedRequest&)>;

  explicit HttpServer(Handler handler);
  ~HttpServer();  // stops
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on host:port (port 0 takes a free one) and serves until Stop. With
  // `tls`, speaks https. False, with the reason in `error`, when it cannot listen.
  bool Start(const std::string& host = "127.0.0.1", int port = 0, std::string* error = nullptr, const TlsFiles* tls = nullptr);
  // Held requests close unanswered, then the server's threads end.
  void Stop();
  // Held requests (those whose handler was called before now) get their replies;
  // the server goes on.
  void ReleaseHeld();
  bool running() const;
  int port() const;  // the port last listened on

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tt
