/*
 * Runs the state of one level from its table row to its star count. A load request resets score
 * and flags, and the row's arrival fills steps, targets, weight tables and scripted balls before
 * the caller is told. From then on drops lower the step count, eliminations lower target counts,
 * and draws turn a weighted index into a ball value or item id. Views are reached through the
 * context, which must outlive this object because only a reference is kept. Table text is parsed
 * by the LevelText helpers, which log bad items and carry on.
 */
#include "game/rules/LevelLogic.h"

#include <algorithm>
#include <cmath>

#include "Frame/tables/TXTParse.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "game/rules/TScoreStarMgr.h"

namespace game {

using TXTData::TLevels;

namespace {

// Both weighted walks: the plain one, and the one that needs two entries.
constexpr size_t kAnyEntries = 1;
constexpr size_t kTwoEntries = 2;
// 2^31 does not fit a ball value.
constexpr int32_t kMaxValueExponent = 30;

int32_t KeyAt(const IntPairs& pairs, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= pairs.size()) return -1;
  return pairs[static_cast<size_t>(index)].first;
}

}  // namespace

LevelLogic::LevelLogic(const LevelContext& context) : context_(context) { SetRandomSource(nullptr); }
LevelLogic::~LevelLogic() = default;

void LevelLogic::ProvideTo(LevelContext& c) {
  c.level = this;
  c.ballRules = this;
  c.targets = this;
  c.draws = this;
  c.panelLevel = this;
  c.bonusRules = this;
}

void LevelLogic::SetRandomSource(RandomIntSource random) {
  if (random) {
    random_ = std::move(random);
  } else {
    // An empty source falls back to the engine random, so `random_` can be called from
    // construction on.
    random_ = [](int32_t lo, int32_t hi) { return tt::Random::Range(lo, hi); };
  }
}

void LevelLogic::SetLevelID(int32_t _levelID, int32_t) { m_LevelID = _levelID; }

void LevelLogic::RefeshLevel(RefeshLevelCallBack _back) {
  m_CallBack = std::move(_back);
  m_Score = 0;
  FirstAddStep = true;
  OneGoal = true;
  // Each request takes a new number that the callback compares, so when level 4 is requested
  // before level 3 has answered, the late row of level 3 is dropped.
  const int32_t request = ++request_;
  std::weak_ptr<int> alive = alive_;
  Utils::Tables::TXTReadMgr<TLevels>::GetSingleData(
      std::string(TLevels::TableKey), m_LevelID, [this, alive, request](Utils::Tables::RowPtr<TLevels> row) {
        // The weak pointer is tested first because `request_` belongs to this object and may not
        // be read once it is destroyed.
        if (alive.expired() || request != request_) return;
        ReadLevelCB(std::move(row));
      });
}

void LevelLogic::ReadLevelCB(Utils::Tables::RowPtr<TLevels> row) {
  m_TLevels = std::move(row);
  // Without a row the steps, targets and tables keep their previous contents, so the caller must
  // heed the false it gets.
  if (!m_TLevels) {
    Log::DebugError("LevelLogic: Tables/Levels has no row for level " + std::to_string(m_LevelID) +
                    "; the level is not started");
  } else {
    const TLevels& level = *m_TLevels;
    m_SceneID = level.SceneID;
    const int32_t bonus = context_.Prepared().m_CacheStep();
    m_Step = tt::Mathf::SaturatingAdd(level.step, bonus);
    m_ThreeStarGrade = static_cast<float>(level.grade);
    LoadTargets(level);
    CommonBall(level);
    SpecailBall(level);
    HoleBall(level);
    HoleValue(level);
    ReadBall(level);
    ReadBallScale(level);
  }
  // The callback is moved out and the member emptied before the call, so a callback that requests
  // another level does not have its new one wiped afterwards.
  if (auto back = std::move(m_CallBack)) {
    m_CallBack = nullptr;
    back(m_TLevels != nullptr);
  }
}

std::string LevelLogic::What(const char* column) const {
  return "Level " + std::to_string(m_LevelID) + " " + column;
}

void LevelLogic::LoadTargets(const TLevels& row) {
  IntPairs parsed;
  LevelText::Analysis(row.goal_1, parsed, What("goal_1"));
  // goal_2 may not repeat an id of goal_1 either: parse it against both.
  IntPairs both = parsed;
  // With goal_1 "11001_5" and goal_2 "11001_3;8_2" the result is 11001 with 5 and 8 with 2. The
  // targets of goal_1 come first and so take the first HUD slots.
  LevelText::Analysis(row.goal_2, both, What("goal_2"));
  m_EliminateTarget.clear();
  for (auto [id, count] : both) {
    if (static_cast<int32_t>(m_EliminateTarget.size()) == kMaxTargets) {
      Log::DebugError(What("targets") + ": more than " + std::to_string(kMaxTargets) + " targets; target " +
                      std::to_string(id) + " is dropped");
      continue;
    }
    if (count < 0) {
      Log::DebugError(What("targets") + ": target " + std::to_string(id) + " has a negative count; it counts 0");
      // A negative count would fail CheckWin's test for exactly 0.
      count = 0;
    }
    m_EliminateTarget.emplace_back(id, count);
  }
}

void LevelLogic::CommonBall(const TLevels& row) {
  LevelText::ParseWeights(row.CommonBallWeight, m_CommonBallWeight, What("CommonBallWeight"));
  LevelText::RunningSums(m_CommonBallWeight, m_CommonBallWeightSum, m_CommonBallWeightScale);
}

void LevelLogic::SpecailBall(const TLevels& row) {
  LevelText::ParseWeights(row.SpecialBallWeight, m_SpecialBallWeight, What("SpecialBallWeight"));
  LevelText::RunningSums(m_SpecialBallWeight, m_SpecialBallWeightSum, m_SpecialBallWeightScale);
}

// A pair table's weights: negative ones weigh 0 like in the plain lists.
static void PairSums(const IntPairs& pairs, std::vector<int32_t>& weights, int32_t& sum,
                     std::vector<int32_t>& scale, const std::string& what) {
  weights.clear();
  for (const auto& [key, w] : pairs) {
    if (w < 0) Log::DebugError(what + ": weight " + std::to_string(w) + " is negative; it weighs 0");
    // One weight is pushed per pair, so a drawn index is also the position of its pair.
    weights.push_back(std::max(w, 0));
  }
  LevelText::RunningSums(weights, sum, scale);
}

void LevelLogic::HoleBall(const TLevels& row) {
  // Analysis appends and treats keys already in the list as repeats, so the previous level's pairs
  // must go first.
  m_HoleBallWeight.clear();
  LevelText::Analysis(row.HoleIDWeight, m_HoleBallWeight, What("HoleIDWeight"));
  PairSums(m_HoleBallWeight, pairWeights_, m_HoleBallWeightSum, m_HoleBallWeightScale, What("HoleIDWeight"));
}

void LevelLogic::HoleValue(const TLevels& row) {
  m_HoleValueWeight.clear();
  LevelText::Analysis(row.HoleValueWeight, m_HoleValueWeight, What("HoleValueWeight"));
  PairSums(m_HoleValueWeight, pairWeights_, m_HoleValueWeightSum, m_HoleBallValueWeightScale,
           What("HoleValueWeight"));
}

void LevelLogic::ReadBall(const TLevels& row) {
  ReadyBallVlues.clear();
  std::vector<int32_t> values;
  LevelText::ParseValues(row.RedayBall, values, What("RedayBall"));
  ReadyBallVlues.assign(values.begin(), values.end());
}

void LevelLogic::ReadBallScale(const TLevels& row) {
  // Set before any check, so that an empty or rejected cell leaves 1.
  LevelBallScale = 1;
  if (Utils::Tables::Trim(row.LevelScale).empty()) return;
  float scale = 1;
  std::string why;
  if (!Utils::Tables::ParseFloat(row.LevelScale, scale, why) || !std::isfinite(scale) || scale <= 0) {
    Log::DebugError(What("LevelScale") + ": \"" + row.LevelScale + "\" is not a positive number; the scale is 1");
    return;
  }
  LevelBallScale = scale;
}

bool LevelLogic::CutStep() {
  if (m_Step <= 0) return false;
  m_Step -= 1;
  context_.Scene().StartCutStep(static_cast<float>(kCutStepMs));
  // Equality makes this fire on the drop from 11 to 10 only, not on each later one.
  if (m_Step == kLastTenSteps && context_.Play().IsRunning()) context_.LevelHud().OpenLastTenBall();
  if (m_LevelID == 1) Index += 1;
  return true;
}

// Takes a step as CutStep does, but without the counter roll, the last-ten notice or the level 1
// count.
bool LevelLogic::WinCutStep() {
  if (m_Step <= 0) return false;
  m_Step -= 1;
  return true;
}

bool LevelLogic::ISTarget(int32_t _id, int32_t& _index) const {
  int32_t p = 0;
  for (const auto& [id, count] : m_EliminateTarget) {
    // A finished target no longer matches; without a match `_index` ends as the list size, which
    // is no valid slot.
    if (id == _id && count > 0) {
      _index = p;
      return true;
    }
    ++p;
  }
  _index = p;
  return false;
}

void LevelLogic::CutTargetCount(int32_t _id) {
  // Stopping at 0 lets CheckWin and the open count in RefeshTargetView test for exactly 0.
  for (auto& [id, count] : m_EliminateTarget)
    if (id == _id) count = std::max(count - 1, 0);
}

void LevelLogic::RefeshTargetView(int32_t _targetid) {
  // A level with a single target never opens the one-goal panel, and counting stops once it has
  // been shown.
  const bool countOpen = OneGoal && m_EliminateTarget.size() > 1;
  int32_t open = 0;
  int32_t p = 0;
  for (const auto& [id, count] : m_EliminateTarget) {
    if (id == _targetid) context_.LevelHud().RefeshEliminateTarget(p, count);
    if (countOpen && count != 0) ++open;
    ++p;
  }
  if (countOpen && open == 1) {
    OneGoal = false;
    context_.LevelHud().OpenOneGoal();
  }
}

bool LevelLogic::CheckWin() const {
  return std::all_of(m_EliminateTarget.begin(), m_EliminateTarget.end(), [](const auto& t) { return t.second == 0; });
}

void LevelLogic::AddScore(int32_t _score) {
  // Saturates, since a wrapped negative score would empty the bar and lose the stars.
  m_Score = tt::Mathf::SaturatingAdd(m_Score, _score);
  RefeshScore();
}

void LevelLogic::RefeshScore() {
  // A level without a positive grade shows an empty bar rather than NaN.
  const float fill = m_ThreeStarGrade > 0 ? static_cast<float>(m_Score) / m_ThreeStarGrade : 0.0f;
  context_.LevelHud().ProgressBar(tt::Mathf::Clamp(fill, 0.0f, 1.0f));
}

int32_t LevelLogic::GetStar() const {
  const auto& star = TScoreStarMgr::Instance().m_TScoreStar;
  if (!star) {
    Log::DebugError("LevelLogic.GetStar: the score-star row is not read; 0 stars");
    return 0;
  }
  const float g = m_ThreeStarGrade;
  const float score = static_cast<float>(m_Score);
  // The grade is scaled by each star's factor and tested from the top down: at grade 1000 a factor
  // of 0.5 needs a score of 500.
  if (g * star->ThreeStar <= score) return 3;
  if (g * star->TwoStar <= score) return 2;
  if (g * star->OneStar <= score) return 1;
  return 0;
}

int32_t LevelLogic::RandomCommonBallIndex() {
  return LevelText::WeightedIndex(m_CommonBallWeightScale, m_CommonBallWeightSum, kAnyEntries, random_);
}

int32_t LevelLogic::RandomSpecialBallIndex() {
  return LevelText::WeightedIndex(m_SpecialBallWeightScale, m_SpecialBallWeightSum, kTwoEntries, random_);
}

int32_t LevelLogic::RandomHoleBallID() {
  return GetIDByIndex(LevelText::WeightedIndex(m_HoleBallWeightScale, m_HoleBallWeightSum, kAnyEntries, random_));
}

int32_t LevelLogic::RandomHoleBallValue() {
  return GetValueByIndex(
      LevelText::WeightedIndex(m_HoleBallValueWeightScale, m_HoleValueWeightSum, kTwoEntries, random_));
}

int32_t LevelLogic::GetIDByIndex(int32_t _index) const {
  const int32_t key = KeyAt(m_HoleBallWeight, _index);
  if (key == -1) Log::DebugError("___  key = -1 ");
  return key;
}

int32_t LevelLogic::GetValueByIndex(int32_t _index) const { return KeyAt(m_HoleValueWeight, _index); }

int32_t LevelLogic::RandomCommonBallValue() {
  const int32_t index = RandomCommonBallIndex();
  if (index < 0) {
    Log::DebugError(What("CommonBallWeight") + ": no ball value can be drawn; dealing " +
                    std::to_string(kFallbackBallValue));
    return kFallbackBallValue;
  }
  // Index 0 gives 2 and index 3 gives 16; index 29 gives 2^30, the largest, and anything above is
  // held there.
  if (index + 1 > kMaxValueExponent) {
    Log::DebugError(What("CommonBallWeight") + ": index " + std::to_string(index) + " is beyond any ball value");
    return 1 << kMaxValueExponent;
  }
  return 1 << (index + 1);
}

int32_t LevelLogic::DealBallValue() {
  if (!ReadyBallVlues.empty()) {
    const int32_t v = ReadyBallVlues.front();
    ReadyBallVlues.pop_front();
    return v;
  }
  return RandomCommonBallValue();
}

bool LevelLogic::RandomSpecialBallID(int32_t& _itemID) {
  const int32_t index = RandomSpecialBallIndex();
  // The weight list may be longer than the five kinds: index 2 gives 11003, while index 5 has no
  // item id and is refused.
  if (index < 0 || index >= kSpecialBallKinds) {
    Log::DebugError("    " + std::to_string(index));
    _itemID = -1;
    return false;
  }
  _itemID = kSpecialBallFirstID + index;
  return true;
}

}  // namespace game
