#pragma once
// The root of the publisher bridge: the scene object "TavroSDKManager" that the
// plug-in answers to, with the managers (ads, purchases, user, reports) on it.
#include <string>

#include "engine/core/ProcessState.h"
#include "engine/scene/Scene.h"

namespace TavroSDK {

class TavroSDKManager : public tt::Singleton<TavroSDKManager> {
 public:
  static constexpr const char* adsObjName = "TavroSDKManager";

  // The root object, found by name or made (and kept across scene loads).
  tt::GameObject* Root();

  // Puts the managers on the root object, each only once; the process keeps one
  // ReportManager, so one attached elsewhere (boot's) is reused.
  static void InitSDK();
  void InitTavroSDK();

  // Hands one plug-in answer to its receiver. Only the receivers of the fixed
  // table are reached; an unknown name, or data that is not a JSON object, is
  // dropped with an error line.
  static void Receive(const std::string& method, const std::string& data);

 private:
  tt::Ref<tt::GameObject> m_Instance;
};

}  // namespace TavroSDK
