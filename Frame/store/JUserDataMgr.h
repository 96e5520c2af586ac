#pragma once
// The player's progress: level, gold, hearts, star-chest stars, piggy bank, props.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Frame/store/DataCtrl.h"

struct PropData {
  int32_t ID = 0;
  int32_t Count = 0;

  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("ID", s.ID);
    v("Count", s.Count);
  }
};

struct JUserData {
  // Decimal text of (milliseconds since 1970 UTC * 1000 + a random 0..9998). The
  // random part has a source of its own: the game's stream stays reproducible.
  static std::string NewUserID();

  std::string UserID;  // empty until the manager gives the player one
  int32_t FirstLogin = 1;
  int32_t Level = 1;
  int32_t Gold = 100;
  int32_t Power = 5;     // hearts
  int32_t Treasure = 0;  // stars collected towards the star chest
  int32_t PiggyBankNum = 0;
  int32_t RewardNum = 4;
  std::vector<PropData> Props;

  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("UserID", s.UserID);
    v("FirstLogin", s.FirstLogin);
    v("Level", s.Level);
    v("Gold", s.Gold);
    v("Power", s.Power);
    v("Treasure", s.Treasure);
    v("PiggyBankNum", s.PiggyBankNum);
    v("RewardNum", s.RewardNum);
    v("Props", s.Props);
  }
};

class JUserDataMgr : public DataCtrl<JUserDataMgr, JUserData> {
 public:
  static constexpr const char* kPath = "json/userData.json";
  static constexpr int32_t LevelLimt = 200;  // highest level SetLevel accepts
  // Highest level a stored record is read with: one past the last level, so a
  // player who finished every level keeps that.
  static constexpr int32_t kStoredLevelMax = LevelLimt + 1;
  static constexpr int32_t kPowerFull = 5;
  static constexpr int32_t kPiggyBankCap = 1000;

  std::string path() const override { return kPath; }
  // A record without an id (a new player) gets one at once, marked changed so the
  // next write keeps it: every launch until then reports the same player. Stored
  // values outside what the game can reach are brought into range when read
  // (level 1 … kStoredLevelMax, counters not below 0, the piggy bank at its cap).
  JUserData& Data() override;
  // The props store goes first, then this one, in one batch.
  void WriteData() override;

  int32_t GetLevel() { return Data().Level; }
  int32_t GetGoldCount() { return Data().Gold; }
  int32_t GetPowerCount() { return Data().Power; }
  int32_t GetTreasureCount() { return Data().Treasure; }
  int32_t GetPiggyBankNum() { return Data().PiggyBankNum; }
  int32_t GetRewardNum() { return Data().RewardNum; }
  std::string GetUserID() { return Data().UserID; }

  bool ISFirstLogin() { return Data().FirstLogin == 1; }
  void SetFirstLogin();

  void AddLevel(int32_t _level);
  void SubLevel();
  void SetLevel(int32_t _level);

  // Both post RefeshGold.
  void AddGoldCount(int32_t _goldCount);
  bool UseGold(int32_t _goldCount);

  void AddPowerCount(int32_t _powerCount);
  void SetPowerCount(int32_t _powerCount);
  bool UsePower(int32_t _powerCount);

  int32_t GetPropCount(int32_t _propID);
  void AddProp(int32_t _propID, int32_t _count);
  bool UseProp(int32_t _propID, int32_t _count);

  void AddTreasureCount(int32_t _num);
  void SetTreasureCount(int32_t _count);
  void ResetTreasureCount();

  void AddPiggyBankNum(int32_t _num);
  void SetPiggyBankNum(int32_t _num);  // writes the store at once
  void SubRewardNumTime(int32_t _rewardNum);

  // The level goals panel snapshots the save when it opens and restores it when
  // closed without playing; gold and props bought meanwhile survive the restore.
  void CopyData();
  void Buy(int32_t _id, int32_t _count);
  void BuyGold(int32_t _count);
  void RestoreData();

 private:
  PropData* FindProp(int32_t id);
  PropData& FindOrAppendProp(int32_t id);

  bool hasSnapshot_ = false;
  int32_t Level = 0;
  int32_t Power = 0;
  int32_t Treasure = 0;
  std::vector<std::pair<int32_t, int32_t>> Props;  // id -> count, in first-seen order
  std::vector<std::pair<int32_t, int32_t>> buys;
  int32_t m_cacheGold = 0;
};
