/*
 * Moves props between the player's stock and the list prepared for the next level. Adding pays
 * from the stock before the count rises, and giving back by type lowers the count and returns one
 * prop. The overload that answers an id lowers the count without returning anything to the stock.
 */
#include "game/hub/PrepareLogic.h"

#include "Frame/store/JUserDataMgr.h"

namespace game {

void PrepareLogic::Ready() {
  PrepareBall = {{ItemType::Rocket, 0}, {ItemType::Dynamite, 0}, {ItemType::Bottle, 0}, {ItemType::Star, 0}};
}

int32_t* PrepareLogic::Find(ItemType type) {
  for (auto& [t, count] : PrepareBall)
    if (t == type) return &count;
  return nullptr;
}

bool PrepareLogic::AddPrePareBall(ItemType _ItemType, int32_t _addcount) {
  m_ItemType = _ItemType;
  int32_t* count = Find(_ItemType);
  if (!count) {
    PrepareBall.emplace_back(_ItemType, 0);
    // Adding an entry may move the whole vector, so the pointer is taken from the new last element
    // afterwards.
    count = &PrepareBall.back().second;
  }
  // When the stock refuses, the count stays as it was.
  if (!JUserDataMgr::Instance().UseProp(static_cast<int32_t>(_ItemType), 1)) return false;
  *count += _addcount;
  return true;
}

bool PrepareLogic::SubPrePareBall(ItemType _ItemType) {
  m_ItemType = _ItemType;
  int32_t* count = Find(_ItemType);
  // Nothing taken means nothing to give back (never a free prop from an empty slot).
  if (!count || *count <= 0) return false;
  JUserDataMgr::Instance().AddProp(static_cast<int32_t>(_ItemType), 1);
  *count -= 1;
  return true;
}

bool PrepareLogic::SubPrePareBall(int32_t& _id) {
  for (auto& [type, count] : PrepareBall) {
    if (count <= 0) continue;
    count -= 1;
    _id = static_cast<int32_t>(type);
    return true;
  }
  return false;
}

int32_t PrepareLogic::m_CacheStep() const {
  for (const auto& [type, count] : PrepareBall)
    if (type == ItemType::Step) return count;
  return 0;
}

}  // namespace game
