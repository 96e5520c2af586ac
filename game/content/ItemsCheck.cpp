// Items and buildings: every model id the code uses has a row, and every row's
// template exists.
#include "Frame/assets/AddressAssetPath.h"
#include "game/content/Checker.h"

namespace game::content {

using Utils::Address::AddressAssetPath;

// Each table is optional: a null one skips its own block, while the ball template is looked for in
// every run.
void CheckItems(Checker& c, const Tables& t) {
  if (t.items) {
    std::vector<int32_t> used = {10001, 10002, 10003, 10004, 10005, 10006, 10007, 10008, 1009, 10010, 10011,
                                 11001, 11002, 11003, 11004, 11005, 12010, 12000, 14000, 14999, 14900};
    // These loops include both ends, so 13000 to 13006 adds seven ids to the list.
    for (int i = 13000; i <= 13006; ++i) used.push_back(i);
    for (int i = 15000; i <= 15005; ++i) used.push_back(i);
    for (int i = 14001; i <= 14005; ++i) used.push_back(i);
    for (int i = 14100; i <= 14111; ++i) used.push_back(i);
    for (int32_t id : used) t.NeedItem(c, id, "game code");
    for (auto& row : t.items->rows)
      NeedFile(c, AddressAssetPath::Format(AddressAssetPath::PrefabPathHead, row->AssetPath), "item " + std::to_string(row->id));
    // The walk also crosses the ids between the two building ranges, such as 14050, so a row
    // placed there has its Type tested too. Ids without a row are passed over, because the loop
    // over the used ids has already asked for the required ones. Type 1 to 5 passes; 0 or 6 is
    // reported.
    for (int id = 14001; id <= 14111; ++id)
      if (auto r = t.items->Find(id); r && (r->Type < 1 || r->Type > 5))
        c.Problem("item " + std::to_string(id) + ": building Type " + std::to_string(r->Type) + " is no footprint");
  }
  NeedFile(c, std::string(AddressAssetPath::BallPath), "ball template");
  if (t.builds)
    for (auto& r : t.builds->rows) {
      t.NeedItem(c, r->id, "Tables/Builds");
      NeedFile(c, AddressAssetPath::Format(AddressAssetPath::PrefabPathHead, r->AssetPath), "build " + std::to_string(r->id));
    }
  if (t.obstacles)
    for (auto& r : t.obstacles->rows) t.NeedItem(c, r->ID, "Tables/Obstacles");
}

}  // namespace game::content
