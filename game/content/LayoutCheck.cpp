/*
 * Walks the rows of one level layout in order, reports what is wrong through the problem callback
 * and returns the facts that the goal and draw checks use. Each row is tested for its item, kind
 * and position, then by the rules of its kind. Along the way the walk rebuilds the entity list
 * that chain anchors index, so the order of the pushes matters. Chains are set aside and resolved
 * in a second pass, once the list is complete. A problem never stops the check; at most it cuts
 * short the tests of one row or anchor.
 */
#include "game/content/LayoutCheck.h"

#include <algorithm>
#include <set>

#include "game/content/ContentCheck.h"
#include "game/obstacles/ObstacleRelevance.h"
#include "game/obstacles/ObstacleTypes.h"

namespace game::content {

namespace {

constexpr int32_t kTrophyItem = 12010;

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, but 12 & 11 is 8.
// The lower bound is needed because 0 and 1 would pass the bit test.
bool IsBallValue(int32_t v) { return v >= 2 && v <= 2048 && (v & (v - 1)) == 0; }

// Kinds that can fly to the target counter when they die (or leave an ice block).
bool Counts(ObstacleType kind) {
  switch (kind) {
    case ObstacleType::WoodenCase:
    case ObstacleType::Bucket:
    case ObstacleType::Flowerpot:
    case ObstacleType::Rock:
    case ObstacleType::Ice:
    case ObstacleType::Wall:
    case ObstacleType::Wallpaper:
    case ObstacleType::BlockerCannon: return true;
    default: return false;
  }
}

// Target counts one laid-out obstacle yields: a rock of n hit points breaks into
// 2^(n-1) rocks of one hit point, each of which counts.
int32_t Yield(ObstacleType kind, int32_t hp) {
  // With 3 hit points the result is 1 << 2, or 4. The clamp makes zero or negative hit points
  // yield 1 and caps the shift at 20, so a huge value in the table cannot overflow the int.
  if (kind == ObstacleType::Rock) return 1 << std::clamp(hp - 1, 0, 20);
  return 1;
}

}  // namespace

LayoutFacts CheckLayout(const std::string& who, const std::vector<const TXTData::TLevelPos*>& rows,
                        const LayoutTables& tables, const std::function<void(const std::string&)>& problem) {
  namespace R = ObstacleRelevance;
  LayoutFacts facts;
  if (rows.size() > kMaxLayoutRows)
    problem(who + ": the layout has " + std::to_string(rows.size()) + " rows, a board holds at most " +
            std::to_string(kMaxLayoutRows));
  auto needItem = [&](int32_t id, const std::string& at) {
    if (!tables.hasItem(id)) problem(at + ": item " + std::to_string(id) + " is not in Tables/Items");
  };
  const auto& hasSound = tables.hasSound;
  // Entity-list positions, in the order the obstacle logic creates entities.
  struct Chain {
    std::string at;
    std::vector<int32_t> anchors;
  };
  std::vector<Chain> chains;
  // An anchor is an index into this list, so each push must mirror one entity the game creates, in
  // the same order.
  std::vector<ObstacleType> entities;
  for (const TXTData::TLevelPos* p : rows) {
    const std::string at = who + " layout row " + std::to_string(p->Index);
    const auto kind = static_cast<ObstacleType>(p->ObstacleType);
    const bool ballRow = kind == ObstacleType::Ball || kind == ObstacleType::Trophy;
    needItem(p->ID, at);
    // An unknown kind is only reported here, so that its position is still tested before the row
    // is dropped further down.
    if (ObstaclePoolType(p->ObstacleType) == ::PoolType::None && !ballRow)
      problem(at + ": unknown ObstacleType " + std::to_string(p->ObstacleType));
    if (p->Pos.x < -4.4f || p->Pos.x > 4.4f || p->Pos.y < -6.5f || p->Pos.y > 5.5f) problem(at + ": outside the board");
    // Ball and trophy rows are finished inside this block, so they need no hit points. One without
    // a valid value adds no entity, and the positions of all later entities move down by one.
    if (ballRow) {
      int32_t v = 0;
      bool empty = false;
      if (!R::BallValue(p->Relevance, v, empty) || !IsBallValue(v))
        problem(at + ": ball row needs a number after \"_\" (" + p->Relevance + ")");
      else
        entities.push_back(kind);
      if (p->ID == kTrophyItem) facts.countable[kTrophyItem] += 1;  // it flies to its target once set off
      continue;
    }
    if (ObstaclePoolType(p->ObstacleType) == ::PoolType::None) continue;
    // Counted before the hit points are tested, so a row reported for bad hit points still adds to
    // the total and does not cause a second complaint about the goal.
    if (Counts(kind)) facts.countable[p->ID] += Yield(kind, p->HP);
    if (kind != ObstacleType::Bomb && kind != ObstacleType::Lock && kind != ObstacleType::IronChain && p->HP <= 0)
      problem(at + ": hit points must be positive");
    switch (kind) {
      // Each break in this case leaves only the switch, so the ice block itself is still added to
      // the entities below, even when its content is bad.
      case ObstacleType::Ice: {
        int32_t held = 0, value = 0;
        if (!R::Ice(p->Relevance, held, value)) {
          problem(at + ": ice content \"" + p->Relevance + "\" is not item_value");
          break;
        }
        // Zero or less means the block is empty, which is allowed and needs no further tests.
        if (held <= 0) break;
        needItem(held, at + " ice content");
        // The ice takes the size of a ball of that value, whatever it holds.
        if (!IsBallValue(value) || !tables.hasBallSize(value))
          problem(at + ": ice content " + std::to_string(held) + " has no size (value " + std::to_string(value) +
                  " is no ball of Tables/Balls)");
        if (held == kTrophyItem) facts.countable[kTrophyItem] += 1;
        // A held ball adds no entity here. The trophy is counted before this line because it could
        // otherwise be missed by the early exit.
        if (IceHoldsBall(held)) break;
        int32_t type = 0;
        if (!tables.obstacleType(held, type)) {
          problem(at + ": ice holds item " + std::to_string(held) + ", neither a ball nor an obstacle of Tables/Obstacles");
          break;
        }
        // The content is listed first; a bomb stays a bomb, anything else is a
        // plain obstacle of its item that counts when it is a target.
        entities.push_back(IceContentKind(type));
        // Decorations are also recorded with their place, so that the goal check can report those
        // the level does not ask for.
        if (IceContentKind(type) == ObstacleType::None) {
          facts.countable[held] += 1;
          facts.heldDecorations.emplace_back(at, held);
        }
        break;
      }
      case ObstacleType::Lock: {
        int32_t number = 0;
        if (!R::Lock(p->Relevance, number) || !IsBallValue(number))
          problem(at + ": lock needs a ball number as \"_N\" (" + p->Relevance + ")");
        break;
      }
      case ObstacleType::Flowerpot: {
        std::vector<R::PartPose> parts;
        if (!R::Parts(p->Relevance, parts)) problem(at + ": malformed flowerpot part in \"" + p->Relevance + "\"");
        for (auto& part : parts) needItem(part.id, at + " flowerpot part");
        // Starts at zero, so a pot with 3 hit points needs the four sounds 30086 to 30089.
        for (int h = 0; h <= p->HP; ++h)
          if (!hasSound(30086 + h)) problem(at + ": no flowerpot sound " + std::to_string(30086 + h));
        break;
      }
      case ObstacleType::Rock:
        // Starts at one, unlike the flowerpot: a rock with 3 hit points needs 30110 to 30112.
        for (int h = 1; h <= p->HP; ++h)
          if (!hasSound(30109 + h)) problem(at + ": no rock sound " + std::to_string(30109 + h));
        break;
      case ObstacleType::IronChain: {
        std::vector<int32_t> anchors;
        std::vector<R::PartPose> links;
        std::string error;
        if (!R::Chain(p->Relevance, anchors, links, error)) {
          problem(at + ": iron chain " + error + " (\"" + p->Relevance + "\")");
          break;
        }
        for (auto& l : links) needItem(l.id, at + " chain link");
        // Only a chain whose text was accepted is kept, since the second pass indexes its first
        // two anchors directly.
        chains.push_back({at, anchors});
        break;
      }
      default: break;
    }
    if (kind == ObstacleType::Hole) ++facts.holes;
    // Rows with a malformed Relevance text reach this push as well, which keeps the anchors to
    // later entities meaningful.
    entities.push_back(kind);
  }
  // Anchors are resolved once every row has made its entities.
  for (const Chain& ch : chains) {
    if (ch.anchors[0] == ch.anchors[1]) problem(ch.at + ": both anchors are entity " + std::to_string(ch.anchors[0]));
    for (int32_t a : ch.anchors) {
      // Valid positions run from 0 to size - 1, so with five entities an anchor of 5 is reported.
      // The continue keeps such a value from being used as an index below.
      if (a < 0 || a >= static_cast<int32_t>(entities.size())) {
        problem(ch.at + ": anchor " + std::to_string(a) + " is outside the entity list (" +
                std::to_string(entities.size()) + " entities)");
        continue;
      }
      const ObstacleType k = entities[static_cast<size_t>(a)];
      if (k == ObstacleType::IronChain || k == ObstacleType::Hole || k == ObstacleType::Lock)
        problem(ch.at + ": anchor " + std::to_string(a) + " cannot hold a chain");
    }
  }
  return facts;
}

}  // namespace game::content
