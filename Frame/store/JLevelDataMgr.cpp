#include "Frame/store/JLevelDataMgr.h"

#include <algorithm>

#include "Frame/store/JUserDataMgr.h"

void JLevelDataMgr::SetOrAddLevel(int32_t _level, int32_t _star) {
  auto& levels = Data().Levels;
  auto it = std::find_if(levels.begin(), levels.end(), [&](const LevelData& l) { return l.Level == _level; });
  if (it == levels.end()) {
    levels.push_back({_level, _star});
    JUserDataMgr::Instance().AddTreasureCount(_star);
    dataChange = true;
    return;
  }
  if (_star <= it->Star) return;
  int64_t gained = static_cast<int64_t>(_star) - it->Star;
  JUserDataMgr::Instance().AddTreasureCount(static_cast<int32_t>(std::min<int64_t>(gained, INT32_MAX)));
  it->Star = _star;
  dataChange = true;
}

int32_t JLevelDataMgr::GetStarByLevel(int32_t _level) {
  if (_level >= JUserDataMgr::Instance().GetLevel()) return 0;
  for (const LevelData& l : Data().Levels)
    if (l.Level == _level) return l.Star;
  return 0;
}

void JLevelDataMgr::SetHasSet() {
  Data().HasSet = 1;
  dataChange = true;
}
