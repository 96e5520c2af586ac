/*
 * Loads the button positions of the level map and converts between a level and its button.
 * ReadyData queues the caller's action and asks for the table; CurrentLevel then rebuilds both
 * position lists, takes the counts from their sizes and runs the queued actions. The level
 * arithmetic rests on those counts, so it needs a loaded table.
 */
#include "game/hub/TreeLevelPosMgr.h"

#include "Frame/tables/TXTParse.h"
#include "engine/core/Log.h"

namespace game {

void TreeLevelPosMgr::ReadyData(std::function<void()> action) {
  // Queued before the request, so that the action is already there if the rows arrive within
  // GetData itself.
  if (action) pending_.push_back(std::move(action));
  Utils::Tables::TXTReadMgr<TXTData::TTreeLevelPos>::GetData(
      std::string(TXTData::TTreeLevelPos::TableKey),
      [](const auto& rows) { Instance().CurrentLevel(rows); });
}

bool TreeLevelPosMgr::ParsePos(const std::string& cell, tt::Vector2& out) {
  using namespace Utils::Tables;
  const auto xy = SplitCells(cell, ',');
  std::string why;
  float x = 0, y = 0;
  if (xy.size() != 2 || !ParseFloat(xy[0], x, why) || !ParseFloat(xy[1], y, why)) return false;
  out = {x, y};
  return true;
}

int32_t TreeLevelPosMgr::SegmentOf(int32_t level) const {
  if (level <= FirstLevelCount || OtherLevelCount <= 0) return 0;
  // With 10 first levels and 20 in each further segment, level 30 gives 19 / 20 + 1 = 1 and level
  // 31 gives 20 / 20 + 1 = 2.
  return (level - FirstLevelCount - 1) / OtherLevelCount + 1;
}

int32_t TreeLevelPosMgr::RecycleBound(int32_t level) const {
  if (level <= FirstLevelCount || OtherLevelCount <= 0) return 0;
  // Without the - 1 the result steps up one level earlier: with the same counts, level 29 gives 0
  // and level 30 gives 1.
  return (level - FirstLevelCount) / OtherLevelCount;
}

int32_t TreeLevelPosMgr::LevelOf(int32_t segment, int32_t index) const {
  if (segment <= 0) return index + 1;
  // The inverse of SegmentOf: button 0 of segment 2 shows 10 + 20 + 0 + 1 = 31.
  return FirstLevelCount + OtherLevelCount * (segment - 1) + index + 1;
}

void TreeLevelPosMgr::CurrentLevel(const std::vector<Utils::Tables::RowPtr<TXTData::TTreeLevelPos>>& rows) {
  FirstLevelPos.clear();
  OtherLevelPos.clear();
  // Button k takes the k-th readable cell of its column: a cell that cannot be read
  // is skipped whole, so every counted slot holds a position and none is lost.
  auto read = [](const TXTData::TTreeLevelPos& row, const std::string& cell, std::vector<tt::Vector2>& pos, const char* column) {
    if (cell.empty()) return;
    tt::Vector2 p;
    if (ParsePos(cell, p))
      pos.push_back(p);
    else
      Log::DebugError(std::string("TreeLevelPos ") + column + " of row " + std::to_string(row.ID) + " is not \"x,y\": " + cell);
  };
  for (const auto& row : rows) {
    if (!row) continue;
    read(*row, row->FirstLevelPos, FirstLevelPos, "FirstLevelPos");
    read(*row, row->OtherLevelPos, OtherLevelPos, "OtherLevelPos");
  }
  FirstLevelCount = static_cast<int32_t>(FirstLevelPos.size());
  OtherLevelCount = static_cast<int32_t>(OtherLevelPos.size());
  MaxCount = OtherLevelCount;
  ModelReady = true;
  // The queue is moved out first, so an action that calls ReadyData again adds to a fresh queue
  // and not to the one being walked.
  auto actions = std::move(pending_);
  pending_.clear();
  for (auto& a : actions) a();
}

}  // namespace game
