/*
 * Translates event kinds to their wire command names and checks a text against those names. kNames
 * is indexed by the enum's value, so both must keep the same order.
 */
#include "services/server/LogRecords.h"

#include <iterator>

const char* CTSEnumName(CTSEnum e) {
  static constexpr const char* kNames[] = {"Req_Login",      "Req_WarInfo",  "Req_AdGetPower",     "Req_BuyPower",
                                           "Req_StoreEnter", "Req_StoreBuy", "Req_OpenBank",       "Req_PropWarPrepare",
                                           "Req_PropWar",    "Req_GuideSatge"};
  const auto i = static_cast<int32_t>(e);
  return i >= 0 && i < static_cast<int32_t>(std::size(kNames)) ? kNames[i] : nullptr;
}

bool IsCTSCommand(std::string_view name) {
  // The last enumerator bounds the loop; a kind added after it is rejected until this bound moves
  // too.
  for (int32_t i = 0; i <= static_cast<int32_t>(CTSEnum::Req_GuideSatge); ++i)
    if (name == CTSEnumName(static_cast<CTSEnum>(i))) return true;
  return false;
}
