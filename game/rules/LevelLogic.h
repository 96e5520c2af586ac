#pragma once
// The rules of the level being played: level and scene, steps (balls) left, the
// elimination targets, score and stars, and the four weighted tables new ball
// values, special balls and hole contents are drawn from. Created once by the hub
// and reused for every level; it does nothing on the hub tick.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "Frame/tables/TXTReadMgr.h"
#include "game/context/LevelContext.h"
#include "game/rules/GameLogicBase.h"
#include "game/rules/LevelText.h"

namespace game {

// It answers the board and the panels through the context's level interfaces, and
// reaches the prepared balls, the game state, the board's step counter and the
// HUD through the context it is made with.
class LevelLogic : public GameLogicBase,
                   public ILevelInfo,
                   public IBallRules,
                   public ILevelTargets,
                   public ILevelDraws,
                   public IPanelLevel,
                   public IBonusRules {
 public:
  // Called once the level row has been read: true when the level can start, false
  // when the table has no row for it (logged; the level must not be started).
  using RefeshLevelCallBack = std::function<void(bool loaded)>;

  static constexpr int32_t kMaxTargets = 3;      // target slots on the HUD
  static constexpr int32_t kCutStepMs = 500;     // step counter roll per dropped ball
  static constexpr int32_t kLastTenSteps = 10;
  static constexpr int32_t kSpecialBallFirstID = 11001;
  static constexpr int32_t kSpecialBallKinds = 5;
  static constexpr int32_t kFallbackBallValue = 2;

  explicit LevelLogic(const LevelContext& context);
  // Fills the context's slots this logic answers (the level, its rules, targets and draws).
  void ProvideTo(LevelContext& c);
  ~LevelLogic() override;
  LevelLogic(const LevelLogic&) = delete;  // pending row loads answer this object
  LevelLogic& operator=(const LevelLogic&) = delete;

  // The engine random by default; tests script it.
  void SetRandomSource(RandomIntSource random);

  void SetLevelID(int32_t _levelID, int32_t _star) override;
  // Loads the current level's row, then calls `_back`. Resets score, the extra-ball
  // offer and the one-goal flag at once. Only the latest request is answered.
  void RefeshLevel(RefeshLevelCallBack _back) override;
  void ReadLevelCB(Utils::Tables::RowPtr<TXTData::TLevels> row);
  bool HasLevel() const { return m_TLevels != nullptr; }

  // The level being played.
  int32_t LevelID() const override { return m_LevelID; }
  int32_t StepsLeft() const override { return m_Step; }
  float BallScale() const override { return LevelBallScale; }

  // Steps.
  bool CutStep() override;
  bool WinCutStep() override;
  void SetStep(int32_t num) override { m_Step = num; }
  void SetSurplusStep() { SurplusStep = m_Step; }
  bool ExtraBallsOffered() const override { return FirstAddStep; }

  // Targets.
  bool ISTarget(int32_t _id, int32_t& _index) const override;
  void CutTargetCount(int32_t _id) override;
  void RefeshTargetView(int32_t _targetid) override;
  const Targets& EliminateTargets() const override { return m_EliminateTarget; }
  bool CheckWin() const;

  // Score and stars.
  void AddScore(int32_t _score) override;
  void RefeshScore();
  int32_t GetStar() const override;
  int32_t Score() const override { return m_Score; }

  // Weighted draws; -1 when the table cannot be drawn from.
  int32_t RandomCommonBallIndex();
  int32_t RandomSpecialBallIndex();
  int32_t RandomHoleBallID() override;
  int32_t RandomHoleBallValue() override;
  int32_t GetIDByIndex(int32_t _index) const;
  int32_t GetValueByIndex(int32_t _index) const;

  // The value of the next dealt ball: the next scripted value while there are
  // any, otherwise 2^(RandomCommonBallIndex() + 1). A table that cannot be drawn
  // from is logged and deals 2, never a ball of value -1.
  int32_t DealBallValue() override;
  // 2^(RandomCommonBallIndex() + 1), with the same fallback.
  int32_t RandomCommonBallValue();
  // The item id of a random special ball (11001 + index). False, with the error
  // "    " + index, when the draw gives no special ball.
  bool RandomSpecialBallID(int32_t& _itemID) override;

  // Fields (the rules' state, read by the ball, obstacle, energy and HUD logic).
  Utils::Tables::RowPtr<TXTData::TLevels> m_TLevels;
  int32_t m_LevelID = 0;
  int32_t m_SceneID = 0;
  int32_t m_Step = 0;
  IntPairs m_EliminateTarget;  // item id -> remaining count; position = HUD slot
  std::vector<int32_t> m_CommonBallWeight;
  int32_t m_CommonBallWeightSum = 0;
  std::vector<int32_t> m_CommonBallWeightScale;
  std::vector<int32_t> m_SpecialBallWeight;
  int32_t m_SpecialBallWeightSum = 0;
  std::vector<int32_t> m_SpecialBallWeightScale;
  IntPairs m_HoleBallWeight;  // ball item id -> weight
  int32_t m_HoleBallWeightSum = 0;
  std::vector<int32_t> m_HoleBallWeightScale;
  IntPairs m_HoleValueWeight;  // ball value -> weight
  int32_t m_HoleValueWeightSum = 0;
  std::vector<int32_t> m_HoleBallValueWeightScale;
  RefeshLevelCallBack m_CallBack;
  float m_ThreeStarGrade = 0;
  int32_t m_Score = 0;
  bool FirstAddStep = true;  // the one extra-balls offer is still available
  bool OneGoal = true;       // the one-goal-left panel has not been shown yet
  float StartTime = 0;       // seconds since start when the level began loading
  std::deque<int32_t> ReadyBallVlues;
  float LevelBallScale = 1;
  int32_t SurplusStep = 0;
  int32_t Index = 0;  // balls dropped so far in level 1

 private:
  void LoadTargets(const TXTData::TLevels& row);
  void CommonBall(const TXTData::TLevels& row);
  void SpecailBall(const TXTData::TLevels& row);
  void HoleBall(const TXTData::TLevels& row);
  void HoleValue(const TXTData::TLevels& row);
  void ReadBall(const TXTData::TLevels& row);
  void ReadBallScale(const TXTData::TLevels& row);
  std::string What(const char* column) const;

  const LevelContext& context_;
  RandomIntSource random_;
  std::vector<int32_t> pairWeights_;  // scratch for the pair tables' running sums
  int32_t request_ = 0;               // answers to older RefeshLevel calls are ignored
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace game
