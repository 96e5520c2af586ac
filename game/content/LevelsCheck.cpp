// Levels: each level's scene, layout, goals and draws, and the features the
// levels introduce between them.
#include <algorithm>
#include <set>

#include "game/content/Checker.h"
#include "game/content/ContentCheck.h"
#include "game/content/LayoutCheck.h"

namespace game::content {

namespace {

using namespace TXTData;

LayoutTables LayoutTablesOf(const Tables& t, const std::set<int32_t>& soundIds) {
  LayoutTables lt;
  lt.hasItem = [&t](int32_t id) { return !t.items || t.HasItem(id); };
  lt.hasSound = [&t, &soundIds](int32_t id) { return !t.sounds || soundIds.count(id) != 0; };
  lt.obstacleType = [&t](int32_t id, int32_t& type) {
    auto row = t.obstacles ? t.obstacles->Find(id) : nullptr;
    if (row) type = row->Type;
    return row != nullptr;
  };
  lt.hasBallSize = [&t](int32_t value) {
    if (!t.balls) return true;
    return std::any_of(t.balls->rows.begin(), t.balls->rows.end(),
                       [value](const auto& r) { return r->Value == value && r->Scale > 0; });
  };
  return lt;
}

// The layout of one level, checked at the places its rows take on the board.
LayoutFacts CheckLevelLayout(Checker& c, const TLevels& lv, const std::string& who, const LayoutTables& lt, bool& found) {
  auto layout = c.Table<TLevelPos>(LevelPosKey(lv.level));
  found = layout != nullptr;
  if (!layout) return {};
  std::vector<const TLevelPos*> rows;
  for (auto& p : layout->rows) rows.push_back(p.get());
  // The tutorial's later stages wait below the board until the obstacle root
  // rises by a stage height.
  std::vector<TLevelPos> lifted;
  if (lv.SceneID == -1) {
    lifted.reserve(rows.size());
    for (const TLevelPos* p : rows) {
      TLevelPos q = *p;
      for (float rise : {24.0f, 48.4f})
        if (q.Pos.y < -6.5f && q.Pos.y + rise >= -6.5f - 1e-3f) q.Pos.y += rise;
      lifted.push_back(q);
    }
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = &lifted[i];
  }
  return CheckLayout(who, rows, lt, [&](const std::string& line) { c.Problem(line); });
}

// Goals: at most three targets, each an item the layout can count often enough.
void CheckGoals(Checker& c, const Tables& t, const TLevels& lv, const std::string& who, const LayoutFacts& facts,
                bool hasLayout) {
  int targets = 0;
  std::set<int32_t> goalItems;
  for (const std::string* goal : {&lv.goal_1, &lv.goal_2}) {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    if (!Pairs(*goal, pairs)) c.Problem(who + ": malformed goal \"" + *goal + "\"");
    for (auto& [id, n] : pairs) {
      ++targets;
      goalItems.insert(id);
      t.NeedItem(c, id, who + " goal");
      if (n <= 0) c.Problem(who + ": goal asks " + std::to_string(n) + " of item " + std::to_string(id));
      if (!hasLayout) continue;
      const int32_t can = facts.Countable(id);
      if (can < n)
        c.Problem(who + ": goal asks " + std::to_string(n) + " of item " + std::to_string(id) + ", the layout can count " +
                  std::to_string(can));
    }
  }
  if (targets > 3) c.Problem(who + ": " + std::to_string(targets) + " targets, at most 3");
  for (auto& [at, item] : facts.heldDecorations)
    if (!goalItems.count(item))
      c.Problem(at + ": ice holds item " + std::to_string(item) + ", which " + who +
                " does not count as a target: freed, it would stay on the board for good");
}

constexpr int32_t kEnergyFeature = 2;  // the level Type that brings the energy meter

// The weighted draws: common and special balls, hole contents and values.
void CheckDraws(Checker& c, const Tables& t, const TLevels& lv, const std::string& who, const LayoutFacts& facts) {
  using Utils::Tables::ParseFloat;
  std::vector<int32_t> common, special, ready;
  if (!Ints(lv.CommonBallWeight, common) || common.empty()) c.Problem(who + ": bad CommonBallWeight");
  if (!Ints(lv.SpecialBallWeight, special)) c.Problem(who + ": bad SpecialBallWeight");
  if (!Ints(lv.RedayBall, ready)) c.Problem(who + ": bad RedayBall");
  for (int32_t v : ready)
    if (v < 2 || v > 2048 || (v & (v - 1))) c.Problem(who + ": RedayBall value " + std::to_string(v) + " is no ball");
  std::vector<std::pair<int32_t, int32_t>> holeIds, holeValues;
  if (!Pairs(lv.HoleIDWeight, holeIds)) c.Problem(who + ": bad HoleIDWeight");
  if (!Pairs(lv.HoleValueWeight, holeValues)) c.Problem(who + ": bad HoleValueWeight");
  for (auto& [id, wgt] : holeIds) t.NeedItem(c, id, who + " HoleIDWeight");
  // The energy meter always draws special balls; holes and the end-of-level
  // bonus draw hole values. Those draws need two entries to yield anything.
  if (special.size() < 2) c.Problem(who + ": SpecialBallWeight needs at least two entries");
  auto system = t.system ? t.system->Find(1) : nullptr;
  // The meter (from the energy level on) and the end-of-level bonus (above
  // FinalyBallLevel) draw one of the five kinds: a draw needs a weight among them.
  int32_t energyLevel = 0;
  if (t.levels)
    for (auto& [id, other] : t.levels->byId)
      if (other->Type == kEnergyFeature && (!energyLevel || id < energyLevel)) energyLevel = id;
  const bool specialsDrawn = (energyLevel && lv.level >= energyLevel) || (system && lv.level > system->FinalyBallLevel);
  int64_t specialSum = 0;
  for (size_t i = 0; i < special.size() && i < 5; ++i) specialSum += std::max(0, special[i]);
  if (specialsDrawn && specialSum <= 0) c.Problem(who + ": SpecialBallWeight gives no special ball");
  bool holeValuesDrawn = system && lv.level > system->FinalyBallLevel;
  for (auto& [id, wgt] : holeIds) holeValuesDrawn |= facts.holes > 0 && id >= 11001;
  if (holeValuesDrawn && holeValues.size() < 2) c.Problem(who + ": HoleValueWeight needs at least two entries");
  if (facts.holes > 0) {
    int64_t sum = 0;
    for (auto& [id, wgt] : holeIds) sum += std::max(0, wgt);
    if (sum <= 0) c.Problem(who + ": the layout has holes but HoleIDWeight gives them nothing");
  }
  if (!lv.LevelScale.empty()) {
    float s;
    std::string why;
    if (!ParseFloat(lv.LevelScale, s, why) || s <= 0) c.Problem(who + ": bad LevelScale");
  }
}

}  // namespace

void CheckLevels(Checker& c, const Tables& t) {
  if (!t.levels) return;
  std::set<int32_t> soundIds;
  if (t.sounds)
    for (auto& [id, row] : t.sounds->byId) soundIds.insert(id);
  const LayoutTables lt = LayoutTablesOf(t, soundIds);
  std::set<int32_t> features;
  for (auto& lv : t.levels->rows) {
    const std::string who = "level " + std::to_string(lv->level);
    features.insert(lv->Type);
    if (lv->step <= 0) c.Problem(who + ": step must be positive");
    if (lv->grade <= 0) c.Problem(who + ": grade must be positive");
    NeedScenePaths(c, "Maps/Scene_" + std::to_string(lv->SceneID),
                   {"Camera", "boardTop", "boardTop/Ground_glass", "boardTop/TextLeft", "boardTop/TextRight"});
    bool hasLayout = false;
    const LayoutFacts facts = CheckLevelLayout(c, *lv, who, lt, hasLayout);
    CheckGoals(c, t, *lv, who, facts, hasLayout);
    CheckDraws(c, t, *lv, who, facts);
  }
  for (int f : {2, 3, 4, 5})
    if (!features.count(f)) c.Problem("Tables/Levels: no level of feature Type " + std::to_string(f));
}

}  // namespace game::content
