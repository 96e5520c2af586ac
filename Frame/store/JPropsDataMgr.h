#pragma once
// Every prop the player has ever received: unlocks prop buttons and one-time guides.
#include <cstdint>
#include <vector>

#include "Frame/store/DataCtrl.h"

struct JPropsData {
  std::vector<int32_t> Props;

  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("Props", s.Props);
  }
};

// Keeps the base's empty key: existing saves live there.
class JPropsDataMgr : public DataCtrl<JPropsDataMgr, JPropsData> {
 public:
  void AddProp(int32_t _id);
  bool HasProp(int32_t _id);
};
