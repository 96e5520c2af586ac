#pragma once
// Hearts (lives): one regenerates every 900 s up to 5, also while the game is
// closed. Publishes the time to the next heart ("mm:ss", or "已满" when full) for
// the main screen and the heart panel.
#include <cstdint>
#include <functional>
#include <string>

#include "Frame/messages/MessageCtrl.h"
#include "game/rules/GameLogicBase.h"

// What the heart logic asks of the game; the hub fills these in. Unset hooks
// answer false (so nothing is published and no heart is added on the tick).
struct StrengthLogicHooks {
  std::function<bool()> IsRunning;      // the game state is `Running`
  std::function<bool()> HasHeartViews;  // the main screen's or the heart panel's controller exists
};

class StrengthLogic : public GameLogicBase {
 public:
  static constexpr int32_t IntervalTime = 900;  // seconds per heart
  static constexpr int32_t m_StrengthCount = 5;  // most hearts
  static constexpr float refeshTime = 60;
  static constexpr const char* kFullText = "已满";

  StrengthLogic();

  StrengthLogicHooks hooks;

  // Offline regeneration from the time of the last pause or quit; once, after the
  // first data load. A clock set back since then counts as no time passed.
  void InitStrength();
  void OnUpdate(int32_t i, float _time) override;
  // Hearts = min(hearts + _count, 5), never below 0; posts RefeshHeart.
  void AddPower(int32_t _count);
  // Uses one heart when there is one; posts RefeshHeart either way.
  void ConsumePower();

  const std::string& GetTime() const { return Time; }
  float GetTimer() const { return timer; }

  // "mm:ss" of `seconds` clamped to 0 … 900, written into `out` (its capacity is reused).
  static void FormatCountdown(int32_t seconds, std::string& out);

 private:
  void Refresh();

  float timer = 0;
  std::string Time;
  float refeshTimer = 0;
  MessageBody refeshTimeMsg_;  // RefeshTime with the text, reused every tick
};
