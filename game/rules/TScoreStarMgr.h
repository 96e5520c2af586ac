#pragma once
// The star thresholds (row 1 of "Tables/ScoreStar"), as fractions of a level's grade.
#include "Frame/tables/TXTReadMgr.h"
#include "engine/core/ProcessState.h"

namespace game {

class TScoreStarMgr : public tt::Singleton<TScoreStarMgr> {
 public:
  Utils::Tables::RowPtr<TXTData::TScoreStar> m_TScoreStar;  // null until read
  bool ModelReady = false;

  // A table without row 1 is logged and stays not ready.
  void ReadyData();
  void OnRowRead(Utils::Tables::RowPtr<TXTData::TScoreStar> row);
};

}  // namespace game
