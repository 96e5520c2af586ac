#pragma once
// The special balls and extra steps the player takes from the stock into the next
// level. The ball logic drains the map while it deals.
#include <cstdint>
#include <utility>
#include <vector>

#include "game/context/LevelContext.h"
#include "game/rules/GameLogicBase.h"
#include "game/rules/ItemType.h"

namespace game {

class PrepareLogic : public GameLogicBase, public IPreparedBalls, public IPreparePanel {
 public:
  // Item type -> count taken into the level, in insertion order.
  std::vector<std::pair<ItemType, int32_t>> PrepareBall;
  ItemType m_ItemType = ItemType::None;

  // Fills the context's slots the prepared balls answer.
  void ProvideTo(LevelContext& c) {
    c.prepared = this;
    c.preparePanel = this;
  }
  // Rocket, Dynamite, Bottle, Star at 0, in this order.
  void Ready() override;
  bool AddPrePareBall(ItemType _ItemType, int32_t _addcount) override;
  bool SubPrePareBall(ItemType _ItemType) override;
  // The first entry above 0 loses one and is answered in `_id`.
  bool SubPrePareBall(int32_t& _id) override;
  void SetPrePareType(ItemType _type) override { m_ItemType = _type; }
  ItemType PrePareType() const override { return m_ItemType; }
  int32_t m_CacheStep() const override;

 private:
  int32_t* Find(ItemType type);
};

}  // namespace game
