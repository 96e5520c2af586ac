#include "game/flow/FlowStats.h"

#include <algorithm>

#include "Frame/store/JBuildDataMgr.h"
#include "Frame/store/JLevelDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "engine/app/Engine.h"
#include "engine/app/RunStats.h"
#include "engine/core/Json.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "game/hub/GameState.h"
#include "game/rules/LevelLogic.h"

namespace game {

namespace {
struct Counters {
  int32_t merges = 0;
  int32_t bestCombo = 0;
  double startSeconds = 0;
  bool inPlay = false;
  int64_t playFrom = 0;  // the first frame of play: the one after loading ended
};
tt::ResettableStatic<Counters> g_counters;

// Counts merges and paid combos on their way to the energy meter.
class CountingEnergy final : public IEnergyMeter {
 public:
  void AddCompoundEnergy(int32_t value) override {
    g_counters.get().merges += 1;
    next->AddCompoundEnergy(value);
  }
  void AddDoubleHitEnergy(int32_t hits) override {
    g_counters.get().bestCombo = std::max(g_counters.get().bestCombo, hits);
    next->AddDoubleHitEnergy(hits);
  }
  void RefeshSlider() override { next->RefeshSlider(); }
  bool CheckStability() override { return next->CheckStability(); }
  IEnergyMeter* next = nullptr;
};

struct Levels {
  tt::OrderedJson entries = tt::OrderedJson::array();
  std::string lastResult;
};
tt::ResettableStatic<Levels> g_levels;

// The ball board of the built hub, for the special balls a level saw.
const IBallBoard* g_balls = nullptr;

// {"BombBall": {"created": n, "set_off": m}, ...} for the kinds the level saw.
tt::OrderedJson SpecialsJson() {
  static constexpr const char* kNames[SpecialBallCounts::kKinds] = {"BombBall",   "MissileBall", "StarBall",
                                                                    "BottleBall", "GoldBall",    "TrophyBall"};
  tt::OrderedJson out = tt::OrderedJson::object();
  if (!g_balls) return out;
  const SpecialBallCounts& counts = g_balls->SpecialCounts();
  for (int i = 0; i < SpecialBallCounts::kKinds; ++i) {
    if (!counts.created[i] && !counts.setOff[i]) continue;
    out[kNames[i]] = {{"created", counts.created[i]}, {"set_off", counts.setOff[i]}};
  }
  return out;
}

// A stored record as JSON (null when absent or unreadable).
tt::OrderedJson Stored(const char* key) {
  auto text = tt::Prefs::Get(key);
  if (!text) return nullptr;
  tt::OrderedJson j = tt::OrderedJson::parse(*text, nullptr, false);
  return j.is_discarded() ? tt::OrderedJson(nullptr) : j;
}
}  // namespace

namespace FlowStats {

void Attach(LevelContext& context) {
  // Stateless but for the meter it passes on to: it outlives every context.
  static CountingEnergy counting;
  g_balls = context.balls;
  if (context.energy == &counting) return;
  counting.next = context.energy;
  context.energy = &counting;
}

int32_t Merges() { return g_counters.get().merges; }
int32_t BestCombo() { return g_counters.get().bestCombo; }

int32_t LevelsEnded() { return static_cast<int32_t>(g_levels.get().entries.size()); }
const std::string& LastResult() { return g_levels.get().lastResult; }

void LevelInPlay() {
  g_counters.get().inPlay = true;
  g_counters.get().playFrom = tt::Engine::Get().frames() + 1;
}
bool InPlay() {
  if (!g_counters.get().inPlay || tt::Engine::Get().frames() < g_counters.get().playFrom) return false;
  // The board is live; the result's panels and reports that follow are not play.
  const EGameState s = GameState::_RunState();
  return s == EGameState::Running || s == EGameState::LastStep || s == EGameState::NoStep;
}

void LevelStarted(int32_t level) {
  g_counters.get() = Counters{0, 0, tt::Time::time()};
  tt::RunStats::Set("level", int64_t{level});
}

void LevelEnded(const std::string& result, const LevelLogic& level, int32_t stepsLeft, int32_t comboNow) {
  g_counters.get().inPlay = false;
  int64_t met = 0;
  for (const auto& [id, count] : level.m_EliminateTarget)
    if (count <= 0) ++met;
  // A combo still running when the level ends counts too.
  const int32_t best = std::max(g_counters.get().bestCombo, comboNow);
  const double seconds = tt::Time::time() - g_counters.get().startSeconds;
  tt::RunStats::Set("level", int64_t{level.m_LevelID});
  tt::RunStats::Set("score", int64_t{level.m_Score});
  tt::RunStats::Set("stars", int64_t{level.GetStar()});
  tt::RunStats::Set("steps_left", int64_t{stepsLeft});
  tt::RunStats::Set("merges", int64_t{g_counters.get().merges});
  tt::RunStats::Set("best_combo", int64_t{best});
  tt::RunStats::Set("targets_met", met);
  tt::RunStats::Set("targets", static_cast<int64_t>(level.m_EliminateTarget.size()));
  tt::RunStats::Set("level_seconds", seconds);

  Levels& levels = g_levels.get();
  levels.lastResult = result;
  tt::OrderedJson entry;
  entry["level"] = level.m_LevelID;
  entry["result"] = result;
  entry["score"] = level.m_Score;
  entry["stars"] = level.GetStar();
  entry["steps_left"] = stepsLeft;
  entry["merges"] = g_counters.get().merges;
  entry["best_combo"] = best;
  entry["targets_met"] = met;
  entry["targets"] = level.m_EliminateTarget.size();
  entry["seconds"] = seconds;
  entry["specials"] = SpecialsJson();
  tt::RunStats::SetJson("specials", entry["specials"].dump());
  levels.entries.push_back(std::move(entry));
  tt::RunStats::SetJson("levels", levels.entries.dump());
}

void RecordSave() {
  tt::OrderedJson save;
  save["user"] = Stored(JUserDataMgr::kPath);
  save["levels"] = Stored(JLevelDataMgr::kPath);
  save["build"] = Stored(JBuildDataMgr::kPath);
  tt::RunStats::SetJson("save", save.dump());
}

}  // namespace FlowStats

}  // namespace game
