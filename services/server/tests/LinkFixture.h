/*
 * Gives the link's tests a fixed world, so that the JSON of a record can be compared as exact
 * text. LinkFixture sets the clock, player and stage that the records draw on, and EveryKind pairs
 * each event kind with arguments and the text they must produce. The two belong together: a
 * changed value in SetUp needs the same change in the expected texts.
 */
#pragma once
// A fresh process with a known player, clock and level, and one event of each kind
// with the compact JSON its record must have.
#include <vector>

#include "Frame/app/TimestampExt.h"
#include "Frame/store/JUserDataMgr.h"
#include "engine/core/Box.h"
#include "services/server/GetLogObject.h"
#include "services/server/LogRecords.h"
#include "testkit/TestKit.h"

namespace linktest {

// In seconds, as the records' time field carries it.
constexpr int64_t kNow = 1'700'000'000;

struct RecordCase {
  CTSEnum kind;
  // Given in the order the kind expects: for Req_WarInfo {4, 3, 7} becomes status 4, stars 3 and
  // leftsteps 7.
  tt::Objects args;
  const char* json;
};

inline const std::vector<RecordCase>& EveryKind() {
  // Built once and shared by the tests. The "ver" text is not set by the fixture, so it has to
  // follow the version the login record carries.
  static const std::vector<RecordCase> cases = {
      {CTSEnum::Req_Login, {}, R"({"userid":"17000000000001234","gold":250,"time":1700000000,"ver":"0.1"})"},
      {CTSEnum::Req_WarInfo, {4, 3, 7},
       R"({"userid":"17000000000001234","stageid":12,"status":4,"stars":3,"leftsteps":7,"time":1700000000})"},
      {CTSEnum::Req_AdGetPower, {}, R"({"userid":"17000000000001234","gold":250,"time":1700000000})"},
      {CTSEnum::Req_BuyPower, {5}, R"({"userid":"17000000000001234","time":1700000000,"powernum":5,"gold":250})"},
      {CTSEnum::Req_StoreEnter, {}, R"({"userid":"17000000000001234","gold":250,"time":1700000000})"},
      {CTSEnum::Req_StoreBuy, {}, R"({"userid":"17000000000001234","gold":250,"giftid":0,"paynum":0,"time":1700000000})"},
      {CTSEnum::Req_OpenBank, {}, R"({"userid":"17000000000001234","gold":250,"time":1700000000})"},
      {CTSEnum::Req_PropWarPrepare, {2, 1}, R"({"userid":"17000000000001234","propid":2,"type":1,"time":1700000000})"},
      {CTSEnum::Req_PropWar, {4, 2}, R"({"userid":"17000000000001234","propid":4,"type":2,"time":1700000000})"},
      {CTSEnum::Req_GuideSatge, {int64_t{90005}}, R"({"userid":"17000000000001234","guideid":90005,"time":1700000000})"},
  };
  return cases;
}

class LinkFixture : public tt::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    TimestampExt::SetUtcOffsetOverride(8 * 3600);
    // The clock works in milliseconds, hence the factor 1000; the offset above is 28800 seconds,
    // eight hours.
    TimestampExt::SetClockOverride([] { return kNow * 1000; });
    auto& user = JUserDataMgr::Instance().Data();
    user.UserID = "17000000000001234";
    user.Gold = 250;
    // Source of the "stageid":12 in the expected Req_WarInfo text.
    GetLogObject::SetStageSource([] { return 12; });
  }
};

}  // namespace linktest
