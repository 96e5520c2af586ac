#pragma once
// The remote debug switch: a small text resource fetched once per launch. Only a
// text that names the running version ("version=" + "game.version") and carries
// the access code ("devtools.accessCode") is honoured: "Net=Debug" posts to the
// development server, "GM=True" enables the gesture that opens the developer panel,
// and logging stays on only with "Log=True". An unreachable resource switches
// logging off. With no "devtools.switchUrl" (the desktop default) nothing is
// fetched and logging stays as it is.
#include <string>
#include <string_view>

#include "engine/net/Http.h"

namespace game {

struct DebugSwitch {
  bool honoured = false;  // the version and the access code are both there
  bool netDebug = false;
  bool gm = false;
  bool log = false;
};

class RemoteDebugSwitch {
 public:
  static constexpr const char* kUrlKey = "devtools.switchUrl";
  static constexpr const char* kAccessCodeKey = "devtools.accessCode";
  static constexpr const char* kVersionMarker = "version=";
  static constexpr const char* kNetDebug = "Net=Debug";
  static constexpr const char* kLogTrue = "Log=True";
  static constexpr const char* kGmTrue = "GM=True";
  static constexpr double kTimeoutSeconds = 20;
  static constexpr size_t kMaxBytes = 64 * 1024;

  // The flags of `text` for the running `version`. The version must end where the
  // marker's version ends ("version=1.2" does not name 1.2.3, nor "version=1.2.3"
  // 1.2); an empty version or access code is never honoured.
  static DebugSwitch Read(std::string_view text, std::string_view version, std::string_view accessCode);

  // Fetches the resource and applies it when it arrives (a later frame).
  static void Start();
  static void Apply(const DebugSwitch& flags);
  // Whether a fetch is on its way (tests).
  static bool Pending();
};

}  // namespace game
