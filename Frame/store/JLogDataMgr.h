#pragma once
// Where the player last stopped and whether the guide was seen. Nothing in the
// game flow writes it; kept for the developer tools and old saves.
#include <cstdint>

#include "Frame/store/DataCtrl.h"

struct JLogData {
  int32_t LastLevel = 0;
  int32_t LastStep = 0;
  int32_t Guide = 0;

  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("LastLevel", s.LastLevel);
    v("LastStep", s.LastStep);
    v("Guide", s.Guide);
  }
};

class JLogDataMgr : public DataCtrl<JLogDataMgr, JLogData> {
 public:
  static constexpr const char* kPath = "logData.json";
  std::string path() const override { return kPath; }

  void SetLastLevel(int32_t _level);
  void SetLastStep(int32_t _step);
  void SetLastGuide();  // the guide was seen
  int32_t GetLastLevel() { return Data().LastLevel; }
  int32_t GetLastStep() { return Data().LastStep; }
  int32_t GetLastGuide() { return Data().Guide; }
};
