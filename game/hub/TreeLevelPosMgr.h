#pragma once
// Button positions of the level map ("Tables/TreeLevelPos"): the buttons of the
// tree's foot (segment 0) and those of every further segment.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Frame/tables/TXTReadMgr.h"
#include "engine/core/Math.h"
#include "engine/core/ProcessState.h"

namespace game {

class TreeLevelPosMgr : public tt::Singleton<TreeLevelPosMgr> {
 public:
  int32_t FirstLevelCount = 0;
  int32_t OtherLevelCount = 0;
  // Button k of a segment sits at element k; the counts are the sizes.
  std::vector<tt::Vector2> FirstLevelPos;
  std::vector<tt::Vector2> OtherLevelPos;
  int32_t MaxCount = 0;
  bool ModelReady = false;

  // (Re)reads the table and runs `action` when done.
  void ReadyData(std::function<void()> action);
  void CurrentLevel(const std::vector<Utils::Tables::RowPtr<TXTData::TTreeLevelPos>>& rows);

  // Segment 0 holds levels 1..FirstLevelCount, segment k >= 1 the next
  // OtherLevelCount each. Both answers are 0 for a level of segment 0 (or no table).
  // The segment whose buttons show `level`.
  int32_t SegmentOf(int32_t level) const;
  // One less than the segment of `level`, except for the last level of a segment,
  // where it is that segment.
  int32_t RecycleBound(int32_t level) const;
  // The level shown by button `index` of `segment`.
  int32_t LevelOf(int32_t segment, int32_t index) const;

  // "x,y" (two numbers, nothing more) -> position; false for anything else.
  static bool ParsePos(const std::string& cell, tt::Vector2& out);

 private:
  std::vector<std::function<void()>> pending_;
};

}  // namespace game
