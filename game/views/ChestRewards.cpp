/*
 * Turns a chest's award text into credited goods. RowFor picks the table row, Parse splits an
 * award text into id and count pairs, and Credit adds a pair to the player's data; kItems decides
 * which ids can be credited.
 */
#include "game/views/ChestRewards.h"

#include <charconv>

#include "Frame/store/JUserDataMgr.h"
#include "engine/core/Log.h"

namespace game {

namespace chest {

namespace {

constexpr Item kItems[] = {
    {kGoldID, "金币", "Atlas_Main/icon_gold", 0}, {11001, "炸弹", "Aims/special_dynamite", 1},
    {11002, "火箭", "Aims/special_rocket", 1},    {11003, "星星", "Aims/special_star", 1},
    {11004, "瓶子", "Aims/special_bottle", 1},    {13000, "锤子", "Aims/prop_hammer", 1},
    {13001, "战鼓", "Aims/prop_drum", 1},         {13002, "拳套", "Aims/prop_gloves", 1},
    {13003, "魔法棒", "Aims/prop_magicwand", 1},
};

// The whole text must be a number: "12a" fails because parsing stops before the end, and a value
// too large for int32_t fails through ec.
bool ReadInt(std::string_view s, int32_t& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc{} && p == end && !s.empty();
}

}  // namespace

int32_t RowFor(int32_t rewardNum, int32_t randomRow) {
  if (rewardNum >= 1 && rewardNum <= 4) return 9 - rewardNum;
  if (rewardNum > 4) return 5;  // more scripted chests than rows: the first one again
  return randomRow;
}

std::vector<Award> Parse(std::string_view award) {
  std::vector<Award> out;
  // Each pass cuts one part off the front, so "20001_50;;11001_2" gives {20001, 50}, skips the
  // empty part and then gives {11001, 2}.
  while (!award.empty()) {
    const size_t cut = award.find(';');
    const std::string_view part = award.substr(0, cut);
    award = cut == std::string_view::npos ? std::string_view{} : award.substr(cut + 1);
    if (part.empty()) continue;
    const size_t bar = part.find('_');
    Award a;
    if (bar == std::string_view::npos || !ReadInt(part.substr(0, bar), a.id) ||
        !ReadInt(part.substr(bar + 1), a.count) || a.count < 1) {
      Log::DebugError("chest award \"" + std::string(part) + "\" is not id_count; skipped");
      continue;
    }
    out.push_back(a);
  }
  return out;
}

const Item* Find(int32_t id) {
  for (const Item& item : kItems)
    if (item.id == id) return &item;
  return nullptr;
}

bool Credit(const Award& award) {
  // Looking the id up first means an unknown one changes no stored value.
  const Item* item = Find(award.id);
  if (!item) return false;
  JUserDataMgr& user = JUserDataMgr::Instance();
  if (item->slot == 0)
    user.AddGoldCount(award.count);
  else
    user.AddProp(award.id, award.count);
  return true;
}

}  // namespace chest

}  // namespace game
