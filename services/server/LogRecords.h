#pragma once
// The play events reported to the game server, and the queue they wait in.
// Field names are the wire names; each record lists its fields in wire order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The event kinds; a member's name is the command sent on the wire.
enum class CTSEnum : int32_t {
  Req_Login = 0,
  Req_WarInfo = 1,
  Req_AdGetPower = 2,
  Req_BuyPower = 3,
  Req_StoreEnter = 4,
  Req_StoreBuy = 5,
  Req_OpenBank = 6,
  Req_PropWarPrepare = 7,
  Req_PropWar = 8,
  Req_GuideSatge = 9,
};

// "Req_Login" … "Req_GuideSatge"; null for a value outside the enum.
const char* CTSEnumName(CTSEnum e);
// One of the ten command names.
bool IsCTSCommand(std::string_view name);

struct Reg_Login {
  std::string userid;
  int64_t gold = 0;
  int32_t time = 0;
  std::string ver;
  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("userid", s.userid);
    v("gold", s.gold);
    v("time", s.time);
    v("ver", s.ver);
  }
};

struct Req_WarInfo {
  std::string userid;
  int32_t stageid = 0;
  int32_t status = 0;  // 2 start, 4 win, 5 fail
  int32_t stars = 0;
  int32_t leftsteps = 0;
  int32_t time = 0;
  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("userid", s.userid);
    v("stageid", s.stageid);
    v("status", s.status);
    v("stars", s.stars);
    v("leftsteps", s.leftsteps);
    v("time", s.time);
  }
};

// Req_AdGetPower, Req_StoreEnter and Req_OpenBank share this shape.
template <int Kind>
struct GoldEvent {
  std::string userid;
  int64_t gold = 0;
  int32_t time = 0;
  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("userid", s.userid);
    v("gold", s.gold);
    v("time", s.time);
  }
};
using Req_AdGetPower = GoldEvent<2>;
using Req_StoreEnter = GoldEvent<4>;
using Req_OpenBank = GoldEvent<6>;

struct Req_BuyPower {
  std::string userid;
  int32_t time = 0;
  int32_t powernum = 0;
  int64_t gold = 0;
  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("userid", s.userid);
    v("time", s.time);
    v("powernum", s.powernum);
    v("gold", s.gold);
  }
};

struct Req_StoreBuy {
  std::string userid;
  int64_t gold = 0;
  int32_t giftid = 0;
  int32_t paynum = 0;
  int32_t time = 0;
  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("userid", s.userid);
    v("gold", s.gold);
    v("giftid", s.giftid);
    v("paynum", s.paynum);
    v("time", s.time);
  }
};

// Req_PropWarPrepare (pre-level special balls) and Req_PropWar (in-level props,
// extra balls) share this shape; type 1 bought, 2 used.
template <int Kind>
struct PropEvent {
  std::string userid;
  int32_t propid = 0;
  int32_t type = 0;
  int32_t time = 0;
  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("userid", s.userid);
    v("propid", s.propid);
    v("type", s.type);
    v("time", s.time);
  }
};
using Req_PropWarPrepare = PropEvent<7>;
using Req_PropWar = PropEvent<8>;

struct Req_GuideSatge {
  std::string userid;
  int64_t guideid = 0;
  int32_t time = 0;
  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("userid", s.userid);
    v("guideid", s.guideid);
    v("time", s.time);
  }
};

// The heartbeat's record; never queued.
struct Req_heart {
  std::string userid;
  std::string ver;
  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("userid", s.userid);
    v("ver", s.ver);
  }
};

using LogRecord = std::variant<Reg_Login, Req_WarInfo, Req_AdGetPower, Req_BuyPower, Req_StoreEnter, Req_StoreBuy,
                               Req_OpenBank, Req_PropWarPrepare, Req_PropWar, Req_GuideSatge>;

// Lists of records; they take no part in the link.
template <class R>
struct RecordList {
  std::vector<R> Datas;
};
using Reg_Logins = RecordList<Reg_Login>;
using Req_WarInfos = RecordList<Req_WarInfo>;
using Req_AdGetPowers = RecordList<Req_AdGetPower>;
using Req_BuyPowers = RecordList<Req_BuyPower>;
using Req_StoreEnters = RecordList<Req_StoreEnter>;
using Req_StoreBuys = RecordList<Req_StoreBuy>;
using Req_OpenBanks = RecordList<Req_OpenBank>;
using Req_PropWarPrepares = RecordList<Req_PropWarPrepare>;
using Req_PropWars = RecordList<Req_PropWar>;
using Req_GuideSatges = RecordList<Req_GuideSatge>;

// One queued event: the command and the record's compact JSON text.
struct ReqData {
  std::string cmd;
  std::string data;
  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("cmd", s.cmd);
    v("data", s.data);
  }
};

// The outbound queue, saved under "PostLogData".
struct Req_Datas {
  std::vector<ReqData> Datas;
  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("Datas", s.Datas);
  }
};

// Server answer; `state` 1 acknowledges the posted event.
struct RspTest {
  std::string code;
  std::string error;
  int32_t state = 0;
  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("code", s.code);
    v("error", s.error);
    v("state", s.state);
  }
};
