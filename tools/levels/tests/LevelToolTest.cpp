// The level tool's rules: the curve it reads, the levels it designs from it, and
// how it tunes a level from the lab's results.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <set>
#include <sstream>

#include "game/content/LayoutCheck.h"
#include "tools/levels/Content.h"
#include "tools/levels/Curve.h"
#include "tools/levels/Design.h"
#include "tools/levels/Lab.h"
#include "tools/levels/Plot.h"

namespace tt::levels {

namespace {

// The column names shared by the curves written out below. Each test appends its own band rows,
// whose cells must follow this order.
const char* kHeader = "from|to|win|kinds|new|hp|slots|fill|weights|specials\n";

// The root comes from the environment when set, else it is the working directory, so without the
// variable the tests must run from the source root.
std::string CommittedCurvePath() {
  const char* root = std::getenv("TT_SOURCE_ROOT");
  return std::string(root ? root : ".") + "/tools/levels/curve.txt";
}

// A curve that fails to load marks the test as failed but is still returned, since EXPECT does not
// stop the caller.
Curve CommittedCurve() {
  Curve c;
  std::vector<std::string> errors;
  EXPECT_TRUE(LoadCurve(CommittedCurvePath(), c, errors)) << (errors.empty() ? "" : errors.front());
  return c;
}

// The game's own layout check, with the obstacle rows of the item table.
std::vector<std::string> LayoutProblems(const LevelDesign& d, game::content::LayoutFacts& facts) {
  // Each piece becomes a row of the game's own table type, so the design is judged by the same
  // check as a layout of the game. The rows are numbered from 1.
  std::vector<TXTData::TLevelPos> rows;
  int index = 1;
  for (const Piece& p : d.pieces) {
    TXTData::TLevelPos r;
    r.Index = index++;
    r.ID = p.id;
    r.HP = p.hp;
    r.ObstacleType = p.type;
    r.Pos = {p.x, p.y, 0};
    r.Euler = {0, p.yaw, 0};
    r.Relevance = p.relevance;
    rows.push_back(r);
  }
  // The pointers are taken only after the last push_back. Taken earlier, they would dangle once
  // `rows` grew and moved its elements.
  std::vector<const TXTData::TLevelPos*> ptrs;
  for (auto& r : rows) ptrs.push_back(&r);
  game::content::LayoutTables tables;
  tables.hasItem = [](int32_t) { return true; };
  tables.hasSound = [](int32_t) { return true; };
  tables.obstacleType = [](int32_t id, int32_t& type) {
    // Obstacle ids and their types run in parallel, so 16009 has type 12009. The type is written
    // for other ids too; the return value says whether the id is an obstacle.
    type = id - 16001 + 12001;
    return id >= 16001 && id <= 16014;
  };
  tables.hasBallSize = [](int32_t v) { return v >= 2 && v <= 2048; };
  std::vector<std::string> problems;
  facts = game::content::CheckLayout("level " + std::to_string(d.level), ptrs, tables,
                                     [&](const std::string& p) { problems.push_back(p); });
  return problems;
}

}  // namespace

TEST(LevelCurve, BrokenCurvesNameTheirProblem) {
  // A sound first band with no kinds for levels 1-30. Most cases build on it, so what breaks the
  // curve is the part that follows.
  const std::string band31 = "1|30|0.9-0.9|||||||\n";
  struct Case {
    const char* what;
    std::string text, expect;
  } cases[] = {
      {"a gap", kHeader + band31 + "32|200|0.9-0.5|crate||1-2|8-10|0.5-0.8|30_30|\n", "expected to start at level 31"},
      {"the end missing", kHeader + band31 + "31|150|0.9-0.5|crate||1-2|8-10|0.5-0.8|30_30|\n", "end at level 150"},
      {"an unknown kind", kHeader + band31 + "31|200|0.9-0.5|crate,gnome||1-2|8-10|0.5-0.8|30_30|\n",
       "unknown kind gnome"},
      {"a kind before its band", kHeader + band31 + "31|200|0.9-0.5|crate,rock4||1-2|8-10|0.5-0.8|30_30|\n",
       "plays rock4 before a band introduces it"},
      {"a kind introduced twice",
       kHeader + band31 +
           "31|40|0.9-0.8|crate|rock3|1-2|8-10|0.5-0.8|30_30|\n41|200|0.8-0.5|crate|rock3|1-2|8-10|0.5-0.8|30_30|\n",
       "rock3 was met before"},
      {"a win rate above 1", kHeader + band31 + "31|200|0.9-1.5|crate||1-2|8-10|0.5-0.8|30_30|\n", "win must be rates"},
      {"a short row", kHeader + band31 + "31|200|0.9-0.5|crate\n", "4 cells"},
      {"no weights", kHeader + band31 + "31|200|0.9-0.5|crate||1-2|8-10|0.5-0.8||\n", "no weights"},
      {"a wrong header", std::string("from|to|win\n") + band31, "header must be"},
      {"a bad setting", "hard_every = often\n" + std::string(kHeader) + band31, "is not a number"},
      {"holes naming no ball",
       "from|to|win|kinds|new|hp|slots|fill|weights|specials|holes\n1|30|0.9-0.9||||||||\n"
       "31|200|0.9-0.5|crate,hole||1-2|8-10|0.5-0.8|30_30||10001_5;16002_1\n",
       "holes must be"},
  };
  // Parsing must fail, and at least one of its errors must contain the expected words. Further
  // errors do no harm, as one mistake may lead to several.
  for (const Case& c : cases) {
    Curve curve;
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseCurve(c.text, curve, errors)) << c.what;
    bool found = false;
    for (const auto& e : errors) found |= e.find(c.expect) != std::string::npos;
    EXPECT_TRUE(found) << c.what << ": " << (errors.empty() ? "no error" : errors.front());
  }
}

TEST(LevelCurve, TheCommittedCurveFallsGentlyWithBreathersAfterHardLevels) {
  const Curve c = CommittedCurve();
  EXPECT_EQ(c.first, 31);
  EXPECT_EQ(c.last, 200);
  EXPECT_GE(c.Target(1), 0.9);
  EXPECT_GE(c.Target(200), 0.45);
  EXPECT_LE(c.Target(200), 0.6);
  // From level 11 on the targets have to stay between 30 % and 95 %. The 1e-9 lets a target that
  // is 0.95 but for rounding pass.
  for (int level = 11; level <= 200; ++level) {
    EXPECT_GE(c.Target(level), 0.30) << level;
    EXPECT_LE(c.Target(level), 0.95 + 1e-9) << level;
  }
  // The loop ends one level early because it looks at level + 1. A hard level must lie below both
  // its neighbours, so the curve dips there and comes back up.
  for (int level = c.first; level + 1 <= c.last; ++level)
    if (c.IsHard(level)) {
      EXPECT_LT(c.Target(level), c.Target(level - 1)) << level;
      EXPECT_GT(c.Target(level + 1), c.Target(level)) << level + 1 << " is a breather";
    }
}

// Designs each level of the curve twice, without and with special balls, and holds its goals
// against the facts the game's layout check found on the board. A goal above what the board can
// yield would make the level impossible to win.
TEST(LevelDesign, EveryDesignedLevelPassesTheLayoutCheckAndAsksWhatItsBoardCanGive) {
  const Curve c = CommittedCurve();
  std::set<std::string> introduced;
  for (bool specials : {false, true}) {
    for (int level = c.first; level <= c.last; ++level) {
      const LevelDesign d = Design(c, level, {specials});
      game::content::LayoutFacts facts;
      const auto problems = LayoutProblems(d, facts);
      EXPECT_TRUE(problems.empty()) << problems.front();
      ASSERT_FALSE(d.goals.empty()) << level;
      EXPECT_LE(d.goals.size(), 3u) << level;
      std::set<int32_t> items;
      for (const Goal& g : d.goals) {
        // insert reports false for an item already in the set, which catches one item asked for by
        // two goals.
        EXPECT_TRUE(items.insert(g.item).second) << level << ": item " << g.item << " asked twice";
        EXPECT_GE(g.count, 1) << level;
        EXPECT_LE(g.count, facts.Countable(g.item)) << level << ": item " << g.item;
      }
      // Everything freed from ice is a goal, and all of it counts.
      for (auto& [at, item] : facts.heldDecorations) {
        // ASSERT rather than EXPECT: without a goal for this item the loop below would compare
        // nothing and pass silently.
        ASSERT_TRUE(items.count(item)) << at;
        for (const Goal& g : d.goals)
          if (g.item == item) {
            EXPECT_EQ(g.count, facts.Countable(item)) << at;
          }
      }
      // A breather asks for a single goal, unless its ice holds decorations, which have to be
      // goals as well.
      if (c.IsBreather(level) && facts.heldDecorations.empty()) {
        EXPECT_EQ(d.goals.size(), 1u) << level;
      }
      // The comparison runs both ways: the meter must deal special balls when they are on, and
      // none when they are off.
      EXPECT_EQ(d.specials != "0_0_0_0_0", specials) << level;
      // Once special balls play, the holes of the late bands hold some too.
      if (facts.holes > 0 && level > 100) {
        bool special = false;
        std::istringstream entries(d.holeIds);
        // An entry is a five-digit id, an underscore and an amount. For 11002_3, stoi stops at the
        // underscore and gives 11002, and substr(6) leaves 3. An amount of 0 does not count as a
        // special ball.
        for (std::string e; std::getline(entries, e, ';');) special |= std::stoi(e) >= 11001 && std::stoi(e.substr(6)) > 0;
        EXPECT_EQ(special, specials) << level << ": " << d.holeIds;
      }
      // Designing the level again with the same options must give the same text. Redraws and
      // tuning rely on it, since they design a level anew and compare it with the layout on disk.
      EXPECT_EQ(LayoutText(d), LayoutText(Design(c, level, {specials}))) << level << " is not reproducible";
      const Band& band = *c.BandOf(level);
      // Only the first level of a band that introduces a kind carries the hint. The other levels
      // of that band must keep the default type.
      if (!band.introduces.empty() && level == band.from) {
        EXPECT_EQ(d.type, 1) << level;
        EXPECT_EQ(d.icon, HintIcon(band.introduces)) << level;
        introduced.insert(band.introduces);
      } else {
        EXPECT_EQ(d.type, -1) << level;
      }
    }
  }
  // The set is filled in both passes, but a kind counts once, so this is the number of different
  // kinds the curve introduces.
  EXPECT_EQ(introduced.size(), 6u);
}

TEST(LevelDesign, NoTwoLevelsShareABoardAndARedrawGivesANewOne) {
  const Curve c = CommittedCurve();
  // Compares layouts from the first line break on, so a difference in the first line alone does
  // not make two boards distinct.
  auto board = [](const LevelDesign& d) {
    std::string text = LayoutText(d);
    return text.substr(text.find('\n'));
  };
  const auto all = DesignAll(c, false, {});
  std::set<std::string> boards;
  for (const auto& [level, d] : all) EXPECT_TRUE(boards.insert(board(d)).second) << level;
  // Level 142 starts one draw further on. It must get another board, while its neighbour 141 keeps
  // the one it had.
  const auto redrawn = DesignAll(c, false, {{142, 1}});
  EXPECT_NE(board(redrawn.at(142)), board(all.at(142)));
  EXPECT_EQ(board(redrawn.at(141)), board(all.at(141)));
  std::map<int, int> redraws;
  // The counts go out as text and come back the same, whatever order they were given in, as the
  // map sorts them by level. A line with a level but no count is refused.
  ASSERT_TRUE(ParseRedraws(RedrawsText({{142, 2}, {60, 1}}), redraws));
  EXPECT_EQ(redraws, (std::map<int, int>{{60, 1}, {142, 2}}));
  EXPECT_FALSE(ParseRedraws("142\n", redraws));
}

TEST(LevelDesign, NewKindsWaitForTheirBandAndLeadTheirFirstLevel) {
  const Curve c = CommittedCurve();
  auto bigRocks = [](const LevelDesign& d, int hp) {
    int n = 0;
    for (const Piece& p : d.pieces) n += p.id == 16008 && p.hp == hp;
    return n;
  };
  // Counts ice pieces whose held item starts with the prefix; rfind at position 0 tests only the
  // start. The underscore ends the id, so a longer id with the same first digits would not match.
  auto iceHolding = [](const LevelDesign& d, const std::string& prefix) {
    int n = 0;
    for (const Piece& p : d.pieces) n += p.id == 16009 && p.relevance.rfind(prefix, 0) == 0;
    return n;
  };
  for (int level = c.first; level <= c.last; ++level) {
    const LevelDesign d = Design(c, level);
    // Each line reads "before its band, none": from the named level on the first half is true and
    // nothing is asked. Whether the kind does appear is tested below, on the first level of its
    // band.
    EXPECT_TRUE(level >= 46 || iceHolding(d, "16002_") == 0) << level;
    EXPECT_TRUE(level >= 61 || iceHolding(d, "16012_") == 0) << level;
    EXPECT_TRUE(level >= 101 || bigRocks(d, 4) == 0) << level;
  }
  const LevelDesign rock3 = Design(c, 31), icecrate = Design(c, 46), rock4 = Design(c, 101);
  EXPECT_GT(bigRocks(rock3, 3), 0);
  EXPECT_EQ(rock3.goals.front().item, 16008);
  EXPECT_GT(iceHolding(icecrate, "16002_"), 0);
  EXPECT_EQ(icecrate.goals.front().item, 16009);
  EXPECT_GT(bigRocks(rock4, 4), 0);
}

TEST(LevelTable, RowsTheToolDoesNotDesignStayAsTheyAre) {
  // The two rows end differently: row 1 has the header's six cells, row 2 one empty cell more.
  // Both must come back character for character, trailing bars included.
  const std::string text = "level|SceneID|step|grade|goal_1|goal_2\n1|-1|30|620|16002_5|\n2|2|23|420|16002_6||\n";
  LevelTable t;
  std::string error;
  ASSERT_TRUE(ParseLevelTable(text, t, error)) << error;
  EXPECT_EQ(LevelTableText(t), text);
  // Setting one cell may change that cell only, so row 2 keeps its extra bar and row 1 stays
  // untouched.
  SetCell(t, 2, "step", "25");
  EXPECT_EQ(Cell(t, 2, "step"), "25");
  EXPECT_EQ(t.rows[1], "1|-1|30|620|16002_5|");
  EXPECT_EQ(t.rows[2], "2|2|25|420|16002_6||");
  // A second row for level 2 must be refused, with an error that says so.
  EXPECT_FALSE(ParseLevelTable(text + "2|2|1|1||\n", t, error));
  EXPECT_NE(error.find("repeated"), std::string::npos);
}

TEST(LevelTuning, StepsMoveTowardTheCurveAndGoalsMoveOnlyAtTheLimit) {
  Curve c;
  std::vector<std::string> errors;
  ASSERT_TRUE(ParseCurve(std::string("first = 1\nlast = 10\nhard_every = 0\ntolerance = 0.1\n") + kHeader +
                             "1|10|0.8-0.8|crate||1-2|8-10|0.5-0.8|30_30|\n",
                         c, errors));
  // The target is 80 % with a tolerance of 10 points. `fixed` lists the items held in ice, whose
  // goals may not move. `stuck` is expected only for a level that is too hard, has 90 steps
  // already and has no goal left to ease.
  struct Case {
    const char* what;
    int wins, runs, steps;
    std::set<int32_t> fixed;
    std::string stepsAfter, goal1After, goal2After;
    bool stuck = false;
    std::map<int32_t, int32_t> countable = {};  // what the board yields
  } cases[] = {
      {"on target", 8, 10, 30, {}, "30", "16002_5", "16010_3;16008_4"},
      {"too hard", 4, 10, 30, {}, "37", "16002_5", "16010_3;16008_4"},
      {"far too hard: capped", 0, 10, 30, {}, "42", "16002_5", "16010_3;16008_4"},
      {"too easy", 10, 10, 30, {}, "26", "16002_5", "16010_3;16008_4"},
      {"too easy at the floor", 10, 10, 8, {}, "8", "16002_5", "16010_3;16008_4"},
      {"too easy at the floor: the goal with most left on the board asks more", 10, 10, 8, {}, "8", "16002_5",
       "16010_3;16008_5", false, {{16002, 6}, {16010, 3}, {16008, 8}}},
      {"too easy at the floor, never beyond the board", 10, 10, 8, {}, "8", "16002_6", "16010_3;16008_4", false,
       {{16002, 6}, {16010, 3}, {16008, 4}}},
      {"too easy at the floor, the board all asked", 10, 10, 8, {}, "8", "16002_5", "16010_3;16008_4", false,
       {{16002, 5}, {16010, 3}, {16008, 4}}},
      {"too easy at the floor, only ice left to ask", 10, 10, 8, {16002}, "8", "16002_5", "16010_3;16008_4", false,
       {{16002, 9}, {16010, 3}, {16008, 4}}},
      {"all won, but in four runs only", 4, 4, 30, {}, "30", "16002_5", "16010_3;16008_4"},
      {"too hard at the ceiling", 2, 10, 90, {}, "90", "16002_3", "16010_3;16008_4"},
      {"the largest goal is held in ice", 2, 10, 90, {16002}, "90", "16002_5", "16010_3;16008_3"},
      {"nothing left to ease", 2, 10, 90, {16002, 16010, 16008}, "90", "16002_5", "16010_3;16008_4", true},
  };
  // Each case tunes a fresh row. At the floor of 8 steps the goal with most left grows: with
  // yields of 6, 3 and 8 against goals of 5, 3 and 4, there are 1, 0 and 4 left, so 16008 goes
  // from 4 to 5. At 90 steps the largest goal that is not fixed shrinks instead.
  for (const Case& k : cases) {
    LevelTable t;
    std::string error;
    ASSERT_TRUE(ParseLevelTable(
        "level|step|grade|goal_1|goal_2\n3|" + std::to_string(k.steps) + "|100|16002_5|16010_3;16008_4\n", t, error));
    LabLevel lab;
    lab.level = 3;
    lab.runs = k.runs;
    lab.wins = k.wins;
    const Tuned tuned = TuneLevel(c, lab, t, k.fixed, Tuning{}, k.countable);
    const std::string& line = tuned.change;
    EXPECT_EQ(tuned.stuck, k.stuck) << k.what;
    EXPECT_EQ(Cell(t, 3, "step"), k.stepsAfter) << k.what;
    EXPECT_EQ(Cell(t, 3, "goal_1"), k.goal1After) << k.what;
    EXPECT_EQ(Cell(t, 3, "goal_2"), k.goal2After) << k.what;
    // The change line must be there exactly when a cell of the row changed or the level is stuck.
    // Tune skips a level whose line is empty, so a silent change would go uncounted.
    const bool changed = Cell(t, 3, "step") != std::to_string(k.steps) || Cell(t, 3, "goal_1") != "16002_5" ||
                         Cell(t, 3, "goal_2") != "16010_3;16008_4";
    EXPECT_EQ(!line.empty(), changed || k.stuck) << k.what << ": " << line;
    // The grade follows the steps. A level whose goals alone changed keeps its old grade of 100.
    const std::string grade =
        k.stepsAfter == std::to_string(k.steps) ? "100" : std::to_string(GradeFor(3, std::stoi(k.stepsAfter)));
    EXPECT_EQ(Cell(t, 3, "grade"), grade) << k.what;
  }
}

TEST(LevelTuning, ALevelPastTheCeilingOrFloorMovesInsideTheTolerance) {
  Curve c;
  std::vector<std::string> errors;
  // The tolerance is wide on purpose: 100 % against a target of 90 % is only 10 points off, so the
  // tolerance alone would leave the level as it is. The ceiling of 95 % is what makes it move.
  ASSERT_TRUE(ParseCurve(std::string("first = 1\nlast = 10\nhard_every = 0\ntolerance = 0.15\nceiling = 0.95\n"
                                     "floor = 0.3\n") +
                             kHeader + "1|5|0.9-0.9|crate||1-2|8-10|0.5-0.8|30_30|\n6|10|0.4-0.4|crate||1-2|8-10|0.5-0.8|30_30|\n",
                         c, errors))
      << errors.front();
  const struct {
    int level, wins, runs;
    const char* stepsAfter;
  } cases[] = {
      {3, 12, 12, "28"},  // 100 % for 90 %: past the ceiling
      {3, 4, 4, "30"},    // too few runs to say
      {3, 11, 12, "30"},  // 92 %: under the ceiling, inside the tolerance
      {8, 3, 12, "33"},   // 25 % for 40 %: under the floor
      {8, 4, 12, "30"},   // 33 %: above it
  };
  for (const auto& k : cases) {
    LevelTable t;
    std::string error;
    ASSERT_TRUE(ParseLevelTable("level|step|grade|goal_1\n" + std::to_string(k.level) + "|30|100|16002_5\n", t, error));
    // The fields go in as level, runs, wins, while the cases above list wins before runs.
    LabLevel lab{k.level, k.runs, k.wins};
    TuneLevel(c, lab, t);
    EXPECT_EQ(Cell(t, k.level, "step"), k.stepsAfter) << k.level << ": " << k.wins << "/" << k.runs;
  }
}

TEST(LevelTable, ARedesignKeepsTheTunedStepsOnlyForTheSameGoals) {
  LevelDesign d;
  d.level = 40;
  // The most the new board can yield of each item. Old goals above these numbers cannot be kept,
  // as with 7 of 16002 where the board has 6.
  d.countable = {{16002, 6}, {16010, 4}};
  struct Case {
    const char* what;
    std::string goal1, goal2;
    bool kept;
  } cases[] = {
      {"the same items", "16002_5", "16010_2", true},
      {"another order", "16010_2", "16002_5", false},
      {"more than the board counts", "16002_7", "16010_2", false},
      {"one item fewer", "16002_5", "", false},
  };
  for (const Case& c : cases) {
    LevelTable t;
    std::string error;
    ASSERT_TRUE(
        ParseLevelTable("level|step|grade|goal_1|goal_2\n40|55|3000|" + c.goal1 + "|" + c.goal2 + "\n", t, error));
    LevelDesign next = d;
    // The new design asks for 3 and 4 with 20 steps. When the old row is kept, its 55 steps and
    // its own goal counts replace these; when it is not, the design must come through unchanged.
    next.goals = {{16002, 3}, {16010, 4}};
    next.steps = 20;
    next.grade = 900;
    EXPECT_EQ(KeepTuned(t, next), c.kept) << c.what;
    EXPECT_EQ(next.steps, c.kept ? 55 : 20) << c.what;
    EXPECT_EQ(GoalText(next.goals, true) + "|" + GoalText(next.goals, false),
              c.kept ? c.goal1 + "|" + c.goal2 : "16002_3|16010_4")
        << c.what;
  }
}

TEST(LevelTuning, LabReportsAreReadOrRefused) {
  std::vector<LabLevel> out;
  std::string error;
  // Level 4 leaves out its time-outs and errors, and the report must still be accepted.
  ASSERT_TRUE(ParseLabReport(R"({"lab":"3-4","levels":[{"level":3,"runs":4,"wins":3,"timeouts":1,"errors":2},
                                  {"level":4,"runs":4,"wins":0}]})",
                             out, error));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_DOUBLE_EQ(out[0].WinRate(), 0.75);
  EXPECT_EQ(out[0].timeouts, 1);
  EXPECT_EQ(out[0].errors, 2);
  EXPECT_EQ(out[1].WinRate(), 0);
  // Refused are an empty text, a list at the top, levels that are not a list, and an entry that
  // names no level.
  for (const char* bad : {"", "[]", R"({"levels":{}})", R"({"levels":[{"runs":1}]})"})
    EXPECT_FALSE(ParseLabReport(bad, out, error)) << bad;
}

TEST(LevelTuning, HeldInIceFindsObstaclesButNotBalls) {
  const std::string layout =
      "Index|ID|HP|ObstacleType|Pos|Euler|Relevance\n1|16009|1|12009|0,0,0|0,0,0|16002_16\n"
      "2|16009|1|12009|1,0,0|0,0,0|10003_8\n3|16009|1|12009|2,0,0|0,0,0|11002_8\n4|16002|1|12002|0,0,0|0,0,0|16012_"
      "16\n";
  // Only the first row counts. Rows 2 and 3 hold balls, and row 4 is not ice (16009), so the 16012
  // in its last cell is ignored.
  EXPECT_EQ(HeldInIce(layout), (std::set<int32_t>{16002}));
}

TEST(LabJobs, TheRangeSplitsIntoConsecutiveNearlyEqualParts) {
  using Parts = std::vector<std::pair<int, int>>;
  const struct {
    int first, last, jobs;
    Parts parts;
  } cases[] = {
      {31, 200, 1, {{31, 200}}},
      {31, 40, 3, {{31, 34}, {35, 37}, {38, 40}}},
      {5, 6, 4, {{5, 5}, {6, 6}}},  // never an empty part
      {7, 7, 0, {{7, 7}}},
      {9, 8, 2, {}},
  };
  // More jobs than levels gives one part per level, zero jobs counts as one, and a range that ends
  // before it starts has no parts.
  for (const auto& c : cases) EXPECT_EQ(SplitRange(c.first, c.last, c.jobs), c.parts) << c.first << "-" << c.last;
}

// Runs are seeded by level and number only: three processes give one's table.
TEST(LabJobs, ASplitLabGivesTheTableOfOneProcess) {
  const char* root = std::getenv("TT_SOURCE_ROOT");
  // Two runs per level in a single process. This test starts the real game, so the binary and the
  // assets must be in place.
  LabCommand lab{TT_GAME_BINARY, std::string(root ? root : ".") + "/assets", 2, 1};
  std::vector<LabLevel> one, split;
  std::string error;
  ASSERT_TRUE(PlayLab(lab, 2, 5, 11, one, error)) << error;
  // Levels 2-5 in three processes become 2-3, 4 and 5, so parts of unequal size are merged as
  // well.
  lab.jobs = 3;
  ASSERT_TRUE(PlayLab(lab, 2, 5, 11, split, error)) << error;
  ASSERT_EQ(one.size(), 4u);
  // Equal sizes are asserted first because the loop uses one index for both lists.
  ASSERT_EQ(split.size(), one.size());
  for (size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(split[i].level, one[i].level);
    EXPECT_EQ(split[i].runs, 2) << one[i].level;
    EXPECT_EQ(split[i].wins, one[i].wins) << one[i].level;
    EXPECT_EQ(split[i].timeouts, one[i].timeouts) << one[i].level;
    EXPECT_EQ(split[i].errors, one[i].errors) << one[i].level;
  }
  // A game that cannot be started must fail the call, and the error must name its path.
  lab.game = "/nonexistent/tumbletown";
  EXPECT_FALSE(PlayLab(lab, 2, 5, 11, split, error));
  EXPECT_NE(error.find("/nonexistent/tumbletown"), std::string::npos) << error;
}

TEST(LabPlot, BarsShowTheWinRateColouredByTheTarget) {
  Curve c;
  std::vector<std::string> errors;
  ASSERT_TRUE(ParseCurve(
      std::string("first = 1\nlast = 3\nhard_every = 0\n") + kHeader + "1|3|0.5-0.5|crate||1-2|8-10|0.5-0.8|30_30|\n",
      c, errors));
  // With a target of 50 %, level 1 is on it and level 2 is far off. Level 3 is on it too but had
  // trouble, which must win over green.
  const Picture p = DrawPlot({{1, 0.5, false}, {2, 1.0, false}, {3, 0.5, true}}, &c);
  ASSERT_GT(p.width, 0);
  auto pixel = [&](int x, int y) {
    const uint8_t* px = &p.rgba[(size_t(y) * size_t(p.width) + size_t(x)) * 4];
    return std::array<int, 3>{px[0], px[1], px[2]};
  };
  // Repeats the margins and height DrawPlot uses, so both must change together. Three levels give
  // a width of 200 and bars of (200 - 80) / 3 = 40.
  const int bar = (p.width - 80) / 3, left = 60, top = 20, plotH = 400;
  // Samples the middle of a bar, 2 rows below the given rate. At 25 % that is row 420 - 100 + 2 =
  // 322, clear of the grid rows at 300 and 340 and of the target line around row 220.
  auto at = [&](int i, double rate) { return pixel(left + i * bar + bar / 2, top + plotH - int(rate * plotH) + 2); };
  EXPECT_EQ(at(0, 0.25), (std::array<int, 3>{92, 170, 92}));    // on target: green
  EXPECT_EQ(at(1, 0.75), (std::array<int, 3>{235, 150, 40}));   // off target: orange
  EXPECT_EQ(at(2, 0.25), (std::array<int, 3>{210, 50, 50}));    // trouble: red
  EXPECT_EQ(at(0, 0.75), (std::array<int, 3>{250, 250, 246}));  // above the bar: paper
}

}  // namespace tt::levels
