#pragma once
// Names and constants the publisher's plug-in and the game agree on.
#include <cstdint>

namespace TavroSDK {

struct SdkDefine {
  static constexpr const char* AdsClassName = "com.tavrosdk.plug.marlet.TavroSDKPlug";
  // Seconds between play-time reports.
  static constexpr int32_t ReportIntervalTimes = 30;
};

}  // namespace TavroSDK
