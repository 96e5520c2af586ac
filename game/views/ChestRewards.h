#pragma once
// What a star chest gives: the chest-table row an opening uses (the first four
// openings are scripted by the reward counter), its "id_count;id_count" award
// read leniently, and each item's name, icon, slot on the reward panel and store.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

namespace chest {

constexpr int32_t kStarsPerChest = 20;
constexpr int32_t kRowCount = 8;
constexpr int32_t kGoldID = 20001;

struct Award {
  int32_t id = 0;
  int32_t count = 0;
};

// Reward counter 4, 3, 2, 1 -> rows 5, 6, 7, 8; at 0 or below `randomRow` (1 to 8).
int32_t RowFor(int32_t rewardNum, int32_t randomRow);
// The pairs of an award text in order: empty parts are skipped, a part that is not
// two whole numbers joined by "_" (or has a count below 1) is logged and skipped.
std::vector<Award> Parse(std::string_view award);

struct Item {
  int32_t id;
  const char* name;    // shown under the icon
  const char* sprite;  // "Atlas/sprite"
  int slot;            // 0 the gold, 1 the item
};
// Null for an id the chest does not give.
const Item* Find(int32_t id);
// Credits the award to the gold or the item store; false for an unknown id.
bool Credit(const Award& award);

}  // namespace chest

}  // namespace game
