#include "game/flow/FlowStats.h"

#include <algorithm>

#include "engine/app/Launch.h"
#include "engine/app/RunStats.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"
#include "game/balls/BallLogic.h"
#include "game/hub/GameLogic.h"
#include "game/rules/LevelLogic.h"

namespace {
struct Counters {
  int32_t merges = 0;
  int32_t bestCombo = 0;
  double startSeconds = 0;
};
tt::ResettableStatic<Counters> g_counters;
}  // namespace

namespace FlowStats {

void Attach() {
  game::BallLogic* balls = GameLogic::GetBallLogic();
  if (!balls) return;
  auto& h = balls->hooks;
  h.AddCompoundEnergy = [next = h.AddCompoundEnergy](int32_t value) {
    g_counters.get().merges += 1;
    if (next) next(value);
  };
  h.AddDoubleHitEnergy = [next = h.AddDoubleHitEnergy](int32_t n) {
    g_counters.get().bestCombo = std::max(g_counters.get().bestCombo, n);
    if (next) next(n);
  };
}

int32_t Merges() { return g_counters.get().merges; }
int32_t BestCombo() { return g_counters.get().bestCombo; }

void LevelStarted(int32_t level) {
  g_counters = Counters{0, 0, tt::Time::time()};
  tt::RunStats::Set("level", int64_t{level});
}

void LevelEnded(const std::string& result, const LevelLogic& level, int32_t stepsLeft) {
  int64_t met = 0;
  for (const auto& [id, count] : level.m_EliminateTarget)
    if (count <= 0) ++met;
  // A combo still running when the level ends counts too.
  int32_t best = g_counters.get().bestCombo;
  if (game::BallLogic* balls = GameLogic::GetBallLogic()) best = std::max(best, balls->m_DoubleHit);
  tt::RunStats::Set("level", int64_t{level.m_LevelID});
  tt::RunStats::Set("score", int64_t{level.m_Score});
  tt::RunStats::Set("stars", int64_t{level.GetStar()});
  tt::RunStats::Set("steps_left", int64_t{stepsLeft});
  tt::RunStats::Set("merges", int64_t{g_counters.get().merges});
  tt::RunStats::Set("best_combo", int64_t{best});
  tt::RunStats::Set("targets_met", met);
  tt::RunStats::Set("targets", static_cast<int64_t>(level.m_EliminateTarget.size()));
  tt::RunStats::Set("level_seconds", tt::Time::time() - g_counters.get().startSeconds);
  if (tt::Launch::Get().bot) tt::RunStats::Set("result", result);
}

}  // namespace FlowStats
