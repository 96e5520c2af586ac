/*
 * Turns a band of the curve into a playable level: a board of obstacles, goals, steps and a grade,
 * and then the text rows for them. A Designer chooses the kinds, places them while Board tallies
 * what can be counted, and derives the goals from that tally and the steps from the goals, so
 * these stages must keep their order. Choices come from generators seeded by the curve's seed, the
 * level and the redraw number, so equal input gives an equal level. Adding, dropping or moving a
 * random draw therefore changes the designs that follow from it. DesignAll runs this over the
 * designed levels and draws again when a board repeats.
 */
#include "tools/levels/Design.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <sstream>

namespace tt::levels {

namespace {

// Item ids and kinds (ObstacleType) of the obstacles.
constexpr int32_t kIron = 16001, kCrate = 16002, kBucket = 16003, kPot = 16004, kLock = 16005, kChain = 16007,
                  kRock = 16008, kIce = 16009, kWall = 16010, kPaper = 16011, kBomb = 16012, kCannon = 16013,
                  kHole = 16014, kPotPart = 16015, kLink = 16016;
// Item ids and type ids run in step, 4000 apart: ice, 16009, has type 12009.
constexpr int32_t TypeOf(int32_t item) { return item - 16001 + 12001; }

// Small, portable random numbers (the standard distributions differ between
// libraries, and a design must not).
struct Rng {
  uint64_t s;
  // This is the SplitMix64 step: the state moves by a fixed odd constant and the output is mixed
  // from it, so even neighbouring seeds, such as those of two levels in a row, give unlike
  // streams.
  uint64_t Next() {
    uint64_t z = (s += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // Both ends are included. When there is nothing to choose it returns `lo` without drawing, so
  // the stream does not advance.
  int Int(int lo, int hi) { return hi <= lo ? lo : lo + int(Next() % uint64_t(hi - lo + 1)); }
  // The top 53 bits fill a double's precision exactly, giving a value from 0 up to but not
  // including 1.
  double Unit() { return double(Next() >> 11) / double(1ull << 53); }
  bool Chance(double p) { return Unit() < p; }
  // The list must not be empty, and the reference lasts only as long as the list does.
  template <class T>
  const T& Pick(const std::vector<T>& v) {
    return v[size_t(Int(0, int(v.size()) - 1))];
  }
  // A Fisher-Yates shuffle from the back: each place swaps with one at or before it.
  template <class T>
  void Shuffle(std::vector<T>& v) {
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[size_t(Int(0, int(i) - 1))]);
  }
};

// The board's obstacle grid: four lines from the floor up, alternating five and
// four places, each line cut into mirrored groups (a middle place or a pair).
constexpr float kLineY[] = {-5.6f, -4.3f, -3.0f, -1.7f};
struct Group {
  int line;
  float x;  // the right-hand place; 0 is the middle
};
// Mirroring gives places 0, ±1.6, ±3.2 on a line of five and ±0.8, ±2.4 on a line of four.
// Neighbours are 1.6 apart on both, and the lines are offset by half a step.
std::vector<Group> GroupsOf(int line, bool five) {
  if (five) return {{line, 0.0f}, {line, 1.6f}, {line, 3.2f}};
  return {{line, 0.8f}, {line, 2.4f}};
}

// Kinds whose obstacles count towards goals.
bool Breakable(const std::string& k) {
  // A chain passes although it is not counted itself, because the breakables it hangs between are.
  return k != "iron" && k != "ironmaze" && k != "lock" && k != "hole" && k != "bomb";
}
// Kinds that make whole lines of their own.
bool OwnLine(const std::string& k) {
  return k == "chain" || k == "rock3" || k == "rock4" || k == "ironmaze" || k == "cannon" || k == "crossfire";
}

// Cuts two decimals down to the shortest form: -4.30 becomes "-4.3" and 0.00 becomes "0". The loop
// stops at the decimal point at the latest, and a tiny negative value must not be written as "-0".
std::string Fmt(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", double(v));
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

std::string PotParts(float x, float y) {
  return std::to_string(kPotPart) + "_" + Fmt(x - 0.28f) + "," + Fmt(y + 0.45f) + ",0_0,0,12&" +
         std::to_string(kPotPart) + "_" + Fmt(x + 0.28f) + "," + Fmt(y + 0.45f) + ",0_0,0,-12";
}

// What one placed kind adds: its row(s), the entities it makes and what it counts.
struct Board {
  LevelDesign& d;
  // Also the index, from 0, that the next entity will get. Chain relies on it to name its anchors,
  // so a piece that makes more than one entity must say so in `made`.
  int entities = 0;
  void Add(const Piece& p, int made = 1) {
    d.pieces.push_back(p);
    entities += made;
  }
  void Count(int32_t item, int32_t n) { d.countable[item] += n; }
};

// The level must lie in one of the curve's bands, because the band is dereferenced without a
// check. Curve and band are held by reference, so the curve must outlive the Designer.
class Designer {
 public:
  Designer(const Curve& c, int level, const DesignOptions& o)
      : curve_(c), band_(*c.BandOf(level)), level_(level), options_(o), rng_{(c.seed * 1000003ull + uint64_t(level)) ^ (uint64_t(o.redraw) << 40)} {}

  LevelDesign Run() {
    LevelDesign d;
    d.level = level_;
    // The scenes take turns from 1 to 4: level 31 gets scene 3.
    d.sceneId = (level_ - 1) % 4 + 1;
    d.weights = band_.weights;
    d.specials = options_.specialBalls && !band_.specials.empty() ? band_.specials : "0_0_0_0_0";
    // With special balls in the game a band's holes may hold them too.
    d.holeIds = options_.specialBalls && !band_.holes.empty() ? band_.holes : "10001_5;10002_3";
    d.holeValues = "2_5;4_3";
    const double t = band_.to > band_.from ? double(level_ - band_.from) / double(band_.to - band_.from) : 0.0;
    const bool hard = curve_.IsHard(level_), breather = curve_.IsBreather(level_);
    const bool intro = !band_.introduces.empty() && level_ == band_.from;
    if (intro) {
      d.type = 1;
      d.icon = HintIcon(band_.introduces);
    }
    // The low end stays fixed while the high end grows along the band: hp 1-3 allows 1 to 2
    // halfway through and 1 to 3 at the last level.
    hpLo_ = int(std::lround(band_.hp.lo));
    hpHi_ = std::max(hpLo_, int(std::lround(band_.hp.At(t))));

    // The kinds of this level: the new one alone with an old friend when it is
    // introduced, otherwise a mix that grows on hard levels and shrinks on breathers.
    std::vector<std::string> pool = band_.kinds;
    // The band's later levels may also draw the introduced kind, even if its kinds cell leaves it
    // out.
    if (!band_.introduces.empty() && std::find(pool.begin(), pool.end(), band_.introduces) == pool.end())
      pool.push_back(band_.introduces);
    std::vector<std::string> kinds;
    const int want = intro || breather ? 2 : hard ? 4 : rng_.Int(2, 3);
    if (intro) kinds.push_back(band_.introduces);
    rng_.Shuffle(pool);
    for (const std::string& k : pool)
      if (int(kinds.size()) < want && std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(k);
    // Every level needs something to count.
    if (std::none_of(kinds.begin(), kinds.end(), Breakable)) kinds.push_back("crate");

    // With slots 6-10, a hard level halfway along the band gets 8, plus or minus 1, plus 2, so 9
    // to 11. The clamp below keeps short and crowded boards within 4 to 16.
    int slots = int(std::lround(band_.slots.At(t))) + rng_.Int(-1, 1) + (hard ? 2 : 0) - (breather ? 2 : 0);
    slots = std::clamp(slots, 4, 16);
    Layout(d, kinds, slots);
    Goals(d, intro, hard, breather, t);
    d.steps = EstimateSteps(d);
    d.grade = GradeFor(level_, d.steps);
    return d;
  }

 private:
  int Hp() { return rng_.Int(hpLo_, hpHi_); }

  // Lines are handed out first to the kinds that need whole ones, and what remains is filled group
  // by group. `slots` limits only the filling: special lines are placed regardless of it, and a
  // mirrored pair begun one short of the limit ends one above it.
  void Layout(LevelDesign& d, std::vector<std::string> kinds, int slots) {
    Board b{d};
    // Decides whether the even or the odd lines have five places; the parity test on each line
    // below must match it, or pieces would land off the grid.
    const bool fiveFirst = rng_.Chance(0.5);
    std::vector<int> lines = {0, 1, 2, 3};
    // Kinds with lines of their own take theirs first, from a shuffled order.
    rng_.Shuffle(lines);
    std::vector<std::string> spread;
    for (const std::string& k : kinds) {
      // A kind that needs its own line is dropped when none is left; it must not go into `spread`,
      // where Place would turn it into a crate.
      if (!OwnLine(k) || lines.empty()) {
        if (!OwnLine(k)) spread.push_back(k);
        continue;
      }
      const int line = lines.back();
      lines.pop_back();
      const bool five = (line % 2 == 0) == fiveFirst;
      // Two cannons need two lines. With a single line left, the next branch places one cannon
      // instead.
      if (k == "crossfire" && !lines.empty()) {
        const int other = lines.back();
        lines.pop_back();
        Cannon(b, line, -1);
        Cannon(b, other, +1);
        // The cannons' lines keep a pair of breakables to shoot through.
        PlaceGroup(b, {line, five ? 1.6f : 0.8f}, FillerOf(kinds));
        PlaceGroup(b, {other, (other % 2 == 0) == fiveFirst ? 1.6f : 0.8f}, FillerOf(kinds));
      } else if (k == "cannon" || k == "crossfire") {
        Cannon(b, line, rng_.Chance(0.5) ? -1 : +1);
        PlaceGroup(b, {line, five ? 1.6f : 0.8f}, FillerOf(kinds));
      } else if (k == "chain") {
        Chain(b, line, FillerOf(kinds));
      } else if (k == "ironmaze") {
        // A funnel: iron on the outside low, in the middle high.
        PlaceGroup(b, {line, five ? 3.2f : 2.4f}, "iron");
        // Without a second line, the funnel shrinks to its outside iron and the fillers in the
        // middle.
        if (!lines.empty()) {
          const int up = lines.back();
          lines.pop_back();
          PlaceGroup(b, {up, (up % 2 == 0) == fiveFirst ? 1.6f : 0.8f}, "iron");
          PlaceGroup(b, {up, (up % 2 == 0) == fiveFirst ? 3.2f : 2.4f}, FillerOf(kinds));
        }
        PlaceGroup(b, {line, five ? 0.0f : 0.8f}, FillerOf(kinds));
      } else {  // a pair of big rocks, well apart
        const int hp = k == "rock4" ? 4 : 3;
        for (float x : {-1.0f, 1.0f}) {
          b.Add({kRock, hp, TypeOf(kRock), x * (five ? 1.6f : 2.4f), kLineY[line], 0, ""});
          // A rock splits in two at each stage, so it yields 2^(hp-1) targets: 4 for three hit
          // points and 8 for four. These rocks skip Place, which would cap them at two.
          b.Count(kRock, 1 << (hp - 1));
        }
      }
    }
    if (spread.empty()) spread.push_back("crate");
    // The rest: line by line, each group of one kind, until the board has its share.
    std::vector<Group> groups;
    for (int line : lines)
      for (const Group& g : GroupsOf(line, (line % 2 == 0) == fiveFirst)) groups.push_back(g);
    rng_.Shuffle(groups);
    // Lines fill from the floor up. The sort must be stable to keep the shuffled order of the
    // groups within each line.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& c) { return a.line < c.line; });
    // Moves on only when a group departs from its line's usual kind, so those exceptions take the
    // kinds in turn.
    size_t next = 0;
    for (const Group& g : groups) {
      if (int(d.pieces.size()) >= slots) break;
      // A kind per line mostly, a different one now and then.
      const std::string& k = rng_.Chance(0.7) ? spread[size_t(g.line) % spread.size()] : spread[next++ % spread.size()];
      PlaceGroup(b, g, k);
    }
  }

  // The breakable kind that fills around the special lines.
  std::string FillerOf(const std::vector<std::string>& kinds) {
    std::vector<std::string> plain;
    for (const std::string& k : kinds)
      if (k == "crate" || k == "wall" || k == "paper" || k == "bucket") plain.push_back(k);
    return plain.empty() ? "crate" : rng_.Pick(plain);
  }

  void PlaceGroup(Board& b, const Group& g, const std::string& kind) {
    // Drawn once for the group, so both halves of a mirrored pair have the same hit points.
    const int hp = Hp();
    if (g.x == 0.0f) {
      Place(b, kind, 0.0f, kLineY[g.line], hp);
    } else {
      Place(b, kind, -g.x, kLineY[g.line], hp);
      Place(b, kind, g.x, kLineY[g.line], hp);
    }
  }

  // Adds one piece with its hit points capped for its kind, at 3 for paper and pots and 2 for
  // rocks and ice. Only what is passed to Count can become a goal, so bombs, holes, locks and iron
  // are added without it.
  void Place(Board& b, const std::string& k, float x, float y, int hp) {
    auto plain = [&](int32_t item, int h) {
      b.Add({item, h, TypeOf(item), x, y, 0, ""});
      b.Count(item, 1);
    };
    if (k == "crate")
      plain(kCrate, hp);
    else if (k == "bucket")
      plain(kBucket, hp);
    else if (k == "wall")
      plain(kWall, hp);
    else if (k == "paper")
      plain(kPaper, std::min(hp, 3));
    else if (k == "pot") {
      b.Add({kPot, std::min(hp, 3), TypeOf(kPot), x, y, 0, PotParts(x, y)});
      b.Count(kPot, 1);
    } else if (k == "rock") {
      const int h = std::min(hp, 2);
      b.Add({kRock, h, TypeOf(kRock), x, y, 0, ""});
      b.Count(kRock, 1 << (h - 1));
    } else if (k == "ice") {
      // A stream of its own, so letting special balls in changes no other choice.
      const bool special = options_.specialBalls && specials_.Chance(0.3);
      const int32_t held = special ? 11001 + specials_.Int(0, 3) : rng_.Chance(0.5) ? 10003 : 10004;
      const int value = held == 10003 ? 8 : 16;
      b.Add({kIce, std::min(hp, 2), TypeOf(kIce), x, y, 0, std::to_string(held) + "_" + std::to_string(value)});
      b.Count(kIce, 1);
    } else if (k == "icecrate" || k == "icebomb") {
      const int32_t held = k == "icecrate" ? kCrate : kBomb;
      // The ice and what it holds are two entities, and the second must be included or a chain
      // placed later would name the wrong anchors.
      b.Add({kIce, std::min(hp, 2), TypeOf(kIce), x, y, 0, std::to_string(held) + "_16"}, 2);
      b.Count(kIce, 1);
      // A held crate can be a goal beside its ice; a held bomb cannot.
      if (held == kCrate) b.Count(kCrate, 1);
    } else if (k == "bomb")
      b.Add({kBomb, 2, TypeOf(kBomb), x, y, 0, ""});
    else if (k == "hole")
      b.Add({kHole, 1, TypeOf(kHole), x, y, 0, ""});
    else if (k == "lock")
      b.Add({kLock, 1, TypeOf(kLock), x, y, 0, rng_.Chance(0.5) ? "0_16" : "0_32"});
    else if (k == "iron")
      b.Add({kIron, 1, TypeOf(kIron), x, y, 0, ""});
    else
      plain(kCrate, hp);  // kinds with lines of their own do not come here
  }

  // side -1: on the left, firing right; +1: on the right, firing left.
  void Cannon(Board& b, int line, int side) {
    b.Add(
        {kCannon, std::min(Hp(), 3), TypeOf(kCannon), 3.4f * float(side), kLineY[line], side > 0 ? 180.0f : 0.0f, ""});
    b.Count(kCannon, 1);
  }

  // Two breakables at the line's ends and a chain slung between them.
  void Chain(Board& b, int line, const std::string& anchorKind) {
    const float y = kLineY[line];
    // Taken before the anchor is placed, this is the anchor's own index. On an empty board the
    // chain's text starts with "0_1;".
    const int left = b.entities;
    Place(b, anchorKind, -3.2f, y, Hp());
    const int right = b.entities;
    Place(b, anchorKind, 3.2f, y, Hp());
    std::string links;
    // Thirteen links run from -2.4 to 2.4, every second one turned by 90.
    for (int i = 0; i <= 12; ++i) {
      const float x = -2.4f + 0.4f * float(i);
      // A parabola: 0 at both ends, 0.3 in the middle and 0.225 at x = 1.2.
      const float sag = 0.3f * (1.0f - (x / 2.4f) * (x / 2.4f));
      if (!links.empty()) links += "&";
      links +=
          std::to_string(kLink) + "_" + Fmt(x) + "," + Fmt(y - 0.08f - sag) + ",0_" + (i % 2 ? "90" : "0") + ",0,0";
    }
    b.Add({kChain, 1, TypeOf(kChain), 0.0f, y, 0, std::to_string(left) + "_" + std::to_string(right) + ";" + links});
  }

  // Orders the countable items by shuffling them and then pulling the required ones to the front,
  // and takes the first `n` as goals. It must run after Layout, which fills `countable`.
  void Goals(LevelDesign& d, bool intro, bool hard, bool breather, double t) {
    std::vector<int32_t> items;
    for (auto& [item, n] : d.countable) items.push_back(item);
    rng_.Shuffle(items);
    // Moves an item to the front and keeps the order of the rest; an item the board does not count
    // changes nothing. The last call wins, so when a new kind comes with held crates, ice ends up
    // first and crates second.
    auto first = [&](int32_t item) {
      auto it = std::find(items.begin(), items.end(), item);
      if (it != items.end()) std::rotate(items.begin(), it, it + 1);
    };
    const bool heldCrates = std::any_of(d.pieces.begin(), d.pieces.end(), [](const Piece& p) {
      return p.id == kIce && p.relevance.rfind(std::to_string(kCrate) + "_", 0) == 0;
    });
    if (intro) first(MainItem(band_.introduces));
    // A crate freed from ice only leaves the board as a target.
    if (heldCrates) first(kCrate);
    if (intro && heldCrates) first(kIce);
    // An ordinary level has one goal a third of the time and two otherwise.
    const int want = breather ? 1 : hard ? 3 : rng_.Int(1, 3) == 1 ? 1 : 2;
    const size_t n = std::min(items.size(), size_t(std::max(want, heldCrates && intro ? 2 : 1)));
    const double fill = band_.fill.At(t);
    for (size_t i = 0; i < n; ++i) {
      const int32_t can = d.countable[items[i]];
      // Six targets at a fill of 0.6 give 3.6, rounded to 4. The lower limit keeps a small share
      // from rounding to a goal of nothing.
      int32_t count = std::clamp(int32_t(std::lround(can * fill)), 1, can);
      // The goal covers every crate on the board, loose ones included, whatever the fill says.
      if (heldCrates && items[i] == kCrate) count = can;
      d.goals.push_back({items[i], count});
    }
    if (heldCrates && std::none_of(d.goals.begin(), d.goals.end(), [](const Goal& g) { return g.item == kCrate; })) {
      if (d.goals.size() >= 3) d.goals.pop_back();
      d.goals.push_back({kCrate, d.countable[kCrate]});
    }
  }

  static int32_t MainItem(const std::string& kind) {
    if (kind == "rock3" || kind == "rock4") return kRock;
    if (kind == "icecrate" || kind == "icebomb") return kIce;
    if (kind == "crossfire") return kCannon;
    // Iron is not counted on any board, so this leaves the shuffled order of the goals as it is.
    if (kind == "ironmaze") return kIron;
    return kCrate;
  }

  const Curve& curve_;
  const Band& band_;
  int level_;
  DesignOptions options_;
  // `specials_` takes its seed from the state of `rng_` before any draw, so `rng_` must stay
  // declared first.
  Rng rng_, specials_{rng_.s ^ 0x5bd1e995ull};
  int hpLo_ = 1, hpHi_ = 1;
};

// The average hits per target over all pieces of the item, rounded up. A rock of two hit points
// takes 3 hits for 2 targets, which gives 2; crates of 2 and 3 hit points also average to 3.
int HitsPerTarget(const LevelDesign& d, int32_t item) {
  int hits = 0, n = 0;
  for (const Piece& p : d.pieces) {
    if (p.id != item) continue;
    // A rock of n hit points takes 2^n - 1 hits for its 2^(n-1) pieces.
    hits += p.id == kRock ? (1 << p.hp) - 1 : p.hp;
    n += p.id == kRock ? 1 << (p.hp - 1) : 1;
  }
  // An item found only inside ice has no piece of its own here and is taken as one hit.
  return n ? (hits + n - 1) / n : 1;
}

}  // namespace

// Tests by prefix so that variants share an icon: rock3 and rock4 use the rock's, icecrate and
// icebomb the ice's. A kind without a case gets its own name, as in "aim_bucket".
std::string HintIcon(const std::string& kind) {
  if (kind.rfind("rock", 0) == 0) return "aim_rock";
  if (kind.rfind("ice", 0) == 0) return "aim_ice";
  if (kind == "crossfire" || kind == "cannon") return "aim_blockercannon";
  if (kind.rfind("iron", 0) == 0) return "aim_ironcase";
  if (kind == "chain") return "aim_ironchain";
  if (kind == "pot") return "aim_flowerpot";
  if (kind == "paper") return "aim_wallpaper";
  return "aim_" + (kind == "crate" ? std::string("woodencase") : kind);
}

LevelDesign Design(const Curve& curve, int level, const DesignOptions& options) {
  return Designer(curve, level, options).Run();
}

// Every level from first to last must have a band. A repeated board is drawn again up to 20 times
// and then accepted as it is, so the loop ends even when a band allows few boards. Changing one
// level's redraws can also change later levels, since they are compared with the boards before
// them.
std::map<int, LevelDesign> DesignAll(const Curve& curve, bool specialBalls, const std::map<int, int>& redraws) {
  std::map<int, LevelDesign> out;
  std::set<std::string> boards;
  for (int level = curve.first; level <= curve.last; ++level) {
    DesignOptions o{specialBalls, 0};
    if (auto it = redraws.find(level); it != redraws.end()) o.redraw = it->second;
    for (int tries = 0;; ++tries, ++o.redraw) {
      LevelDesign d = Design(curve, level, o);
      std::vector<std::string> rows;
      for (const Piece& p : d.pieces)
        rows.push_back(std::to_string(p.id) + "|" + std::to_string(p.hp) + "|" + Fmt(p.x) + "," + Fmt(p.y) + "|" + p.relevance);
      // Sorted so that the same pieces placed in another order still count as the same board.
      // Goals and steps play no part in the comparison.
      std::sort(rows.begin(), rows.end());
      std::string board;
      for (const std::string& r : rows) board += r + "\n";
      // The insert comes first in the condition so that it runs on each try and records the board
      // being tested.
      if (boards.insert(board).second || tries >= 20) {
        out[level] = std::move(d);
        break;
      }
    }
  }
  return out;
}

// Reads "level count" lines; a later line for the same level replaces the earlier one. On failure
// `out` keeps the lines read so far.
bool ParseRedraws(const std::string& text, std::map<int, int>& out) {
  out.clear();
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    std::istringstream cells(line);
    int level = 0, count = 0;
    // Blank lines and lines that held only a remark end up here, as does any line that does not
    // start with a number.
    if (!(cells >> level)) continue;
    if (!(cells >> count) || count < 0) return false;
    out[level] = count;
  }
  return true;
}

std::string RedrawsText(const std::map<int, int>& redraws) {
  std::string s =
      "# Levels whose first designs the tuner gave up on (too hard for the bot at the most balls, with no goal\n"
      "# left to ease), and how often each was drawn again. Written by tt_levels tune, read by generate.\n";
  for (const auto& [level, count] : redraws) s += std::to_string(level) + " " + std::to_string(count) + "\n";
  return s;
}

// Fourteen balls to start with and two for each hit the goals need: six crates of two hit points
// make 12 hits and 38 steps. The result stays within 14 to 80.
int EstimateSteps(const LevelDesign& d) {
  double hits = 0;
  for (const Goal& g : d.goals) hits += double(g.count) * HitsPerTarget(d, g.item);
  return std::clamp(int(std::lround(14 + 2.0 * hits)), 14, 80);
}

// About what the bot scores a ball, so a won level earns a star or more.
int GradeFor(int level, int steps) { return int(std::lround(steps * (50.0 + 0.1 * level) / 10.0)) * 10; }

// The table keeps the first goal in a cell of its own and joins the others with ";", so this is
// called once for each cell. A level with one goal leaves the second cell empty.
std::string GoalText(const std::vector<Goal>& goals, bool first) {
  std::string s;
  for (size_t i = first ? 0 : 1; i < (first ? std::min<size_t>(1, goals.size()) : goals.size()); ++i) {
    if (!s.empty()) s += ";";
    s += std::to_string(goals[i].item) + "_" + std::to_string(goals[i].count);
  }
  return s;
}

// The cells are joined by position, so their order must match the columns of the level table's
// header.
std::string LevelRowText(const LevelDesign& d) {
  return std::to_string(d.level) + "|" + std::to_string(d.sceneId) + "|" + std::to_string(d.steps) + "|" +
         std::to_string(d.grade) + "|" + GoalText(d.goals, true) + "|" + GoalText(d.goals, false) + "|" + d.weights +
         "|" + d.specials + "|" + d.holeIds + "|" + d.holeValues + "|2|1|" + std::to_string(d.type) + "|" + d.icon;
}

// Rows must stay in the order the pieces were placed, because a chain names its anchors by that
// order. The Index column counts rows from 1, while the chain's numbers count entities from 0,
// held items included.
std::string LayoutText(const LevelDesign& d) {
  std::string s = "Index|ID|HP|ObstacleType|Pos|Euler|Relevance\n";
  int index = 1;
  for (const Piece& p : d.pieces)
    s += std::to_string(index++) + "|" + std::to_string(p.id) + "|" + std::to_string(p.hp) + "|" +
         std::to_string(p.type) + "|" + Fmt(p.x) + "," + Fmt(p.y) + ",0|0," + Fmt(p.yaw) + ",0|" + p.relevance + "\n";
  return s;
}

}  // namespace tt::levels
