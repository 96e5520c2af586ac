#pragma once
// The town's ground: a square grid of cells, each 2.4 across with a 0.6 road strip
// along its -x and +z edges, and the footprint rules of the buildings on it. Pure
// data and arithmetic, so placement can be reasoned about (and tested) without a
// scene.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Math.h"

namespace game {

class Builds;

// The item row's `Type` for buildings.
enum class BuildType : int32_t { None = 0, OneXOne = 1, OneXTwo = 2, TwoXOne = 3, TwoXTwo = 4, ThreeXThree = 5 };

// Cells along i (x) by cells along j (z); 0 x 0 for a type outside 1 to 5.
struct Footprint {
  int32_t Width = 0;
  int32_t Height = 0;
};
Footprint FootprintOf(BuildType type);

struct BuildMapData {
  static constexpr float Width = 2.4f;
  static constexpr float Height = 2.4f;
  static constexpr float RoadWidth = 0.6f;
  static constexpr int32_t kDefaultCount = 50;
};

struct Grid {
  int32_t m_IndexI = 0;
  int32_t m_IndexJ = 0;
  tt::Vector3 m_Center{};
  tt::Vector3 m_Size{BuildMapData::Width, 0.3f, BuildMapData::Height};
  // The buildable part of the cell beside its road strip.
  tt::Vector3 m_ModelCenter{};
  tt::Vector3 m_ModelSize{1.8f, 1.8f, 1.8f};
  Builds* m_Build = nullptr;
  bool HasBuild = false;
};

// Cells for i in [1 - HorCount, HorCount - 1] and j in [1 - VerCount, VerCount - 1].
class BuildGrid {
 public:
  void Create(int32_t horCount, int32_t verCount);
  void Clear();
  bool Empty() const { return cells_.empty(); }
  int32_t HorCount() const { return hor_; }
  int32_t VerCount() const { return ver_; }

  Grid* TryGetGrid(int32_t i, int32_t j);
  const Grid* TryGetGrid(int32_t i, int32_t j) const;

  // Every cell of the footprint anchored at (i, j) exists and is free.
  bool CanBuild(int32_t i, int32_t j, Footprint f) const;
  // The anchor for a tapped cell: the cell itself, then the shifts that keep the
  // tapped cell inside the footprint (never a mixed shift such as (-1, -2)).
  std::optional<std::pair<int32_t, int32_t>> FindBuildGrid(int32_t i, int32_t j, Footprint f) const;
  // Marks (or, with null, frees) every existing cell of the footprint.
  void Mark(int32_t i, int32_t j, Footprint f, Builds* build);
  // The free cells touching a footprint along an edge, in ring order.
  std::vector<const Grid*> Ring(int32_t i, int32_t j, Footprint f) const;
  // Where a building anchored at (i, j) stands: between the model centres of its
  // first and far corner cells.
  static tt::Vector3 StandPoint(int32_t i, int32_t j, Footprint f);
  static tt::Vector3 ModelCenter(int32_t i, int32_t j);
  // The cell under a ground point (y ignored).
  static std::pair<int32_t, int32_t> CellAt(tt::Vector3 p);

 private:
  int32_t hor_ = BuildMapData::kDefaultCount;
  int32_t ver_ = BuildMapData::kDefaultCount;
  int32_t span_ = 0;
  std::vector<Grid> cells_;
};

}  // namespace game
