#pragma once
// The balls of a level: dealing through the pipeline (the next ball in its slot,
// the current ball at the drop row), the drag and the drop, one BallBox per value,
// combos (double hits) with their score, energy and banners, the aim guide, value
// changes and the questions others ask about the board.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Physics.h"
#include "game/balls/BallBox.h"
#include "game/balls/BallTypes.h"
#include "game/balls/EntityLogicBase.h"
#include "game/context/LevelContext.h"

namespace game {

class Ball;
class BallLogic;
class HelpBall;
class HelpLine;

// What obstacles ask of the balls, answered from the ball logic.
class BallsForObstacles : public IObstacleBalls {
 public:
  explicit BallsForObstacles(BallLogic& balls) : balls_(balls) {}
  EntityPhysic* CreateABall(int32_t _id, int32_t _value) override;
  void AddActiveBall(EntityPhysic* ball) override;
  void SetBallIdle(EntityPhysic* ball) override;
  void CheckTargetBall(EntityPhysic* ball, bool _isTrophy) override;
  void ChangeValue(EntityPhysic* ball, int32_t _value) override;
  int32_t BallTypeOf(const EntityPhysic* ball) const override;
  int32_t BallValueOf(const EntityPhysic* ball) const override;
  float GetScaleByValue(int32_t _value) const override;
  int32_t GetValueByID(int32_t _id) const override;

 private:
  BallLogic& balls_;
};

// Everything it asks of the rest of the game (the level's rules, the game state,
// the obstacles, the energy meter, the board scene, the HUD, the prepared balls)
// goes through the context it is made with; the balls it hands out get the same
// context and reach this logic through it.
class BallLogic : public EntityLogicBase, public IBallBoard, public IBallPipeline {
 public:
  using BallPtr = std::shared_ptr<Ball>;

  static constexpr int32_t Count = 3;
  static constexpr float _DoubleHitTimes = 1000;
  static constexpr float CDTimes = 500;
  static constexpr int32_t m_BallTyps = 11;
  static constexpr float kDropSpeed = -18;  // launch of a released ball (EntityPhysic::AddForce)
  static constexpr float kDropJitter = 0.01f;
  static constexpr float kGuideCastDistance = 100;
  static constexpr float kGuideGap = 0.1f;
  static constexpr float kGuideSkin = 0.05f;
  static constexpr float kBannerSeconds = 2.0f;
  // A merge into this value or more, or the third merge of a combo on, bursts harder.

  explicit BallLogic(const LevelContext& context);
  ~BallLogic() override;

  // Fills the context's slots this logic answers (the ball board, the pipeline and
  // what obstacles ask of the balls).
  void ProvideTo(LevelContext& c);
  const LevelContext& Context() const { return context_; }

  // --- EntityLogicBase ---
  void OnUpdate_Entitys(float _milliseconds) override;
  void ResetEntity() override;           // not used: logs an error
  int32_t EntityLoadProgress() override;  // not used: logs an error, answers 0

  // --- level flow ---
  bool LoadComplete() const;
  void Active();
  void StartDeal() override;
  void OnPhysicsStep();
  bool UpdateCurrentBallPos(float offsetX) override;
  void ResetBallStartPos() override;
  void UndoBall() override;
  bool CheckStability() const;
  void HideBall() override;
  void ShowHelpBall() override;
  void WinHideHelp();
  void ResetAllBalls();

  // --- board ---
  Ball* GetNeedSpecialBall() override;
  Ball* ChangeValue(Ball* ball, int32_t value) override;
  Ball* GetRandomBall() const override;
  BallBox* GetBallBox(int32_t value) override;
  const BallBox* GetBallBox(int32_t value) const;
  // The logic keeps every ball it hands out until it is back in its pool, so a
  // caller may hold it by handle only (an ice block's or a hole's ball waiting
  // off the board); ResetAllBalls gives back those still out.
  BallPtr CreateABall(int32_t value) override;
  BallPtr CreateABall(int32_t id, int32_t value) override;
  void AddActiveBall(const BallPtr& ball) override;
  void RemoveBall(Ball* ball) override;
  void StartDoubleHit(tt::Vector3 pos, int32_t ballValue, int32_t score, bool addEnergy) override;
  int32_t DoubleHit() const override { return m_DoubleHit; }
  tt::Vector3 LastCompoundPos() const override { return m_LastCompoundPos; }
  void SpecialWentOff(int32_t ballType) override;
  const SpecialBallCounts& SpecialCounts() const override { return specialCounts_; }
  // All boxes, in value order 2 ... 2048.
  const std::array<BallBox, m_BallTyps>& Boxes() const { return m_AllActiveBalls; }
  int32_t BallCount() const;


  // Combo celebration of n merges: banner item id and sound id, 0 for none.
  static void DoubleHitCelebration(int32_t n, int32_t& bannerId, int32_t& soundId);

  // --- fields ---
  int32_t _count = 0;
  int32_t _max = 0;
  std::vector<Ball*> m_CheckBalls;
  int32_t Max64 = 6;
  int32_t m_DoubleHit = 0;
  float m_DoubleHitTimes = 0;
  bool m_StartDoubleHit = false;
  tt::Vector3 m_LastCompoundPos{};
  std::shared_ptr<HelpBall> m_HelpBall;
  std::shared_ptr<HelpLine> m_HelpLine;
  float cdtimer = 0;
  bool canDrop = false;
  BallPtr m_CurrentBall;
  BallPtr m_NextBall;
  tt::Vector3 m_CurrentBallPos{0, 5.5f, 0};
  tt::Vector3 m_NextBallPos{0, 7.2f, 0};

 private:
  void CreateNextBall(bool first);
  void UpdateHelp();
  void UpdateDoubleHit(float ms);
  void DoubleHifVfxPlay(int32_t n);
  void ReturnHelpBall();
  static void ReturnToPool(BallPtr& ball);
  void Own(const BallPtr& ball);

  // A ball handed out, and the pool generation it was handed out at: once that
  // changes the ball was given back and the entry is stale.
  struct OwnedBall {
    BallPtr ball;
    uint32_t generation = 0;
    bool Current() const;
  };

  const LevelContext& context_;
  BallsForObstacles forObstacles_{*this};
  std::array<BallBox, m_BallTyps> m_AllActiveBalls;
  std::vector<OwnedBall> m_OwnedBalls;
  SpecialBallCounts specialCounts_;
};

// Index of a ball value's box (2 -> 0 ... 2048 -> 10), -1 for other values.
int32_t BallBoxIndex(int32_t value);

}  // namespace game
