/*
 * Start sends one asynchronous request, and its callback hands the body to Read, which turns it
 * into flags, and then to Apply, which acts on them. A refused address and a failed fetch both end
 * in Unreachable, while a text that is not honoured changes nothing. The settings for version and
 * access code are read when the response arrives, not when the request is sent.
 */
#include "game/flow/RemoteDebugSwitch.h"

#include <cctype>

#include "Frame/app/CommonRoot.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Settings.h"
#include "game/views/ADSMgr.h"
#include "game/views/GMCommand.h"
#include "services/server/NetUrl.h"

namespace game {

namespace {

// Id of the fetch under way, set back to 0 as soon as its response is handled.
tt::ResettableStatic<tt::HttpId> g_request{0};

bool IsVersionChar(char c) {
  // The cast is needed because std::isalnum is undefined for negative char values.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_' || c == '+';
}

bool NamesVersion(std::string_view text, std::string_view version) {
  if (version.empty()) return false;
  const std::string marker = std::string(RemoteDebugSwitch::kVersionMarker) + std::string(version);
  // A rejected match does not end the search. For version 1.2 and the two lines "version=1.2.3"
  // and "version=1.2", the first match is followed by a dot and skipped; the second ends the text
  // and counts.
  for (size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + 1)) {
    const size_t end = at + marker.size();
    if (end == text.size() || !IsVersionChar(text[end])) return true;
  }
  return false;
}

bool StartsWith(const std::string& s, std::string_view head) {
  if (s.size() < head.size()) return false;
  for (size_t i = 0; i < head.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != head[i]) return false;
  return true;
}

// Release builds take the switch from an https peer only; a development build may
// read it from a local http server.
bool AllowedUrl(const std::string& url) {
#ifdef NDEBUG
  return StartsWith(url, "https://");
#else
  return StartsWith(url, "https://") || StartsWith(url, "http://");
#endif
}

void Unreachable(const std::string& error, const std::string& url) {
  // Logged before logging is switched off, or the reason would be lost.
  Log::DebugError(error + "：" + url);
  tt::Logger::SetEnabled(false);
}

}  // namespace

DebugSwitch RemoteDebugSwitch::Read(std::string_view text, std::string_view version, std::string_view accessCode) {
  DebugSwitch s;
  if (accessCode.empty() || !NamesVersion(text, version) || text.find(accessCode) == std::string_view::npos) return s;
  s.honoured = true;
  s.netDebug = text.find(kNetDebug) != std::string_view::npos;
  s.gm = text.find(kGmTrue) != std::string_view::npos;
  s.log = text.find(kLogTrue) != std::string_view::npos;
  return s;
}

void RemoteDebugSwitch::Start() {
  const std::string url = tt::Settings::GetString(kUrlKey);
  if (url.empty()) return;
  if (!AllowedUrl(url)) {
    Unreachable("the debug switch is read over https only", url);
    return;
  }
  tt::HttpRequest r;
  r.url = url;
  r.connectTimeoutSeconds = kTimeoutSeconds;
  r.timeoutSeconds = kTimeoutSeconds;
  r.maxResponseBytes = kMaxBytes;
  r.caFile = tt::Settings::GetString("server.caFile");
  // The callback outlives this function and `r` is moved from, so it keeps its own copy of the
  // address.
  g_request = tt::Http::Send(std::move(r), [url](const tt::HttpResponse& response) {
    g_request = 0;
    if (!response.ok()) {
      Unreachable(response.error, url);
      return;
    }
    Apply(Read(response.body, tt::Settings::GetString("game.version"), tt::Settings::GetString(kAccessCodeKey)));
  });
}

void RemoteDebugSwitch::Apply(const DebugSwitch& flags) {
  if (!flags.honoured) return;
  if (flags.netDebug) NetUrl::SetDebugModel(true);
  if (flags.gm) {
    if (tt::GameObject* root = CommonRoot::MainObj.get()) root->GetOrAddComponent<GMCommand>();
  }
  tt::Logger::SetEnabled(flags.log);
  // The SDK's log can also be kept on by the local setting, without the remote flag.
  ADSMgr::Instance().SetSdkDebugLog(flags.log || tt::Settings::GetBool(ADSMgr::kDebugKey, false));
}

bool RemoteDebugSwitch::Pending() { return tt::Http::IsPending(g_request.get()); }

}  // namespace game
