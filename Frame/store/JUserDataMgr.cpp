/*
 * Reads and changes the player's record through Data(), which on first access brings the loaded
 * numbers into range and gives a new player an id. The adders and setters mark dataChange, and the
 * record reaches the store with the next WriteData, after the props store. CopyData takes a
 * snapshot that RestoreData puts back, adding what Buy and BuyGold noted in between.
 */
#include "Frame/store/JUserDataMgr.h"

#include <algorithm>
#include <random>

#include "Frame/app/TimestampExt.h"
#include "Frame/messages/MessageCtrl.h"
#include "Frame/messages/MessageIds.h"
#include "Frame/store/JPropsDataMgr.h"
#include "engine/core/Math.h"
#include "engine/prefs/Prefs.h"

namespace {

using tt::Mathf::SaturatingAdd;

void PostRefeshGold() { MessageSend::Send(static_cast<uint16_t>(RefeshMes::RefeshGold)); }

void AddTo(std::vector<std::pair<int32_t, int32_t>>& counts, int32_t id, int32_t n) {
  for (auto& [key, count] : counts)
    if (key == id) {
      count = SaturatingAdd(count, n);
      return;
    }
  counts.emplace_back(id, n);
}

// A stored value outside [lo, hi] is read as the nearest bound, with a warning.
void ClampStored(int32_t& value, int32_t lo, int32_t hi, const char* field) {
  const int32_t clamped = std::clamp(value, lo, hi);
  if (clamped == value) return;
  Log::Warning(std::string(JUserDataMgr::kPath) + ": " + field + " " + std::to_string(value) + " is out of range, read as " +
               std::to_string(clamped));
  value = clamped;
}

void ClampStored(JUserData& d) {
  ClampStored(d.Level, 1, JUserDataMgr::kStoredLevelMax, "Level");
  ClampStored(d.Gold, 0, INT32_MAX, "Gold");
  ClampStored(d.Power, 0, INT32_MAX, "Power");
  ClampStored(d.Treasure, 0, INT32_MAX, "Treasure");
  ClampStored(d.PiggyBankNum, 0, JUserDataMgr::kPiggyBankCap, "PiggyBankNum");
  ClampStored(d.RewardNum, 0, INT32_MAX, "RewardNum");
  for (PropData& p : d.Props) ClampStored(p.Count, 0, INT32_MAX, "prop count");
}

}  // namespace

std::string JUserData::NewUserID() {
  static std::mt19937 own{std::random_device{}()};
  const int64_t ms = TimestampExt::NowUtcMilliseconds();
  // At 1700000000456 ms the id lies between 1700000000456000 and 1700000000465998.
  return std::to_string(ms * 1000 + std::uniform_int_distribution<int64_t>(0, 9998)(own));
}

JUserData& JUserDataMgr::Data() {
  // Must be read before the base call, which loads the record and fills _data.
  const bool firstRead = !_data;
  JUserData& d = DataCtrl::Data();
  // Only a fresh load is clamped, and without setting dataChange, so the stored text keeps its old
  // numbers until something marks the record changed.
  if (firstRead) ClampStored(d);
  if (d.UserID.empty()) {
    d.UserID = JUserData::NewUserID();
    dataChange = true;
  }
  return d;
}

void JUserDataMgr::WriteData() {
  tt::Prefs::Batch batch;
  JPropsDataMgr::Instance().WriteData();
  // Qualified so that it runs the base write and not this override again.
  DataCtrl::WriteData();
}

void JUserDataMgr::SetFirstLogin() {
  Data().FirstLogin = 0;
  dataChange = true;
}

void JUserDataMgr::AddLevel(int32_t _level) {
  // _level is the level just passed: 5 gives 6, and passing 3 later leaves 6. LevelLimt is not
  // applied, so passing 200 stores 201.
  Data().Level = std::max(Data().Level, SaturatingAdd(_level, 1));
  dataChange = true;
}

void JUserDataMgr::SubLevel() {
  Data().Level = std::max(1, SaturatingAdd(Data().Level, -1));
  dataChange = true;
}

void JUserDataMgr::SetLevel(int32_t _level) {
  Data().Level = std::min(_level, LevelLimt);
  dataChange = true;
}

void JUserDataMgr::AddGoldCount(int32_t _goldCount) {
  Data().Gold = SaturatingAdd(Data().Gold, _goldCount);
  dataChange = true;
  PostRefeshGold();
}

bool JUserDataMgr::UseGold(int32_t _goldCount) {
  // A negative price would be a hidden credit.
  if (_goldCount < 0 || Data().Gold < _goldCount) return false;
  // Cannot overflow: the check above leaves 0 <= _goldCount <= Gold.
  Data().Gold -= _goldCount;
  dataChange = true;
  PostRefeshGold();
  return true;
}

void JUserDataMgr::AddPowerCount(int32_t _powerCount) {
  int32_t power = SaturatingAdd(Data().Power, _powerCount);
  // 4 hearts plus 3 make 7, stored as 5.
  Data().Power = power > kPowerFull - 1 ? kPowerFull : power;
  dataChange = true;
}

void JUserDataMgr::SetPowerCount(int32_t _powerCount) {
  Data().Power = _powerCount;
  dataChange = true;
}

bool JUserDataMgr::UsePower(int32_t _powerCount) {
  if (_powerCount < 0 || Data().Power < _powerCount) return false;
  Data().Power -= _powerCount;
  dataChange = true;
  return true;
}

// The pointer leads into the Props vector and is void once an entry is added or the list is
// cleared.
PropData* JUserDataMgr::FindProp(int32_t id) {
  for (PropData& p : Data().Props)
    if (p.ID == id) return &p;
  return nullptr;
}

PropData& JUserDataMgr::FindOrAppendProp(int32_t id) {
  if (PropData* p = FindProp(id)) return *p;
  return Data().Props.emplace_back(PropData{id, 0});
}

int32_t JUserDataMgr::GetPropCount(int32_t _propID) {
  const PropData* p = FindProp(_propID);
  return p ? p->Count : 0;
}

void JUserDataMgr::AddProp(int32_t _propID, int32_t _count) {
  PropData& p = FindOrAppendProp(_propID);
  p.Count = SaturatingAdd(p.Count, _count);
  dataChange = true;
  // Registers the id in the props store as well, where it stays after the count is used up.
  JPropsDataMgr::Instance().AddProp(_propID);
}

bool JUserDataMgr::UseProp(int32_t _propID, int32_t _count) {
  // A prop the player lacks gets an entry with count 0 here even when the use then fails;
  // dataChange is left as it was in that case.
  PropData& p = FindOrAppendProp(_propID);
  if (_count < 0 || p.Count < _count) return false;
  p.Count -= _count;
  dataChange = true;
  return true;
}

void JUserDataMgr::AddTreasureCount(int32_t _num) {
  Data().Treasure = std::max(0, SaturatingAdd(Data().Treasure, _num));
  dataChange = true;
}

void JUserDataMgr::SetTreasureCount(int32_t _count) {
  Data().Treasure = _count;
  dataChange = true;
}

void JUserDataMgr::ResetTreasureCount() { SetTreasureCount(0); }

void JUserDataMgr::AddPiggyBankNum(int32_t _num) {
  Data().PiggyBankNum = std::min(kPiggyBankCap, SaturatingAdd(Data().PiggyBankNum, _num));
  dataChange = true;
}

void JUserDataMgr::SetPiggyBankNum(int32_t _num) {
  Data().PiggyBankNum = _num;
  dataChange = true;
  WriteData();
}

void JUserDataMgr::SubRewardNumTime(int32_t _rewardNum) {
  // Widened to 64 bits: 4 minus INT32_MIN is 2147483652, which the clamp then cuts to INT32_MAX.
  int64_t left = static_cast<int64_t>(Data().RewardNum) - _rewardNum;
  Data().RewardNum = static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX));
  dataChange = true;
}

void JUserDataMgr::CopyData() {
  const JUserData& d = Data();
  Level = d.Level;
  Power = d.Power;
  Treasure = d.Treasure;
  Props.clear();
  for (const PropData& p : d.Props) {
    auto it = std::find_if(Props.begin(), Props.end(), [&](const auto& e) { return e.first == p.ID; });
    if (it == Props.end())
      Props.emplace_back(p.ID, p.Count);
    else
      it->second = p.Count;
  }
  buys.clear();
  hasSnapshot_ = true;
}

void JUserDataMgr::Buy(int32_t _id, int32_t _count) { AddTo(buys, _id, _count); }

void JUserDataMgr::BuyGold(int32_t _count) { m_cacheGold = SaturatingAdd(m_cacheGold, _count); }

void JUserDataMgr::RestoreData() {
  // Without a snapshot there is nothing to go back to; restoring zeros would wipe
  // the player's level, hearts, stars and props.
  if (!hasSnapshot_) {
    Log::Warning("JUserDataMgr.RestoreData without CopyData: nothing restored");
    return;
  }
  JUserData& d = Data();
  d.Level = Level;
  d.Power = Power;
  d.Treasure = Treasure;
  d.Props.clear();
  // d.Props is empty here, so AddProp builds it anew: a snapshot count of 1 and a purchase of 3
  // give 4.
  for (const auto& [id, count] : Props) AddProp(id, count);
  for (const auto& [id, count] : buys) AddProp(id, count);
  // Gold is not in the snapshot, so the current amount stays and BuyGold's total is added: 70 left
  // and 500 noted give 570.
  d.Gold = SaturatingAdd(d.Gold, m_cacheGold);
  // Cleared so that a second restore from the same snapshot does not add the purchases again.
  m_cacheGold = 0;
  buys.clear();
  dataChange = true;
}
