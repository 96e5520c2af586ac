/*
 * Keeps the level rows in memory and derives from them which level first introduces each of four
 * features. The read callback stores the rows, then resolves the features in a fixed order, and
 * readiness is set only when the last one is found. The level lookup works on the stored rows
 * alone.
 */
#include "game/rules/LevelDataMgr.h"

#include "engine/core/Log.h"

namespace game {

using TXTData::TLevels;

void LevelDataMgr::ReadyData() {
  Utils::Tables::TXTReadMgr<TLevels>::GetData(std::string(TLevels::TableKey),
                                              [](const auto& rows) { Instance().OnLevelsRead(rows); });
}

void LevelDataMgr::OnLevelsRead(const std::vector<Utils::Tables::RowPtr<TLevels>>& rows) {
  m_TLevels = rows;
  auto first = [this](Function f, int32_t& out) {
    for (const auto& row : m_TLevels) {
      if (row && row->Type == static_cast<int32_t>(f)) {
        out = row->level;
        return true;
      }
    }
    return false;
  };
  struct Feature {
    Function f;
    int32_t* level;
    const char* missing;
  };
  const Feature features[] = {
      {Function::Energy, &EnergyLevel, "No Energy Level In Levels.xlsx"},
      {Function::Missile, &MissileLevel, "No Missile Level In Levels.xlsx"},
      {Function::Star, &StarLevel, "No Star  Level In Levels.xlsx"},
      {Function::Bottole, &BottleLevel, "No Bottole Level In Levels.xlsx"},
  };
  for (const Feature& feature : features) {
    // Stops at the first feature without a level: those before it are already written, those after
    // it keep their old values.
    if (!first(feature.f, *feature.level)) {
      Log::DebugError(feature.missing);
      return;
    }
  }
  ModelReady = true;
}

bool LevelDataMgr::NeedShow(int32_t _level, int32_t& _type, std::string& _spriteName) const {
  for (const auto& row : m_TLevels) {
    if (row && row->level == _level) {
      _type = row->Type;
      _spriteName = row->Icon;
      // Only -1 gives false, so a row of type 1 also counts as an introduction.
      return _type != static_cast<int32_t>(Function::None);
    }
  }
  Log::DebugError("  Level  Out Limit  ");
  _type = static_cast<int32_t>(Function::None);
  _spriteName.clear();
  return false;
}

}  // namespace game
