#pragma once
// The level's figures for the run report (tt::RunStats): level, result, score,
// stars, steps left, merges, best combo and targets met; one entry per level
// played ("levels"), and the save as stored ("save").
#include <cstdint>
#include <string>

#include "game/context/LevelContext.h"

namespace game {

class LevelLogic;

namespace FlowStats {
// Counts merges and combos on their way from the balls to the energy meter; once,
// after the hub has built `context`.
void Attach(LevelContext& context);
void LevelStarted(int32_t level);
// The level is loaded and in play (its board live: running, the last ball, no
// ball left) from the frame after its loading ended until it ends: the frames
// the report checks for allocations.
void LevelInPlay();
bool InPlay();
// "win" or "fail"; `comboNow` is the combo still running on the board.
void LevelEnded(const std::string& result, const LevelLogic& level, int32_t stepsLeft, int32_t comboNow);
int32_t Merges();
int32_t BestCombo();
// Levels ended this run, and how the last one ended ("" before the first).
int32_t LevelsEnded();
const std::string& LastResult();
// The user, level and build stores as the preference store holds them now.
void RecordSave();
}  // namespace FlowStats

}  // namespace game
