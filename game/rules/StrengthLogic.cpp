/*
 * Turns elapsed time into hearts, with one timer shared by both paths. InitStrength credits the
 * time since the stored timestamp and leaves the remainder in the timer; OnUpdate carries on from
 * there and adds a heart at 900 s. Heart counts live in JUserDataMgr and their changes are
 * announced by message. The countdown goes out in a message body that is built once in the
 * constructor.
 */
#include "game/rules/StrengthLogic.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "Frame/app/TimestampExt.h"
#include "Frame/store/JTimeDataMgr.h"
#include "Frame/store/JUserDataMgr.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"

namespace game {

StrengthLogic::StrengthLogic(const LevelContext& context) : context_(context) {
  Time.reserve(16);
  refeshTimeMsg_.msgId = static_cast<uint16_t>(RefeshMes::RefeshTime);
  // Refresh writes slot 0 through std::get<std::string>, which throws unless the slot already
  // holds a string.
  refeshTimeMsg_.objs.emplace_back(std::string());
  std::get<std::string>(refeshTimeMsg_.objs[0]).reserve(16);
}

void StrengthLogic::InitStrength() {
  if (JUserDataMgr::Instance().GetPowerCount() > m_StrengthCount - 1) return;
  const int64_t now = TimestampExt::ToTimestamp(TimestampExt::GetNowTime());
  const int64_t last = JTimeDataMgr::Instance().GetTimestamp();
  int64_t elapsed = tt::Mathf::SaturatingAdd(now, -last);
  if (elapsed < 0) {
    Log::Warning("StrengthLogic: the clock is " + std::to_string(-elapsed) +
                 " s behind the last pause; no offline time is counted");
    elapsed = 0;
  }
  elapsed = std::min<int64_t>(elapsed, INT32_MAX);
  // 2000 s away gives 2 hearts and starts the timer at 200.
  timer = static_cast<float>(elapsed % IntervalTime);
  AddPower(static_cast<int32_t>(elapsed / IntervalTime));
}

void StrengthLogic::OnUpdate(int32_t, float _time) {
  // Counted before the early returns, so time spent in a level still goes towards the next heart.
  timer += _time * 0.001f;
  if (context_.Play().IsRunning()) return;
  if (!context_.HeartViews().HasHeartViews()) return;
  refeshTimer += refeshTime;
  if (refeshTimer >= refeshTime) {
    refeshTimer -= refeshTime;
    Refresh();
  }
  if (timer >= static_cast<float>(IntervalTime)) {
    AddPower(1);
    // Zeroed rather than reduced by 900, so 1000 s in a level yield one heart and the other 100 s
    // are dropped.
    timer = 0;
  }
}

void StrengthLogic::Refresh() {
  if (JUserDataMgr::Instance().GetPowerCount() > m_StrengthCount - 1) {
    Time = kFullText;
  } else {
    // Truncated towards zero like the countdown always was; a timer past 900 s
    // (hearts not added during a level) shows 00:00, never a negative time.
    const float left = static_cast<float>(IntervalTime) - timer;
    const int32_t s = left <= 0 ? 0 : left >= static_cast<float>(IntervalTime) ? IntervalTime : static_cast<int32_t>(left);
    FormatCountdown(s, Time);
  }
  std::get<std::string>(refeshTimeMsg_.objs[0]).assign(Time);
  MessageSend::SendMessage(refeshTimeMsg_);
}

void StrengthLogic::FormatCountdown(int32_t seconds, std::string& out) {
  const int32_t s = std::clamp(seconds, 0, IntervalTime);
  char buf[16];
  // 65 s is below 600 and leaves 5 s over the minute, so both zeros are added: "01:05".
  std::snprintf(buf, sizeof buf, "%s%d%s%d", s < 600 ? "0" : "", s / 60, s % 60 < 10 ? ":0" : ":", s % 60);
  out.assign(buf);
}

void StrengthLogic::AddPower(int32_t _count) {
  auto& user = JUserDataMgr::Instance();
  // Saturating, so a huge _count ends at the cap of 5 instead of wrapping to a negative number.
  const int32_t hearts = tt::Mathf::SaturatingAdd(user.GetPowerCount(), _count);
  user.SetPowerCount(std::clamp(hearts, 0, static_cast<int32_t>(m_StrengthCount)));
  MessageSend::Send(static_cast<uint16_t>(RefeshMes::RefeshHeart));
}

void StrengthLogic::ConsumePower() {
  JUserDataMgr::Instance().UsePower(1);
  MessageSend::Send(static_cast<uint16_t>(RefeshMes::RefeshHeart));
}

}  // namespace game
