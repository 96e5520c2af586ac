#pragma once
// Builds the record of a play event from its arguments (read by position):
//   Req_WarInfo (status, stars, left steps); Req_BuyPower (hearts bought);
//   Req_PropWarPrepare, Req_PropWar (prop id, type); Req_GuideSatge (guide id);
//   the other kinds take none.
// Every record carries the player's id and the current time; login and gold
// records the player's gold.
#include <cstdint>
#include <functional>
#include <optional>

#include "engine/core/Box.h"
#include "services/server/LogRecords.h"

class GetLogObject {
 public:
  // Nothing for a kind outside 0 … 9.
  static std::optional<LogRecord> GetLogObejct(CTSEnum ctsEnum, const tt::Objects& args);
  static std::optional<LogRecord> GetLogObejct(int32_t ctsEnum, const tt::Objects& args);

  // The current level id for Req_WarInfo's `stageid` (the level logic's m_LevelID);
  // the hub sets it. Without one the stage is 0.
  static void SetStageSource(std::function<int32_t()> source);
};
