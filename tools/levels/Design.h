#pragma once
// Designs one level from the curve: its row of "Tables/Levels" and its layout
// "MapDataTables/DLevel_<n>". The same curve and level always give the same
// design.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/levels/Curve.h"

namespace tt::levels {

struct Piece {  // one layout row
  int32_t id = 0, hp = 1, type = 0;
  float x = 0, y = 0;
  float yaw = 0;  // Euler y: 180 turns a cannon to fire left
  std::string relevance;
};

struct Goal {
  int32_t item = 0, count = 0;
};

struct LevelDesign {
  int level = 0;
  int sceneId = 1;
  int steps = 0, grade = 0;
  std::vector<Goal> goals;  // the first is goal_1, the rest goal_2 (three at most)
  std::string weights, specials, holeIds, holeValues;
  int type = -1;  // 1: the level introduces a kind (the map shows its hint)
  std::string icon = "level_icon_0";
  std::vector<Piece> pieces;
  std::map<int32_t, int32_t> countable;  // item -> targets the layout can yield
};

struct DesignOptions {
  bool specialBalls = false;  // layouts may hold special balls, the meter deals them
  int redraw = 0;             // another draw of the same level (see DesignAll)
};

LevelDesign Design(const Curve& curve, int level, const DesignOptions& options = {});

// Every level the curve designs, in order. A level starts from its count in
// `redraws` (the levels tuning gave up on) and is drawn again while its board is
// one an earlier level already has.
std::map<int, LevelDesign> DesignAll(const Curve& curve, bool specialBalls, const std::map<int, int>& redraws);

// The redraw counts as text ("level count" a line, # comments) and back.
bool ParseRedraws(const std::string& text, std::map<int, int>& out);
std::string RedrawsText(const std::map<int, int>& redraws);

// The steps and star grade a level's goals call for, before tuning.
int EstimateSteps(const LevelDesign& d);
int GradeFor(int level, int steps);

// The text of a level row and of a layout table, as the game reads them.
std::string LevelRowText(const LevelDesign& d);
std::string LayoutText(const LevelDesign& d);
std::string GoalText(const std::vector<Goal>& goals, bool first);

// The map hint icon of a kind: the sprite of its item in the "Aims" atlas.
std::string HintIcon(const std::string& kind);

}  // namespace tt::levels
