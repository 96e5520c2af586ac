#pragma once
// The town's pooled entities: a building on the grid, the marker of a free cell,
// the arrow over a building being placed and the ghost under it. Light and road
// states given before a model has arrived are kept and applied on arrival.
#include <cstdint>

#include "engine/scene/Object.h"
#include "game/entities/EntityBase.h"
#include "game/hub/BuildMap.h"

namespace tt {
class MeshRenderer;
}

namespace game {

// The parts of a building model the town uses, found by path on its model
// ("Model/Road", "Model/Build" and the latter's renderer).
struct BuildHelper {
  tt::Ref<tt::GameObject> m_Road;
  tt::Ref<tt::Transform> m_Build;
  tt::Ref<tt::MeshRenderer> m_Renderer;
  void Resolve(tt::GameObject* model);
};

class Builds : public EntityBase {
 public:
  static constexpr float kCreateSeconds = 0.45f;
  ::PoolType PoolType() const override { return ::PoolType::Builds; }
  tt::Transform* Root() const override;
  void InitData() override;
  void Reset() override;

  // Loads model `id` and takes its footprint from the item row's `Type`.
  void Load(int32_t id);
  // The item row's type of `id`; None when there is no row (or the items table is
  // not read yet).
  static BuildType TypeOfItem(int32_t id);
  // Anchors it at (i, j) and stands it there; with `init` its cells are marked.
  void SetIndex(int32_t i, int32_t j, bool init, BuildGrid& grid);
  // "_Lighting" 1 (highlighted) or 0 through the renderer's property block.
  void Light(bool on);
  void ShowRoad(bool on);
  // The placed building rises out of the ground.
  void PlayCreate();
  Footprint footprint() const { return {Width, Height}; }

  BuildType m_BuildType = BuildType::None;
  int32_t m_I = 0, m_J = 0;
  int32_t Width = 0, Height = 0;
  bool Init = false;
  BuildHelper m_BuildHelper;

 private:
  bool light_ = false, road_ = true, create_ = false;
};

class PlusBuild : public EntityBase {
 public:
  ::PoolType PoolType() const override { return ::PoolType::PlusBuild; }
  tt::Transform* Root() const override;
  int32_t m_I = 0, m_J = 0;
};

class BuildArrow : public EntityBase {
 public:
  static constexpr tt::Vector3 up{0, 1, 0};
  ::PoolType PoolType() const override { return ::PoolType::BuildArrow; }
  tt::Transform* Root() const override;
  void InitData() override;
  void Reset() override;
};

class BuildPreview : public EntityBase {
 public:
  ::PoolType PoolType() const override { return ::PoolType::BuildPreview; }
  tt::Transform* Root() const override;
  // Takes the footprint's size given before the model arrived.
  void InitData() override;
};

// Registers the four pool classes (the app calls it once through the link).
void LinkTownPools();

}  // namespace game
