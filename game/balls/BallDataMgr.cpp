/*
 * Loads the ball table and answers lookups by value or id with linear scans over m_Tballs.
 * ReadyBallData starts the read, and its callback reaches OnBallsRead, which stores the rows and
 * raises ModelReady. Until then the table is empty, so the plain lookups give null or -1 and
 * SafeScaleByValue gives the default size.
 */
#include "game/balls/BallDataMgr.h"

#include <string>

#include "Frame/assets/AddressAssetPath.h"
#include "game/balls/Ball.h"

namespace game {

void BallDataMgr::ReadyBallData() {
  Utils::Tables::TXTReadMgr<TXTData::TBalls>::GetData(std::string(Utils::Address::AddressAssetPath::BallsPath),
                                                      [](const std::vector<Row>& rows) {
                                                        BallDataMgr::Instance().OnBallsRead(rows);
                                                      });
}

void BallDataMgr::OnBallsRead(const std::vector<Row>& rows) {
  m_Tballs = rows;
  ModelReady = true;
}

const TXTData::TBalls* BallDataMgr::FindByValue(int32_t value) const {
  for (const auto& r : m_Tballs)
    if (r && r->Value == value) return r.get();
  return nullptr;
}

int32_t BallDataMgr::GetValueByID(int32_t id) const {
  for (const auto& r : m_Tballs)
    if (r && r->ID == id) return r->Value;
  return -1;
}

int32_t BallDataMgr::GetIDByValue(int32_t value) const {
  const auto* r = FindByValue(value);
  return r ? r->ID : -1;
}

float BallDataMgr::GetScaleByValue(int32_t value) const {
  const auto* r = FindByValue(value);
  return r ? r->Scale : -1.0f;
}

float BallDataMgr::GetMassByValue(int32_t value) const {
  const auto* r = FindByValue(value);
  return r ? r->Mass : -1.0f;
}

// A row whose scale is zero or negative counts as missing here, just like no row at all.
float BallDataMgr::SafeScaleByValue(int32_t value) const {
  float s = GetScaleByValue(value);
  if (s <= 0) s = GetScaleByValue(NearestValue(value));
  return s > 0 ? s : 2 * Ball::_constBallRadiu;
}

// Rows without a positive scale are skipped. With usable rows 2, 8 and 32, a value of 20 gives 8,
// and 1 gives 2 because no row lies at or below it.
int32_t BallDataMgr::NearestValue(int32_t value) const {
  int32_t best = 0, smallest = 0;
  for (const auto& r : m_Tballs) {
    if (!r || r->Scale <= 0) continue;
    if (smallest == 0 || r->Value < smallest) smallest = r->Value;
    if (r->Value <= value && r->Value > best) best = r->Value;
  }
  return best ? best : smallest;
}

}  // namespace game
