#include "services/publisher/TavroSDKPlug.h"

#include "engine/core/ProcessState.h"
#include "services/publisher/SDKCallbackQueue.h"

namespace TavroSDK {

namespace {
struct PlugHost : tt::Singleton<PlugHost> {
  TavroSDKPlug::Factory factory = &TavroSDKPlug::CreatePlatformPlug;
  std::unique_ptr<ITavroSDKPlug> plug;
};
}  // namespace

ITavroSDKPlug* TavroSDKPlug::Handle() {
  // The queue is made first, so it outlives the plug that holds it.
  ITavroCallbackSink& sink = SDKCallbackQueue::Instance();
  PlugHost& host = PlugHost::Instance();
  if (!host.plug && host.factory) host.plug = host.factory(sink);
  return host.plug.get();
}

void TavroSDKPlug::SetFactory(Factory factory) {
  PlugHost& host = PlugHost::Instance();
  host.plug.reset();
  host.factory = std::move(factory);
}

}  // namespace TavroSDK
