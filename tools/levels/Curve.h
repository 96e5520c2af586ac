#pragma once
// The difficulty curve: a committed table that says, per band of levels, which
// obstacle kinds play, what a level asks and how often the bot should win it.
// `tt_levels` designs levels 31-200 from it; the level lab draws its target line.
#include <cstdint>
#include <string>
#include <vector>

namespace tt::levels {

struct Range {
  double lo = 0, hi = 0;
  double At(double t) const { return lo + (hi - lo) * t; }
};

struct Band {
  int from = 0, to = 0;
  Range win;                       // target win rate, from the band's first level to its last
  std::vector<std::string> kinds;  // kinds the band's levels draw from
  std::string introduces;          // a kind first met at `from` (its level gets the map hint)
  Range hp;                        // hit points of the breakable kinds
  Range slots;                     // obstacles on the board
  Range fill;                      // share of the countable obstacles the goals ask for
  std::string weights;             // CommonBallWeight
  std::string specials;            // SpecialBallWeight
  std::string holes;               // HoleIDWeight once special balls play (ids from 11001 are special balls)
};

struct Curve {
  int first = 31, last = 200;  // the levels the tool designs; the bands may start earlier
  uint64_t seed = 1;
  int hardEvery = 5;        // every N-th level is a hard one
  double hardDip = 0.08;    // ... whose target win rate is this much lower
  double breather = 0.06;   // the level after a hard one: one target, this much easier
  double tolerance = 0.1;   // tuning leaves a level alone this close to its target ...
  double ceiling = 1, floor = 0;  // ... unless it wins more (less) often than this
  std::vector<Band> bands;  // in level order, without gaps

  const Band* BandOf(int level) const;
  bool IsHard(int level) const { return hardEvery > 0 && level % hardEvery == 0; }
  bool IsBreather(int level) const { return hardEvery > 0 && level % hardEvery == 1 && level > hardEvery; }
  // The bot's target win rate for a level, in [0, 1].
  double Target(int level) const;
};

// Every kind a band may name, in the order the hints introduce them.
const std::vector<std::string>& KnownKinds();
// A kind of the first thirty levels (no band introduces those).
bool IsBaseKind(const std::string& kind);

// Reads the curve text; on failure returns false with one line per problem.
bool ParseCurve(const std::string& text, Curve& out, std::vector<std::string>& errors);
bool LoadCurve(const std::string& path, Curve& out, std::vector<std::string>& errors);

}  // namespace tt::levels
