// The level map: every position is "x,y", and each column ends at its first
// empty cell.
#include "game/content/Checker.h"

namespace game::content {

void CheckMap(Checker& c, const Tables& t) {
  using namespace Utils::Tables;
  if (!t.tree) return;
  bool firstEnded = false, otherEnded = false;
  for (auto& r : t.tree->rows)
    for (auto [cell, ended] : {std::pair{&r->FirstLevelPos, &firstEnded}, std::pair{&r->OtherLevelPos, &otherEnded}}) {
      if (cell->empty()) {
        *ended = true;
        continue;
      }
      auto xy = SplitCells(*cell, ',');
      float v;
      std::string why;
      if (xy.size() != 2 || !ParseFloat(xy[0], v, why) || !ParseFloat(xy[1], v, why))
        c.Problem("Tables/TreeLevelPos " + std::to_string(r->ID) + ": position \"" + *cell + "\" is not x,y");
      if (*ended) c.Problem("Tables/TreeLevelPos " + std::to_string(r->ID) + ": position after an empty cell");
    }
}

}  // namespace game::content
