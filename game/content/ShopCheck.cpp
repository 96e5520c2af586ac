// The star chests, the shop, its icons and the commodities: every reward and
// pack item names an item of Tables/Items.
#include "game/content/Checker.h"
#include "game/views/ChestRewards.h"

namespace game::content {

void CheckShop(Checker& c, const Tables& t) {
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
  // A pack's first pair is its headline gold; the others are items the page shows
  // with their icon (Tables/ShopIcon is keyed by item id).
  if (t.shop)
    for (auto& r : t.shop->rows) {
      const std::string who = "Tables/Shop " + std::to_string(r->ID);
      std::vector<std::pair<int32_t, int32_t>> pairs;
      if (!Pairs(r->Content, pairs)) c.Problem(who + ": malformed pair list \"" + r->Content + "\"");
      for (size_t i = 1; i < pairs.size(); ++i) {
        t.NeedItem(c, pairs[i].first, who);
        if (t.shopIcons && !t.shopIcons->Find(pairs[i].first))
          c.Problem(who + ": item " + std::to_string(pairs[i].first) + " has no Tables/ShopIcon row");
      }
    }
  if (t.commodits)
    for (auto& r : t.commodits->rows) t.NeedItem(c, r->ID, "Tables/Commodit");
}

}  // namespace game::content
