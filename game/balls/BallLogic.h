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
#include "game/balls/BallHooks.h"
#include "game/balls/BallTypes.h"
#include "game/balls/EntityLogicBase.h"

class LevelLogic;

namespace game {

class Ball;
class HelpBall;
class HelpLine;

class BallLogic : public EntityLogicBase {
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
  static constexpr float kEffectSeconds = 1.0f;
  static constexpr float kBannerSeconds = 2.0f;
  // A merge into this value or more, or the third merge of a combo on, bursts harder.
  static constexpr int32_t kBigMergeValue = 128;
  static constexpr int32_t kBigMergeCombo = 3;

  BallLogic();
  ~BallLogic() override;

  // The level rules this logic deals, spends steps and scores through; may be
  // null (tools), then nothing is dealt and no step is granted.
  void SetLevelLogic(LevelLogic* level) { m_LevelLogic = level; }
  LevelLogic* GetLevelLogic() const { return m_LevelLogic; }
  BallLogicHooks hooks;

  // --- EntityLogicBase ---
  void OnUpdate_Entitys(float _milliseconds) override;
  void ResetEntity() override;           // not used: logs an error
  int32_t EntityLoadProgress() override;  // not used: logs an error, answers 0

  // --- level flow ---
  bool LoadComplete() const;
  void Active();
  void StartDeal();
  void OnPhysicsStep();
  bool UpdateCurrentBallPos(float offsetX);
  void ResetBallStartPos();
  void UndoBall();
  bool CheckStability() const;
  void HideBall();
  void ShowHelpBall();
  void WinHideHelp();
  void ResetAllBalls();

  // --- board ---
  Ball* GetNeedSpecialBall();
  Ball* ChangeValue(Ball* ball, int32_t value);
  Ball* GetRandomBall() const;
  BallBox* GetBallBox(int32_t value);
  const BallBox* GetBallBox(int32_t value) const;
  // The logic keeps every ball it hands out until it is back in its pool, so a
  // caller may hold it by handle only (an ice block's or a hole's ball waiting
  // off the board); ResetAllBalls gives back those still out.
  BallPtr CreateABall(int32_t value);
  BallPtr CreateABall(int32_t id, int32_t value);
  void AddActiveBall(const BallPtr& ball);
  void RemoveBall(Ball* ball);
  void StartDoubleHit(tt::Vector3 pos, int32_t ballValue, int32_t score, bool addEnergy);
  // All boxes, in value order 2 ... 2048.
  const std::array<BallBox, m_BallTyps>& Boxes() const { return m_AllActiveBalls; }
  int32_t BallCount() const;

  // --- what balls ask of their logic ---
  float LevelBallScale() const;
  int32_t LevelID() const;
  bool IsRunning() const { return hooks.IsRunning && hooks.IsRunning(); }
  bool IsGameWin() const { return hooks.IsGameWin && hooks.IsGameWin(); }
  void PlayEffect(EffectType type, tt::Vector3 pos, tt::Quaternion rot, float seconds) const;
  // Per-depth scratch for the chain-value queries, and one for attacks.
  std::vector<tt::Collider*>& QueryScratch(int depth);
  static constexpr int kQueryDepths = 13;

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

  std::array<BallBox, m_BallTyps> m_AllActiveBalls;
  std::vector<OwnedBall> m_OwnedBalls;
  LevelLogic* m_LevelLogic = nullptr;
  std::array<std::vector<tt::Collider*>, kQueryDepths> queryScratch_;
};

// Index of a ball value's box (2 -> 0 ... 2048 -> 10), -1 for other values.
int32_t BallBoxIndex(int32_t value);

}  // namespace game
