// The rule tables: a ball row for every value, the combo scores, the star
// thresholds and the system row.
#include <algorithm>
#include <set>

#include "game/content/Checker.h"

namespace game::content {

// Each table is tested only when it is present, and a missing row is reported before any of its
// fields is read.
void CheckRules(Checker& c, const Tables& t) {
  if (t.balls) {
    std::set<int32_t> values;
    for (auto& r : t.balls->rows) {
      values.insert(r->Value);
      if (r->Scale <= 0 || r->Mass <= 0) c.Problem("Tables/Balls " + std::to_string(r->ID) + ": scale and mass must be positive");
    }
    // Doubling from 2 visits the eleven ball values up to 2048. Values outside this series are not
    // reported, and duplicate rows collapse in the set.
    for (int v = 2; v <= 2048; v *= 2)
      if (!values.count(v)) c.Problem("Tables/Balls: no row for value " + std::to_string(v));
  }
  if (t.hits)
    for (int id = 1; id <= 3; ++id) {
      auto r = t.hits->Find(id);
      if (!r) c.Problem("Tables/HitScore: row " + std::to_string(id) + " missing");
      else if (r->DoubleHit != 0) c.Problem("Tables/HitScore: row " + std::to_string(id) + " must have DoubleHit 0");
    }
  if (t.stars) {
    auto r = t.stars->Find(1);
    // Equal thresholds are allowed: 0.5, 0.5 and 1 pass, while 0.6, 0.5 and 1 are reported.
    if (!r) c.Problem("Tables/ScoreStar: row 1 missing");
    else if (!(r->OneStar <= r->TwoStar && r->TwoStar <= r->ThreeStar && r->ThreeStar <= 1))
      c.Problem("Tables/ScoreStar: row 1 needs OneStar <= TwoStar <= ThreeStar <= 1");
  }
  if (t.system && !t.system->Find(1)) c.Problem("Tables/System: row 1 missing");
}

}  // namespace game::content
