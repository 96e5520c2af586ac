#include "services/server/NetUrl.h"

#include <optional>

#include "engine/core/ProcessState.h"
#include "engine/core/Settings.h"
#include "engine/net/Form.h"

namespace {
tt::ResettableStatic<std::optional<bool>> g_debugModel;

// The keys are strings made before play: the link asks for its base on every
// send, in play too, and a key built per call (or on the first) would allocate.
const std::string kReleaseKeyText{NetUrl::kReleaseKey};
const std::string kDebugKeyText{NetUrl::kDebugKey};
const std::string kDebugModelKey{"server.debugModel"};

std::string Base(const std::string& key) {
  std::string url = tt::Settings::GetString(key);
  if (!url.empty() && url.back() != '/') url += '/';
  return url;
}

// Answers from the game server are a few dozen bytes.
constexpr size_t kMaxAnswerBytes = 64 * 1024;
}  // namespace

std::string NetUrl::UrlRelease() { return Base(kReleaseKeyText); }
std::string NetUrl::UrlDebug() { return Base(kDebugKeyText); }
std::string NetUrl::Url() { return DebugModel() ? UrlDebug() : UrlRelease(); }

bool NetUrl::DebugModel() {
  auto& on = g_debugModel.get();
  return on ? *on : tt::Settings::GetBool(kDebugModelKey, false);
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
