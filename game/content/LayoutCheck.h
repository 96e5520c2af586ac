#pragma once
// Checks of one level layout ("MapDataTables/DLevel_N"): kinds, board bounds, the
// Relevance text of every kind, item ids, chain anchors, sounds the kinds play, and
// what the layout can count towards the level's targets.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Frame/tables/TXTData.h"

namespace game::content {

// What a layout is checked against.
struct LayoutTables {
  std::function<bool(int32_t)> hasItem;   // a row of Tables/Items
  std::function<bool(int32_t)> hasSound;  // a row of Tables/Sounds
  // The Type of the item's row of Tables/Obstacles; false when it has none.
  std::function<bool(int32_t, int32_t&)> obstacleType;
  std::function<bool(int32_t)> hasBallSize;  // a row of Tables/Balls for that value
};

struct LayoutFacts {
  // Item id -> how many target counts the layout can produce for it.
  std::map<int32_t, int32_t> countable;
  int32_t holes = 0;
  // Decorative obstacles held in ice (where, item): once freed they stay on the
  // board for good unless the level counts them as targets.
  std::vector<std::pair<std::string, int32_t>> heldDecorations;
  int32_t Countable(int32_t id) const {
    auto it = countable.find(id);
    return it == countable.end() ? 0 : it->second;
  }
};

// Rows a layout may have: the board (8.8 x 12 units) holds about a hundred of
// the smallest obstacles, and every row is a body the physics steps each frame.
inline constexpr size_t kMaxLayoutRows = 100;

LayoutFacts CheckLayout(const std::string& who, const std::vector<const TXTData::TLevelPos*>& rows,
                        const LayoutTables& tables, const std::function<void(const std::string&)>& problem);

}  // namespace game::content
