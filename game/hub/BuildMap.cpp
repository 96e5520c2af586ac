/*
 * Keeps the town's cells in one flat array and answers which of them a building may take, mapping
 * between ground points, cell indices and the array. Create must run first: before it, or after
 * Clear, each lookup gives null, so CanBuild refuses, Ring is empty and Mark does nothing.
 * Placement runs from a ground point through CellAt to FindBuildGrid, which tests anchors with
 * CanBuild. Mark then records the occupancy that later CanBuild and Ring calls read.
 */
#include "game/hub/BuildMap.h"

#include <cmath>

namespace game {

Footprint FootprintOf(BuildType type) {
  switch (type) {
    case BuildType::OneXOne: return {1, 1};
    case BuildType::OneXTwo: return {1, 2};
    case BuildType::TwoXOne: return {2, 1};
    case BuildType::TwoXTwo: return {2, 2};
    case BuildType::ThreeXThree: return {3, 3};
    default: return {};
  }
}

void BuildGrid::Create(int32_t horCount, int32_t verCount) {
  hor_ = horCount > 0 ? horCount : 1;
  ver_ = verCount > 0 ? verCount : 1;
  const int32_t cols = 2 * hor_ - 1, rows = 2 * ver_ - 1;
  span_ = rows;
  // Counts of 50 by 50 give 99 x 99 = 9801 cells. The assignment drops all earlier marks and
  // invalidates Grid pointers handed out before; span_ has to be set by now because the loop below
  // looks cells up through it.
  cells_.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows), Grid{});
  for (int32_t i = 1 - hor_; i < hor_; ++i)
    for (int32_t j = 1 - ver_; j < ver_; ++j) {
      Grid& g = *TryGetGrid(i, j);
      g.m_IndexI = i;
      g.m_IndexJ = j;
      g.m_Center = {i * BuildMapData::Width, 0, j * BuildMapData::Height};
      g.m_ModelCenter = ModelCenter(i, j);
    }
}

void BuildGrid::Clear() { cells_.clear(); }

Grid* BuildGrid::TryGetGrid(int32_t i, int32_t j) {
  return const_cast<Grid*>(static_cast<const BuildGrid*>(this)->TryGetGrid(i, j));
}

const Grid* BuildGrid::TryGetGrid(int32_t i, int32_t j) const {
  // Clear leaves hor_ and ver_ as they were, so the bounds alone would let an index into the empty
  // array.
  if (cells_.empty() || i <= -hor_ || i >= hor_ || j <= -ver_ || j >= ver_) return nullptr;
  // Adding the count minus one turns signed indices into offsets from zero: with counts of 50, (0,
  // 0) is 49 * 99 + 49 = 4900, the middle cell.
  return &cells_[static_cast<size_t>(i + hor_ - 1) * static_cast<size_t>(span_) + static_cast<size_t>(j + ver_ - 1)];
}

bool BuildGrid::CanBuild(int32_t i, int32_t j, Footprint f) const {
  // A footprint of no cells would stand on nothing and overlap anything.
  if (f.Width <= 0 || f.Height <= 0) return false;
  for (int32_t a = 0; a < f.Width; ++a)
    for (int32_t b = 0; b < f.Height; ++b) {
      const Grid* g = TryGetGrid(i + a, j + b);
      if (!g || g->HasBuild) return false;
    }
  return true;
}

std::optional<std::pair<int32_t, int32_t>> BuildGrid::FindBuildGrid(int32_t i, int32_t j, Footprint f) const {
  // A 3 x 3 footprint fills all seven slots, so a new shift needs a larger array. The first anchor
  // that fits wins: a 1 x 2 building tapped at (4, 7) tries (4, 7), then (4, 6).
  std::pair<int32_t, int32_t> tries[7];
  int n = 0;
  tries[n++] = {i, j};
  if (f.Height >= 2) tries[n++] = {i, j - 1};
  if (f.Width >= 2) {
    tries[n++] = {i - 1, j};
    if (f.Height >= 2) tries[n++] = {i - 1, j - 1};
  }
  if (f.Height >= 3) tries[n++] = {i, j - 2};
  if (f.Width >= 3) {
    tries[n++] = {i - 2, j};
    if (f.Height >= 3) tries[n++] = {i - 2, j - 2};
  }
  for (int k = 0; k < n; ++k)
    if (CanBuild(tries[k].first, tries[k].second, f)) return tries[k];
  return std::nullopt;
}

void BuildGrid::Mark(int32_t i, int32_t j, Footprint f, Builds* build) {
  for (int32_t a = 0; a < f.Width; ++a)
    for (int32_t b = 0; b < f.Height; ++b)
      if (Grid* g = TryGetGrid(i + a, j + b)) {
        // The grid doesn't own the building, and an earlier occupant is overwritten without a
        // check, so callers test with CanBuild first.
        g->m_Build = build;
        g->HasBuild = build != nullptr;
      }
}

std::vector<const Grid*> BuildGrid::Ring(int32_t i, int32_t j, Footprint f) const {
  std::vector<const Grid*> out;
  // The scan covers the footprint plus a border of one cell. For 1 x 1 at (0, 0) it yields (-1,
  // 0), (0, -1), (0, 1), (1, 0), less those taken or off the grid.
  for (int32_t a = i - 1; a <= i + f.Width; ++a)
    for (int32_t b = j - 1; b <= j + f.Height; ++b) {
      const bool insideA = a >= i && a < i + f.Width, insideB = b >= j && b < j + f.Height;
      // Edge neighbours only: exactly one index outside the footprint.
      if (insideA == insideB) continue;
      const Grid* g = TryGetGrid(a, b);
      if (g && !g->HasBuild) out.push_back(g);
    }
  return out;
}

tt::Vector3 BuildGrid::ModelCenter(int32_t i, int32_t j) {
  // Half the road strip is 0.3, so cell (1, 1), centred on (2.4, 2.4), has its model centre at x
  // 2.7, z 2.1.
  const float half = BuildMapData::RoadWidth * 0.5f;
  return {i * BuildMapData::Width + half, 0, j * BuildMapData::Height - half};
}

tt::Vector3 BuildGrid::StandPoint(int32_t i, int32_t j, Footprint f) {
  // A 2 x 1 building at (0, 0) averages x 0.3 and 2.7 and stands at x 1.5, z -0.3.
  const tt::Vector3 a = ModelCenter(i, j);
  const tt::Vector3 b = ModelCenter(i + (f.Width > 0 ? f.Width - 1 : 0), j + (f.Height > 0 ? f.Height - 1 : 0));
  return (a + b) * 0.5f;
}

std::pair<int32_t, int32_t> BuildGrid::CellAt(tt::Vector3 p) {
  // Cells are centred on multiples of 2.4, so rounding finds the nearest: x 1.1 gives 0 and x 1.3
  // gives 1. The result may lie off the grid, which TryGetGrid answers with null.
  return {static_cast<int32_t>(std::lround(p.x / BuildMapData::Width)),
          static_cast<int32_t>(std::lround(p.z / BuildMapData::Height))};
}

}  // namespace game
