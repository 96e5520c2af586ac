#pragma once
// The per-kind texts of a layout row's Relevance column. Header-only so the content
// checker reads layouts with the very rules the game uses.
//   ice        "item_value"                     held content and its ball value
//   lock       "any_number"                     the second integer is the lock's number
//   flowerpot  "id_x,y,z_ex,ey,ez&..."          parts: model, position, rotation
//   iron chain "a_b;id_x,y,z_ex,ey,ez&..."      anchors (entity-list positions); links
//   ball row   "any_number"                     the ball's value after the first "_"
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Frame/tables/TXTParse.h"
#include "engine/core/Math.h"

namespace game {

namespace ObstacleRelevance {

// A flowerpot part or a chain link as the layout places it.
struct PartPose {
  int32_t id = 0;
  tt::Vector3 pos;
  tt::Vector3 euler;
};

// The integers of a "_"-joined text, empty items skipped. False when an item is
// not an integer (the items read so far stay in `out`).
inline bool Integers(std::string_view text, std::vector<int32_t>& out) {
  for (auto item : Utils::Tables::SplitCells(text, '_')) {
    if (Utils::Tables::Trim(item).empty()) continue;
    int32_t v = 0;
    std::string why;
    if (!Utils::Tables::ParseInt(item, v, why)) return false;
    out.push_back(v);
  }
  return true;
}

// Ice: the held item id and its ball value. Missing numbers read as 0 (a plain
// block). False on a malformed text.
inline bool Ice(std::string_view text, int32_t& itemId, int32_t& value) {
  std::vector<int32_t> v;
  itemId = 0;
  value = 0;
  if (!Integers(text, v)) return false;
  if (v.size() > 0) itemId = v[0];
  if (v.size() > 1) value = v[1];
  return true;
}

// Lock: the number on it (the second integer). False when there is none.
inline bool Lock(std::string_view text, int32_t& number) {
  std::vector<int32_t> v;
  if (!Integers(text, v) || v.size() < 2) return false;
  number = v[1];
  return true;
}

// One "id_x,y,z_ex,ey,ez" part.
inline bool Part(std::string_view text, PartPose& out) {
  auto f = Utils::Tables::SplitCells(text, '_');
  std::string why;
  return f.size() == 3 && !Utils::Tables::Trim(f[0]).empty() && Utils::Tables::ParseInt(f[0], out.id, why) &&
         Utils::Tables::ParseVector3(f[1], out.pos, why) && Utils::Tables::ParseVector3(f[2], out.euler, why);
}

// "&"-separated parts; empty items skipped. False on the first bad part (the good
// ones before it stay in `out`).
inline bool Parts(std::string_view text, std::vector<PartPose>& out) {
  for (auto item : Utils::Tables::SplitCells(text, '&')) {
    if (Utils::Tables::Trim(item).empty()) continue;
    PartPose p;
    if (!Part(item, p)) return false;
    out.push_back(p);
  }
  return true;
}

// Iron chain: anchor positions and links. On failure `error` names the fault; a
// chain needs the ";", exactly two anchors and at least one link.
inline bool Chain(std::string_view text, std::vector<int32_t>& anchors, std::vector<PartPose>& links,
                  std::string& error) {
  anchors.clear();
  links.clear();
  auto sections = Utils::Tables::SplitCells(text, ';');
  if (sections.size() != 2) {
    error = "no \";\" between anchors and links";
    return false;
  }
  if (!Integers(sections[0], anchors) || anchors.size() != 2) {
    error = "anchors must be two entity positions";
    return false;
  }
  if (!Parts(sections[1], links)) {
    error = "malformed link";
    return false;
  }
  if (links.empty()) {
    error = "no links";
    return false;
  }
  return true;
}

// A ball row's value: the text after the first "_". False when there is no "_" or
// the number does not parse; `empty` tells an empty number (a skipped row) apart.
inline bool BallValue(std::string_view text, int32_t& value, bool& empty) {
  empty = false;
  auto at = text.find('_');
  if (at == std::string_view::npos) return false;
  auto rest = Utils::Tables::Trim(text.substr(at + 1));
  if (auto next = rest.find('_'); next != std::string_view::npos) rest = rest.substr(0, next);
  if (rest.empty()) {
    empty = true;
    return false;
  }
  std::string why;
  return Utils::Tables::ParseInt(rest, value, why);
}

}  // namespace ObstacleRelevance

}  // namespace game
