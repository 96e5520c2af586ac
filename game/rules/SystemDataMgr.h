#pragma once
// System switches (row 1 of "Tables/System"): which levels skip the pre-level panel
// and which turn leftover steps into score.
#include <cstdint>

#include "Frame/tables/TXTReadMgr.h"
#include "engine/core/ProcessState.h"

namespace game {

class SystemDataMgr : public tt::Singleton<SystemDataMgr> {
 public:
  Utils::Tables::RowPtr<TXTData::TSystem> m_TSystem;  // null until read
  bool ModelReady = false;

  // A table without row 1 is logged and stays not ready.
  void ReadyData();
  void OnRowRead(Utils::Tables::RowPtr<TXTData::TSystem> row);

  // The row's values, 0 while there is no row.
  int32_t NoReady() const { return m_TSystem ? m_TSystem->NoReady : 0; }
  int32_t FinalyBallLevel() const { return m_TSystem ? m_TSystem->FinalyBallLevel : 0; }
};

}  // namespace game
