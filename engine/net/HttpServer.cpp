/*
 * Serves HTTP or HTTPS through httplib and hands each request to one handler, which may ask for
 * its reply to be held. Start binds, then runs the accept loop on a thread of its own; Serve runs
 * on httplib's worker threads and parks held replies on a condition variable. ReleaseHeld lets
 * them go, and Stop turns them into closed connections. The handler has to cope with calls from
 * several threads at once.
 */
#include "engine/net/HttpServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace tt {

namespace {
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

// Gives the first match, or an empty string; HasHeader tells a missing header from an empty one.
std::string ServedRequest::Header(std::string_view name) const {
  for (const auto& [n, v] : headers)
    if (SameName(n, name)) return v;
  return {};
}

bool ServedRequest::HasHeader(std::string_view name) const {
  return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return SameName(h.first, name); });
}

struct HttpServer::Impl {
  Handler handler;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  int port = 0;

  // Guards releases and stopping, the two values that end the wait of a held reply.
  std::mutex mutex;
  std::condition_variable wake;
  // A count and not a flag, so one call frees the replies held now without a reset, and later ones
  // still wait. If a request sees 4 and a release comes during its handler, the count is 5 and its
  // wait ends at once.
  uint64_t releases = 0;
  bool stopping = false;

  void Serve(const httplib::Request& req, httplib::Response& res) {
    ServedRequest in{req.method, req.path, req.body, {}};
    for (const auto& h : req.headers) in.headers.emplace_back(h.first, h.second);
    // A release from the moment the handler is called on counts for this request.
    uint64_t seen;
    {
      std::lock_guard lock(mutex);
      seen = releases;
    }
    ServedReply out;
    try {
      out = handler(in);
    } catch (...) {
      out = ServedReply::Text("the handler failed", 500);
    }
    if (out.held) {
      std::unique_lock lock(mutex);
      wake.wait(lock, [&] { return stopping || releases != seen; });
      if (stopping) out.kind = ServedReply::Kind::Close;
    }
    if (out.kind == ServedReply::Kind::Close) {
      // Headers promise one byte that never comes; the connection then closes.
      res.status = 200;
      res.set_content_provider(1, "text/plain", [](size_t, size_t, httplib::DataSink&) { return false; });
      return;
    }
    res.status = out.status;
    for (const auto& [name, value] : out.headers) res.set_header(name, value);
    res.set_content(out.body, out.contentType);
  }
};

HttpServer::HttpServer(Handler handler) : impl_(std::make_unique<Impl>()) { impl_->handler = std::move(handler); }

HttpServer::~HttpServer() { Stop(); }

// A running server is stopped first, even if the new start then fails. With port 0 the system
// picks a free one, which port() reports. Binding is done before the thread starts, so a failure
// comes back to the caller.
bool HttpServer::Start(const std::string& host, int port, std::string* error, const TlsFiles* tls) {
  Stop();
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  std::unique_ptr<httplib::Server> s;
  if (tls)
    s = std::make_unique<httplib::SSLServer>(tls->certFile.c_str(), tls->keyFile.c_str());
  else
    s = std::make_unique<httplib::Server>();
  if (!s->is_valid()) return fail("cannot use the certificate " + (tls ? tls->certFile : std::string()) + " and its key");
  // Reuse of the address only: two servers sharing a port would split the traffic.
  s->set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // One request for each connection, and a body of at most 4 << 20 = 4194304 bytes.
  s->set_keep_alive_max_count(1);
  s->set_payload_max_length(4 << 20);
  s->set_read_timeout(5);
  s->set_write_timeout(5);
  Impl* impl = impl_.get();
  auto serve = [impl](const httplib::Request& req, httplib::Response& res) { impl->Serve(req, res); };
  s->Get(".*", serve).Post(".*", serve).Put(".*", serve).Patch(".*", serve).Delete(".*", serve).Options(".*", serve);

  const int bound = port == 0 ? s->bind_to_any_port(host) : (s->bind_to_port(host, port) ? port : -1);
  if (bound <= 0) return fail("cannot listen on " + host + ":" + std::to_string(port));
  {
    std::lock_guard lock(impl->mutex);
    impl->stopping = false;
  }
  impl->port = bound;
  impl->server = std::move(s);
  httplib::Server* raw = impl->server.get();
  impl->thread = std::thread([raw] { raw->listen_after_bind(); });
  // A stop before the accept loop runs would be missed; wait for it.
  for (int i = 0; i < 2000 && !raw->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

// The order matters: held replies are woken first, as their worker threads would otherwise keep
// the join waiting, and the server is destroyed only after the accept thread, which uses it
// through a raw pointer, has ended. Without a server nothing happens, so the destructor may call
// this again.
void HttpServer::Stop() {
  if (!impl_->server) return;
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->wake.notify_all();
  impl_->server->stop();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->server.reset();
}

void HttpServer::ReleaseHeld() {
  {
    std::lock_guard lock(impl_->mutex);
    ++impl_->releases;
  }
  impl_->wake.notify_all();
}

bool HttpServer::running() const { return impl_->server && impl_->server->is_running(); }

int HttpServer::port() const { return impl_->port; }

}  // namespace tt
