#pragma once
// When the player last paused or quit, for offline heart regeneration.
#include <cstdint>

#include "Frame/store/DataCtrl.h"

struct JTimeData {
  int64_t Timestamp = 0;  // whole seconds since 1970-01-01 UTC

  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("Timestamp", s.Timestamp);
  }
};

class JTimeDataMgr : public DataCtrl<JTimeDataMgr, JTimeData> {
 public:
  static constexpr const char* kPath = "TimeData";
  std::string path() const override { return kPath; }

  // Stamps the current time and writes the store at once.
  void SetTimestamp();
  int64_t GetTimestamp() { return Data().Timestamp; }
};
