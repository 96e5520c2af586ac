/*
 * Keeps the best star count per level and passes each gain on to the user's treasure count. Data
 * corrects stored stars once, on first read, and the other methods go through it. Changes are only
 * marked here, so a caller has to run WriteData to save them.
 */
#include "Frame/store/JLevelDataMgr.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "Frame/store/JUserDataMgr.h"

JLevelData& JLevelDataMgr::Data() {
  // Must be taken before the base call, which fills _data.
  const bool firstRead = !_data;
  JLevelData& d = DataCtrl::Data();
  if (!firstRead) return d;
  for (LevelData& l : d.Levels) {
    const int32_t star = std::clamp(l.Star, 0, kMaxStar);
    if (star == l.Star) continue;
    Log::Warning(std::string(kPath) + ": level " + std::to_string(l.Level) + " Star " + std::to_string(l.Star) +
                 " is out of range, read as " + std::to_string(star));
    // Corrected in memory only; dataChange stays as it was.
    l.Star = star;
  }
  return d;
}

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
  // Only the difference is credited: going from 1 to 3 stars adds 2.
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

bool JLevelDataMgr::GrantPassedLevels(int32_t _below, const std::function<bool()>& stop) {
  constexpr int32_t kGranted = 3;
  auto& levels = Data().Levels;
  // Level -> position of its first record, as SetOrAddLevel finds it.
  std::unordered_map<int32_t, size_t> at;
  at.reserve(levels.size());
  // emplace ignores a level already present, so the first of duplicate records wins.
  for (size_t i = 0; i < levels.size(); ++i) at.emplace(levels[i].Level, i);
  for (int32_t level = 1; level < _below; ++level) {
    // Levels done so far stay granted; a later run finds them at 3 stars and credits nothing
    // twice.
    if (stop && stop()) return false;
    auto it = at.find(level);
    if (it == at.end()) {
      // The size before push_back is the index the new record takes.
      at.emplace(level, levels.size());
      levels.push_back({level, kGranted});
      JUserDataMgr::Instance().AddTreasureCount(kGranted);
      dataChange = true;
    } else if (LevelData& l = levels[it->second]; l.Star < kGranted) {
      JUserDataMgr::Instance().AddTreasureCount(kGranted - l.Star);
      l.Star = kGranted;
      dataChange = true;
    }
  }
  return true;
}
