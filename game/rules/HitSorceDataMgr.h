#pragma once
// Score amounts: merge, special ball and leftover step (rows 1, 2, 3), and the
// combo bonus table (all rows, file order).
#include <cstdint>
#include <vector>

#include "Frame/tables/TXTReadMgr.h"
#include "engine/core/ProcessState.h"

namespace game {

class HitSorceDataMgr : public tt::Singleton<HitSorceDataMgr> {
 public:
  std::vector<Utils::Tables::RowPtr<TXTData::THitScore>> m_THitSorce;
  bool ModelReady = false;
  int32_t CompoundScore = 0;
  int32_t SpecailScore = 0;
  int32_t StepScore = 0;

  void ReadyData();
  void OnRowsRead(const std::vector<Utils::Tables::RowPtr<TXTData::THitScore>>& rows);

  // `GetScore` of the first row with that ID; 0 when there is none.
  int32_t GetScoreByID(int32_t _id) const;
  // Combo bonus: every row but the last matches its exact `DoubleHit`, the last
  // row matches that count and above; the first match pays, no match pays 0.
  int32_t GetScoreByHit(int32_t _hitCount) const;
};

}  // namespace game
