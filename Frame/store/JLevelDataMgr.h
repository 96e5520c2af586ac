#pragma once
// Stars won per level, and the one-time star migration flag.
#include <cstdint>
#include <functional>
#include <vector>

#include "Frame/store/DataCtrl.h"

struct LevelData {
  int32_t Level = 0;
  int32_t Star = 0;

  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("Level", s.Level);
    v("Star", s.Star);
  }
};

struct JLevelData {
  int32_t HasSet = 0;
  std::vector<LevelData> Levels;

  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("HasSet", s.HasSet);
    v("Levels", s.Levels);
  }
};

class JLevelDataMgr : public DataCtrl<JLevelDataMgr, JLevelData> {
 public:
  static constexpr const char* kPath = "json/levelData";
  static constexpr int32_t kMaxStar = 3;
  std::string path() const override { return kPath; }
  // Stored stars outside 0 … kMaxStar are brought into range when read.
  JLevelData& Data() override;

  // Records a better result; stars gained go to the user's Treasure.
  void SetOrAddLevel(int32_t _level, int32_t _star);
  // 0 for levels not yet passed (at or above the user's Level).
  int32_t GetStarByLevel(int32_t _level);
  bool HasSet() { return Data().HasSet == 1; }
  void SetHasSet();
  // The one-time star migration of an old save: every level below `_below`
  // gets 3 stars, credited like SetOrAddLevel. Linear in the levels; stops early,
  // returning false, when `stop` answers true (asked before each level), and can
  // simply run again later.
  bool GrantPassedLevels(int32_t _below, const std::function<bool()>& stop);
};
