/*
 * Two sides share this state: the server's threads enter through Answer, while the owner feeds the
 * script and reads the record, so one mutex guards script, fallback and record.
 */
#include "engine/net/ScriptedServer.h"

namespace tt {

ScriptedServer::ScriptedServer(const TlsFiles* tls)
    : server_([this](const ServedRequest& r) { return Answer(r); }) {
  // Copied before Start, because Restart needs the same files again.
  if (tls) tls_ = *tls;
  server_.Start("127.0.0.1", 0, nullptr, tls ? &*tls_ : nullptr);
}

ServedReply ScriptedServer::Answer(const ServedRequest& request) {
  std::lock_guard lock(mutex_);
  // Recorded before a reply is chosen, so a request that is then held or closed still counts.
  requests_.push_back(request);
  if (script_.empty()) return fallback_;
  ServedReply next = std::move(script_.front());
  script_.pop_front();
  return next;
}

void ScriptedServer::Script(std::vector<ServedReply> replies) {
  std::lock_guard lock(mutex_);
  for (auto& r : replies) script_.push_back(std::move(r));
}

void ScriptedServer::SetFallback(ServedReply reply) {
  std::lock_guard lock(mutex_);
  fallback_ = std::move(reply);
}

std::string ScriptedServer::Url(std::string_view path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(server_.port()) + std::string(path);
}

std::vector<ServedRequest> ScriptedServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

size_t ScriptedServer::RequestCount() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

bool ScriptedServer::Restart() {
  // Passed back explicitly, since port 0 would take a free port and break URLs already handed out.
  const int port = server_.port();
  server_.Stop();
  return server_.Start("127.0.0.1", port, nullptr, tls_ ? &*tls_ : nullptr);
}

}  // namespace tt
