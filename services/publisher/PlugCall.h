#pragma once
// How the platform classes reach the plug-in: through its handle, skipping the call
// (and answering `fallback`) when there is none. Internal to the bridge.
#include <utility>

#include "services/publisher/TavroSDKPlug.h"

namespace TavroSDK::detail {

template <class F>
void Plug(F&& call) {
  if (ITavroSDKPlug* p = TavroSDKPlug::Handle()) std::forward<F>(call)(*p);
}

template <class R, class F>
R PlugOr(R fallback, F&& call) {
  if (ITavroSDKPlug* p = TavroSDKPlug::Handle()) return std::forward<F>(call)(*p);
  return fallback;
}

}  // namespace TavroSDK::detail
