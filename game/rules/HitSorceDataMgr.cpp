/*
 * Caches the score rows on arrival and answers amounts from them by row ID or combo count; lookups
 * before that pay 0.
 */
#include "game/rules/HitSorceDataMgr.h"

namespace game {

using TXTData::THitScore;

void HitSorceDataMgr::ReadyData() {
  Utils::Tables::TXTReadMgr<THitScore>::GetData(std::string(THitScore::TableKey),
                                                [](const auto& rows) { Instance().OnRowsRead(rows); });
}

void HitSorceDataMgr::OnRowsRead(const std::vector<Utils::Tables::RowPtr<THitScore>>& rows) {
  m_THitSorce = rows;
  CompoundScore = GetScoreByID(1);
  SpecailScore = GetScoreByID(2);
  StepScore = GetScoreByID(3);
  ModelReady = true;
}

int32_t HitSorceDataMgr::GetScoreByID(int32_t _id) const {
  for (const auto& row : m_THitSorce)
    if (row && row->ID == _id) return row->GetScore;
  return 0;
}

int32_t HitSorceDataMgr::GetScoreByHit(int32_t _hitCount) const {
  const size_t n = m_THitSorce.size();
  for (size_t i = 0; i < n; ++i) {
    const auto& row = m_THitSorce[i];
    if (!row) continue;
    const bool last = i + 1 == n;
    // With `DoubleHit` 3, 5 and 8, a count of 5 pays the second row, 6 pays nothing and 12 pays
    // the third, as the last row is open-ended.
    if (last ? _hitCount >= row->DoubleHit : _hitCount == row->DoubleHit) return row->GetScore;
  }
  return 0;
}

}  // namespace game
