#pragma once
// The level's figures for the run report (tt::RunStats): level, result, score,
// stars, steps left, merges, best combo and targets met.
#include <cstdint>
#include <string>

class LevelLogic;

namespace FlowStats {
// Counts merges and combos from the ball logic; once, after the hub is built.
void Attach();
void LevelStarted(int32_t level);
// "win" or "fail". A bot's run ends with it (the app stops on a result).
void LevelEnded(const std::string& result, const LevelLogic& level, int32_t stepsLeft);
int32_t Merges();
int32_t BestCombo();
}  // namespace FlowStats
