#pragma once
// The ball table ("Tables/Balls"): size, mass and blast ranges per ball value.
// Lookups scan in table order; the first matching row answers, no match gives -1.
#include <cstdint>
#include <vector>

#include "Frame/tables/TXTReadMgr.h"
#include "engine/core/ProcessState.h"

namespace game {

class BallDataMgr : public tt::Singleton<BallDataMgr> {
 public:
  using Row = Utils::Tables::RowPtr<TXTData::TBalls>;

  std::vector<Row> m_Tballs;
  bool ModelReady = false;

  // Reads every row asynchronously; sets ModelReady when they are in.
  void ReadyBallData();
  void OnBallsRead(const std::vector<Row>& rows);

  int32_t GetValueByID(int32_t id) const;
  int32_t GetIDByValue(int32_t value) const;
  float GetScaleByValue(int32_t value) const;
  float GetMassByValue(int32_t value) const;
  // The first row of that value, or null.
  const TXTData::TBalls* FindByValue(int32_t value) const;
  // The largest table value not above `value`, else the smallest value in the
  // table; 0 for an empty table. Used to keep a ball of an unknown value sane.
  int32_t NearestValue(int32_t value) const;
  // The size of a ball of `value` that is always usable: its row's scale, else the
  // scale of NearestValue's row, else the default ball's (an empty table).
  float SafeScaleByValue(int32_t value) const;

  static BallDataMgr& Get() { return Instance(); }

 private:
  friend class tt::Singleton<BallDataMgr>;
  BallDataMgr() = default;
};

}  // namespace game
