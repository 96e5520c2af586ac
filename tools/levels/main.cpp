// tt_levels: designs levels from the difficulty curve and tunes them with the
// level lab.
//
//   tt_levels generate [--curve FILE] [--assets DIR] [--levels A-B] [--fresh]
//   tt_levels tune     [--curve FILE] [--assets DIR] [--levels A-B] [--game EXE] [--runs K] [--rounds N]
//                      [--jobs J]
//   tt_levels build    (generate, then tune)
//
// generate writes the designed rows of Tables/Levels (other rows stay as they
// are) and their layouts MapDataTables/DLevel_<n>; a level asking for the same
// items as before keeps its tuned steps unless --fresh. tune plays the levels with the
// lab (EXE --headless --lab A-B --runs K, in J processes at once), moves each level's steps toward the
// curve's win rate, and repeats N times; it prints every change and ends with the
// levels that still miss, time out or log errors.
#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "engine/core/Files.h"
#include "tools/levels/Content.h"
#include "tools/levels/Design.h"
#include "tools/levels/Lab.h"

namespace {

namespace fs = std::filesystem;
using namespace tt::levels;

struct Paths {
  std::string curve = "tools/levels/curve.txt", assets = "assets", game = "build/tumbletown", levels;
  int runs = 4, rounds = 3, jobs = 1;
  bool fresh = false;
  uint64_t seed = 1;
};

std::string TablePath(const Paths& p) { return p.assets + "/DataTables/Tables/Levels.txt"; }
std::string LayoutPath(const Paths& p, int level) {
  return p.assets + "/DataTables/MapDataTables/DLevel_" + std::to_string(level) + ".txt";
}

bool Fail(const std::string& line) {
  std::fprintf(stderr, "tt_levels: %s\n", line.c_str());
  return false;
}

// `handMade`: the range may reach down to level 1 (tuning only: the levels before
// the curve's first are made by hand and never designed).
bool Load(const Paths& p, Curve& curve, LevelTable& table, int& first, int& last, bool handMade = false) {
  std::vector<std::string> errors;
  if (!LoadCurve(p.curve, curve, errors)) {
    for (const auto& e : errors) Fail(e);
    return false;
  }
  first = curve.first;
  last = curve.last;
  const int lowest = handMade ? 1 : curve.first;
  if (!p.levels.empty() && (std::sscanf(p.levels.c_str(), "%d-%d", &first, &last) != 2 || first < lowest ||
                            last > curve.last || first > last))
    return Fail("--levels must be A-B within " + std::to_string(lowest) + "-" + std::to_string(curve.last));
  const auto text = tt::Files::ReadFile(TablePath(p));
  std::string error;
  if (!text) return Fail("cannot read " + TablePath(p));
  if (!ParseLevelTable(*text, table, error)) return Fail(TablePath(p) + ": " + error);
  return true;
}

std::string RedrawsPath(const Paths& p) { return (fs::path(p.curve).parent_path() / "redraws.txt").string(); }

std::map<int, int> LoadRedraws(const Paths& p) {
  std::map<int, int> redraws;
  const auto text = tt::Files::ReadFile(RedrawsPath(p));
  if (text && !ParseRedraws(*text, redraws)) Fail(RedrawsPath(p) + ": not \"level count\" lines; ignored");
  return redraws;
}

// Writes the designs of `levels` (every one of first..last when empty) into `table`
// and their layout files. Rows asking for the same items keep their tuned steps
// unless `fresh`.
bool WriteDesigns(const Paths& p, const Curve& curve, LevelTable& table, int first, int last, const std::set<int>& levels,
                  bool fresh, int& kept) {
  const auto designs = DesignAll(curve, true, LoadRedraws(p));
  for (int level = first; level <= last; ++level) {
    if (!levels.empty() && !levels.count(level)) continue;
    LevelDesign d = designs.at(level);
    if (!fresh && KeepTuned(table, d)) ++kept;
    table.rows[level] = LevelRowText(d);
    if (!tt::Files::WriteFileAtomic(LayoutPath(p, level), LayoutText(d)))
      return Fail("cannot write " + LayoutPath(p, level));
  }
  if (!tt::Files::WriteFileAtomic(TablePath(p), LevelTableText(table))) return Fail("cannot write " + TablePath(p));
  return true;
}

bool Generate(const Paths& p) {
  Curve curve;
  LevelTable table;
  int first = 0, last = 0, kept = 0;
  if (!Load(p, curve, table, first, last) || !WriteDesigns(p, curve, table, first, last, {}, p.fresh, kept)) return false;
  std::printf("tt_levels: designed levels %d-%d (%d kept their tuned steps)\n", first, last, kept);
  return true;
}

// Runs the game's lab (in p.jobs processes) and reads its reports.
bool Lab(const Paths& p, int first, int last, uint64_t seed, std::vector<LabLevel>& out) {
  std::string error;
  if (!PlayLab({p.game, p.assets, p.runs, p.jobs}, first, last, seed, out, error)) return Fail(error);
  return true;
}

bool Tune(const Paths& p) {
  Curve curve;
  LevelTable table;
  int first = 0, last = 0;
  if (!Load(p, curve, table, first, last, true)) return false;
  // A level's runs add up across rounds until its row changes.
  std::map<int, LabLevel> pooled;
  std::vector<LabLevel> lastRound;
  // What each designed board can yield, so a level too easy may ask more of it.
  auto designs = DesignAll(curve, true, LoadRedraws(p));
  for (int round = 1; round <= p.rounds; ++round) {
    // Each round plays other seeds, so the tuning does not fit one sample.
    std::vector<LabLevel> lab;
    if (!Lab(p, first, last, p.seed + uint64_t(round - 1) * 7919u, lab)) return false;
    lastRound = lab;
    int changed = 0;
    std::set<int> stuck;
    for (const LabLevel& l : lab) {
      LabLevel& sum = pooled[l.level];
      sum.level = l.level;
      sum.runs += l.runs;
      sum.wins += l.wins;
      sum.timeouts += l.timeouts;
      sum.errors += l.errors;
      const auto layout = tt::Files::ReadFile(LayoutPath(p, l.level));
      // The design's yield holds only for the board it drew (not a hand-made one,
      // nor one written before the curve changed).
      const auto design = designs.find(l.level);
      const bool drawn = design != designs.end() && layout && LayoutText(design->second) == *layout;
      const Tuned tuned = TuneLevel(curve, sum, table, HeldInIce(layout.value_or("")), Tuning{},
                                    drawn ? design->second.countable : std::map<int32_t, int32_t>{});
      if (tuned.change.empty()) continue;
      ++changed;
      sum = LabLevel{};
      if (tuned.stuck && l.level >= curve.first) stuck.insert(l.level);
      std::printf("round %d: %s%s\n", round, tuned.change.c_str(), stuck.count(l.level) ? ": drawn again" : "");
    }
    // Levels nothing can ease get a new board.
    if (!stuck.empty()) {
      std::map<int, int> redraws = LoadRedraws(p);
      for (int level : stuck) ++redraws[level];
      if (!tt::Files::WriteFileAtomic(RedrawsPath(p), RedrawsText(redraws))) return Fail("cannot write " + RedrawsPath(p));
      int kept = 0;
      if (!WriteDesigns(p, curve, table, std::max(first, curve.first), last, stuck, true, kept)) return false;
      designs = DesignAll(curve, true, redraws);
    } else if (!tt::Files::WriteFileAtomic(TablePath(p), LevelTableText(table))) {
      return Fail("cannot write " + TablePath(p));
    }
    std::printf("tt_levels: round %d changed %d of %zu levels\n", round, changed, lab.size());
    if (changed == 0) break;
  }
  // Where the levels stand after the last round (runs since each one's last change).
  for (const auto& [level, l] : pooled)
    if (l.runs > 0 && std::abs(curve.Target(level) - l.WinRate()) > curve.tolerance)
      std::printf("level %d: won %d/%d, target %.0f%%\n", level, l.wins, l.runs, curve.Target(level) * 100);
  bool clean = true;
  for (const LabLevel& l : lastRound)
    if (l.timeouts > 0 || l.errors > 0) {
      clean = false;
      std::printf("level %d: %d time-outs, %lld errors\n", l.level, l.timeouts, static_cast<long long>(l.errors));
    }
  return clean;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Designs levels from the difficulty curve and tunes them with the level lab"};
  app.require_subcommand(1);
  Paths p;
  auto common = [&p](CLI::App* sub) {
    sub->add_option("--curve", p.curve, "the difficulty curve");
    sub->add_option("--assets", p.assets, "the asset folder the game reads");
    sub->add_option("--levels", p.levels, "only these levels, A-B (default: all the curve designs)");
  };
  auto tuning = [&p](CLI::App* sub) {
    sub->add_option("--game", p.game, "the game executable whose lab plays the levels");
    sub->add_option("--runs", p.runs, "lab runs per level and round")->check(CLI::Range(1, 1000));
    sub->add_option("--rounds", p.rounds, "tuning rounds (stops early when nothing changes)")
        ->check(CLI::Range(1, 100));
    sub->add_option("--seed", p.seed, "the lab's first seed");
    sub->add_option("--jobs", p.jobs, "lab processes at once, each playing a part of the levels (same results)")
        ->check(CLI::Range(1, 64));
  };
  auto* gen = app.add_subcommand("generate", "write the designed rows and layouts");
  auto* tune = app.add_subcommand("tune", "move the designed levels toward the curve with the lab");
  auto* build = app.add_subcommand("build", "generate, then tune");
  for (auto* sub : {gen, tune, build}) common(sub);
  for (auto* sub : {gen, build})
    sub->add_flag("--fresh", p.fresh, "forget the tuned steps of the rows being replaced (see KeepTuned)");
  for (auto* sub : {tune, build}) tuning(sub);
  CLI11_PARSE(app, argc, argv);
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // tuning takes minutes: show each line as it comes
  bool ok = true;
  if (gen->parsed() || build->parsed()) ok = Generate(p);
  if (ok && (tune->parsed() || build->parsed())) ok = Tune(p);
  return ok ? 0 : 1;
}
