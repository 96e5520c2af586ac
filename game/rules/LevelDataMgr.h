#pragma once
// All level rows, and the levels that introduce the energy meter, the rocket, the
// star ball and the bottle ball (the HUD's and the guide panel's introduction
// checks read them).
#include <cstdint>
#include <string>
#include <vector>

#include "Frame/tables/TXTReadMgr.h"
#include "engine/core/ProcessState.h"

namespace game {

class LevelDataMgr : public tt::Singleton<LevelDataMgr> {
 public:
  // Values of the level table's `Type` column: the feature a level introduces.
  enum class Function : int32_t { None = -1, NewItem = 1, Energy = 2, Missile = 3, Star = 4, Bottole = 5 };

  std::vector<Utils::Tables::RowPtr<TXTData::TLevels>> m_TLevels;  // file order
  bool ModelReady = false;
  int32_t EnergyLevel = 0;
  int32_t MissileLevel = 0;
  int32_t StarLevel = 0;
  int32_t BottleLevel = 0;

  // Reads "Tables/Levels". Every one of the four features must have a level, or
  // the data stays not ready and start-up keeps waiting.
  void ReadyData();
  void OnLevelsRead(const std::vector<Utils::Tables::RowPtr<TXTData::TLevels>>& rows);

  // For the level map: the feature and hint icon of level `_level`; true when the
  // level introduces a feature.
  bool NeedShow(int32_t _level, int32_t& _type, std::string& _spriteName) const;
};

}  // namespace game
