#include "game/hub/TreeLevelPosMgr.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "engine/core/Log.h"

void TreeLevelPosMgr::ReadyData(std::function<void()> action) {
  if (action) pending_.push_back(std::move(action));
  Utils::Tables::TXTReadMgr<TXTData::TTreeLevelPos>::GetData(
      std::string(TXTData::TTreeLevelPos::TableKey),
      [](const auto& rows) { Instance().CurrentLevel(rows); });
}

bool TreeLevelPosMgr::ParsePos(const std::string& cell, tt::Vector2& out) {
  auto comma = cell.find(',');
  if (comma == std::string::npos) return false;
  std::string xs = cell.substr(0, comma), ys = cell.substr(comma + 1);
  char* end = nullptr;
  errno = 0;
  float x = std::strtof(xs.c_str(), &end);
  if (end == xs.c_str() || errno) return false;
  float y = std::strtof(ys.c_str(), &end);
  if (end == ys.c_str() || errno || !std::isfinite(x) || !std::isfinite(y)) return false;
  out = {x, y};
  return true;
}

void TreeLevelPosMgr::CurrentLevel(const std::vector<Utils::Tables::RowPtr<TXTData::TTreeLevelPos>>& rows) {
  FirstLevelCount = OtherLevelCount = 0;
  FirstLevelPos.assign(rows.size(), {});
  OtherLevelPos.assign(rows.size(), {});
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& row = *rows[i];
    // Slot i comes from row i: a cell that cannot be read does not count, so the
    // counts never cover a slot that holds no position.
    auto read = [&](const std::string& cell, std::vector<tt::Vector2>& pos, int32_t& count, const char* column) {
      if (cell.empty()) return;
      if (ParsePos(cell, pos[i])) {
        ++count;
      } else {
        Log::DebugError(std::string("TreeLevelPos ") + column + " of row " + std::to_string(row.ID) + " is not \"x,y\": " + cell);
      }
    };
    read(row.FirstLevelPos, FirstLevelPos, FirstLevelCount, "FirstLevelPos");
    read(row.OtherLevelPos, OtherLevelPos, OtherLevelCount, "OtherLevelPos");
  }
  MaxCount = OtherLevelCount;
  ModelReady = true;
  auto actions = std::move(pending_);
  pending_.clear();
  for (auto& a : actions) a();
}
