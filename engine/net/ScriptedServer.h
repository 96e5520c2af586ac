#pragma once
// A loopback peer for tests: it answers requests from a script, one reply per
// request in order (the fallback once the script runs out), and records every
// request it receives. It starts on 127.0.0.1 on a free port and stops with the
// object.
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/HttpServer.h"

namespace tt {

class ScriptedServer {
 public:
  explicit ScriptedServer(const TlsFiles* tls = nullptr);

  void Script(std::vector<ServedReply> replies);  // appended to what is left
  void SetFallback(ServedReply reply);

  // "http://127.0.0.1:PORT" (https with TLS) followed by `path`.
  std::string Url(std::string_view path = "/") const;
  int port() const { return server_.port(); }
  bool running() const { return server_.running(); }

  std::vector<ServedRequest> Requests() const;
  size_t RequestCount() const;

  void Stop() { server_.Stop(); }
  // Listens again on the same port.
  bool Restart();
  void ReleaseHeld() { server_.ReleaseHeld(); }

 private:
  ServedReply Answer(const ServedRequest& request);

  mutable std::mutex mutex_;
  std::deque<ServedReply> script_;
  ServedReply fallback_ = ServedReply::Text("");
  std::vector<ServedRequest> requests_;
  std::optional<TlsFiles> tls_;
  HttpServer server_;
};

}  // namespace tt
