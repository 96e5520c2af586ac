#pragma once
// Hearts (lives): one regenerates every 900 s up to 5, also while the game is
// closed. Publishes the time to the next heart ("mm:ss", or "已满" when full) for
// the main screen and the heart panel.
#include <cstdint>
#include <string>

#include "Frame/messages/MessageCtrl.h"
#include "game/context/LevelContext.h"
#include "game/rules/GameLogicBase.h"

namespace game {

// It publishes and regenerates on the tick only outside play and while a panel that
// shows hearts exists (the game state and the panels through its context).
class StrengthLogic : public GameLogicBase, public IHearts {
 public:
  static constexpr int32_t IntervalTime = 900;  // seconds per heart
  static constexpr int32_t m_StrengthCount = 5;  // most hearts
  static constexpr float refeshTime = 60;
  static constexpr const char* kFullText = "已满";

  explicit StrengthLogic(const LevelContext& context);

  // Offline regeneration from the time of the last pause or quit; once, after the
  // first data load. A clock set back since then counts as no time passed.
  void InitStrength();
  void OnUpdate(int32_t i, float _time) override;
  // Hearts = min(hearts + _count, 5), never below 0; posts RefeshHeart.
  void AddPower(int32_t _count);
  // Uses one heart when there is one; posts RefeshHeart either way.
  void ConsumePower() override;

  const std::string& GetTime() const override { return Time; }
  float GetTimer() const { return timer; }

  // "mm:ss" of `seconds` clamped to 0 … 900, written into `out` (its capacity is reused).
  static void FormatCountdown(int32_t seconds, std::string& out);

 private:
  void Refresh();

  const LevelContext& context_;
  float timer = 0;
  std::string Time;
  float refeshTimer = 0;
  MessageBody refeshTimeMsg_;  // RefeshTime with the text, reused every tick
};

}  // namespace game
