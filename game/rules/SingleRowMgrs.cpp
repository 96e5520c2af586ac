// The two managers that read one row (ID 1) of their table.
#include "engine/core/Log.h"
#include "game/rules/SystemDataMgr.h"
#include "game/rules/TScoreStarMgr.h"

namespace game {

using TXTData::TScoreStar;
using TXTData::TSystem;

namespace {
constexpr int32_t kRowID = 1;

void LogMissingRow(std::string_view tableKey) {
  Log::DebugError(std::string(tableKey) + " has no row 1; its data stays not ready");
}
}  // namespace

// The callback captures nothing and stores through Instance(), so the row reaches the singleton
// whichever object ReadyData was called on.
void TScoreStarMgr::ReadyData() {
  Utils::Tables::TXTReadMgr<TScoreStar>::GetSingleData(std::string(TScoreStar::TableKey), kRowID,
                                                       [](auto row) { Instance().OnRowRead(std::move(row)); });
}

void TScoreStarMgr::OnRowRead(Utils::Tables::RowPtr<TScoreStar> row) {
  // Leaving here keeps the old row and flag, so a failed re-read does not discard a row read
  // earlier.
  if (!row) return LogMissingRow(TScoreStar::TableKey);
  m_TScoreStar = std::move(row);
  ModelReady = true;
}

void SystemDataMgr::ReadyData() {
  Utils::Tables::TXTReadMgr<TSystem>::GetSingleData(std::string(TSystem::TableKey), kRowID,
                                                    [](auto row) { Instance().OnRowRead(std::move(row)); });
}

void SystemDataMgr::OnRowRead(Utils::Tables::RowPtr<TSystem> row) {
  if (!row) return LogMissingRow(TSystem::TableKey);
  // The row is stored before the flag is set, so whoever sees ModelReady true finds a row here.
  m_TSystem = std::move(row);
  ModelReady = true;
}

}  // namespace game
