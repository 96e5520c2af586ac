#include "services/server/NetUrl.h"

#include <optional>

#include "engine/core/ProcessState.h"
#include "engine/core/Settings.h"
#include "engine/net/Form.h"

namespace {
tt::ResettableStatic<std::optional<bool>> g_debugModel;

// The keys are strings made once: the link asks for its base on every send, in
// play too, and a key built per call would allocate.
std::string Base(const std::string& key) {
  std::string url = tt::Settings::GetString(key);
  if (!url.empty() && url.back() != '/') url += '/';
  return url;
}

// Answers from the game server are a few dozen bytes.
constexpr size_t kMaxAnswerBytes = 64 * 1024;
}  // namespace

std::string NetUrl::UrlRelease() {
  static const std::string key{kReleaseKey};
  return Base(key);
}
std::string NetUrl::UrlDebug() {
  static const std::string key{kDebugKey};
  return Base(key);
}
std::string NetUrl::Url() { return DebugModel() ? UrlDebug() : UrlRelease(); }

bool NetUrl::DebugModel() {
  auto& on = g_debugModel.get();
  static const std::string key{"server.debugModel"};
  return on ? *on : tt::Settings::GetBool(key, false);
}

void NetUrl::SetDebugModel(bool on) { g_debugModel = on; }

tt::HttpRequest NetUrl::Post(const std::string& cmd, const std::string& json) {
  tt::HttpRequest r;
  r.method = "POST";
  r.url = Url() + cmd;
  r.headers = {{"Content-Type", tt::kFormContentType}};
  r.body = tt::FormEscape(json);
  r.connectTimeoutSeconds = tt::Settings::GetDouble("server.connectTimeoutSeconds", 10);
  r.timeoutSeconds = tt::Settings::GetDouble("server.timeoutSeconds", 30);
  r.maxResponseBytes = kMaxAnswerBytes;
  r.caFile = tt::Settings::GetString("server.caFile");
  return r;
}
