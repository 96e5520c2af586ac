// The star chests, the shop, its icons and the commodities: every reward and
// content names an item of Tables/Items.
#include "game/content/Checker.h"
#include "game/views/ChestRewards.h"

namespace game::content {

void CheckShop(Checker& c, const Tables& t) {
  auto checkPairs = [&](const std::string& who, const std::string& text) {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    if (!Pairs(text, pairs)) c.Problem(who + ": malformed pair list \"" + text + "\"");
    for (auto& [id, n] : pairs) t.NeedItem(c, id, who);
  };
  if (t.chests) {
    for (int id = 1; id <= 8; ++id)
      if (!t.chests->Find(id)) c.Problem("Tables/Chest: row " + std::to_string(id) + " missing");
    // A chest gives gold (its own id) and the items its panel can show.
    for (auto& r : t.chests->rows) {
      const std::string who = "Tables/Chest " + std::to_string(r->ID);
      std::vector<std::pair<int32_t, int32_t>> pairs;
      if (!Pairs(r->Award, pairs)) c.Problem(who + ": malformed pair list \"" + r->Award + "\"");
      for (auto& [id, n] : pairs) {
        if (!chest::Find(id)) c.Problem(who + ": item " + std::to_string(id) + " is no chest reward");
        else if (id != chest::kGoldID) t.NeedItem(c, id, who);
      }
    }
  }
  if (t.shop)
    for (auto& r : t.shop->rows) {
      checkPairs("Tables/Shop " + std::to_string(r->ID), r->Content);
      if (t.shopIcons && !t.shopIcons->Find(r->ID)) c.Problem("Tables/Shop " + std::to_string(r->ID) + ": no ShopIcon row");
    }
  if (t.commodits)
    for (auto& r : t.commodits->rows) t.NeedItem(c, r->ID, "Tables/Commodit");
}

}  // namespace game::content
