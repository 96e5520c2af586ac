#pragma once
// Where the game server link posts. Two base URLs (scheme, host, port, trailing
// slash) are deployment settings: the release base (the release server listens on
// port 8030) and the development base (port 7700). The development base is used
// only while DebugModel is on; the remote debug switch turns it on, and the setting
// "server.debugModel" starts a run with it on.
#include <string>

#include "engine/net/Http.h"

class NetUrl {
 public:
  static constexpr const char* kReleaseKey = "server.urlRelease";
  static constexpr const char* kDebugKey = "server.urlDebug";

  static std::string UrlRelease();
  static std::string UrlDebug();
  // The selected base, always ending in "/"; "" when that base is not set.
  static std::string Url();

  static bool DebugModel();
  static void SetDebugModel(bool on);

  // A form post of `json` (the record's compact JSON) to Url() + `cmd`, with the
  // link's time-outs (settings "server.connectTimeoutSeconds", default 10, and
  // "server.timeoutSeconds", default 30) and the extra CA file "server.caFile".
  static tt::HttpRequest Post(const std::string& cmd, const std::string& json);
};
