/*
 * Turns an event kind and its positional arguments into the matching log record through one
 * switch. The integer overload casts and forwards to the enum one. Player id and gold come from
 * the shared user data, the time from Now, and the stage from a callback that has to be set
 * beforehand to count.
 */
#include "services/server/GetLogObject.h"

#include <algorithm>
#include <climits>

#include "Frame/app/AppConstant.h"
#include "Frame/app/TimestampExt.h"
#include "Frame/store/JUserDataMgr.h"
#include "engine/core/ProcessState.h"

namespace {

tt::ResettableStatic<std::function<int32_t()>> g_stageSource;

// The wire's time is 32-bit.
int32_t Now() {
  // Clamping makes a time beyond the 32-bit range stick at 2147483647 instead of wrapping to a
  // negative value.
  const int64_t t = TimestampExt::ToTimestamp(TimestampExt::GetNowTime());
  return static_cast<int32_t>(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
}

// Fits any record type that has userid, gold and time fields; a type lacking one fails to compile.
template <class R>
R WithGold() {
  auto& user = JUserDataMgr::Instance();
  R r;
  r.userid = user.GetUserID();
  r.gold = user.GetGoldCount();
  r.time = Now();
  return r;
}

// Shared by both prop events, so their argument order must stay the same: id first, then type.
template <class R>
R Prop(const tt::Objects& args) {
  R r;
  r.userid = JUserDataMgr::Instance().GetUserID();
  r.propid = tt::BoxInt(args, 0);
  r.type = tt::BoxInt(args, 1);
  r.time = Now();
  return r;
}

}  // namespace

void GetLogObject::SetStageSource(std::function<int32_t()> source) { g_stageSource = std::move(source); }

std::optional<LogRecord> GetLogObject::GetLogObejct(int32_t ctsEnum, const tt::Objects& args) {
  // A number that matches no enumerator passes through the cast and ends at the empty result below
  // the switch.
  return GetLogObejct(static_cast<CTSEnum>(ctsEnum), args);
}

std::optional<LogRecord> GetLogObject::GetLogObejct(CTSEnum ctsEnum, const tt::Objects& args) {
  switch (ctsEnum) {
    case CTSEnum::Req_Login: {
      Reg_Login r = WithGold<Reg_Login>();
      r.ver = AppConstant::Version;
      return r;
    }
    case CTSEnum::Req_WarInfo: {
      Req_WarInfo r;
      r.userid = JUserDataMgr::Instance().GetUserID();
      // Calling an empty std::function throws, so it is tested first and the stage falls back to
      // 0.
      const auto& stage = g_stageSource.get();
      r.stageid = stage ? stage() : 0;
      r.status = tt::BoxInt(args, 0);
      r.stars = tt::BoxInt(args, 1);
      r.leftsteps = tt::BoxInt(args, 2);
      r.time = Now();
      return r;
    }
    case CTSEnum::Req_AdGetPower: return WithGold<Req_AdGetPower>();
    case CTSEnum::Req_BuyPower: {
      Req_BuyPower r;
      auto& user = JUserDataMgr::Instance();
      r.userid = user.GetUserID();
      r.time = Now();
      r.powernum = tt::BoxInt(args, 0);
      r.gold = user.GetGoldCount();
      return r;
    }
    case CTSEnum::Req_StoreEnter: return WithGold<Req_StoreEnter>();
    case CTSEnum::Req_StoreBuy: return WithGold<Req_StoreBuy>();
    case CTSEnum::Req_OpenBank: return WithGold<Req_OpenBank>();
    case CTSEnum::Req_PropWarPrepare: return Prop<Req_PropWarPrepare>(args);
    case CTSEnum::Req_PropWar: return Prop<Req_PropWar>(args);
    case CTSEnum::Req_GuideSatge: {
      Req_GuideSatge r;
      r.userid = JUserDataMgr::Instance().GetUserID();
      r.guideid = tt::BoxLong(args, 0);
      r.time = Now();
      return r;
    }
  }
  return std::nullopt;
}
