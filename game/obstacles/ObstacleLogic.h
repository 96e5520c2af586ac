#pragma once
// Builds a level's board from its layout table ("MapDataTables/DLevel_" + level),
// keeps the live obstacles grouped by kind, ticks them, and answers the questions
// the balls, special balls and props ask about them.
//
// Its obstacles get its level context and reach it through it (IObstacleOwner);
// the balls reach it through the same context. Rows are processed in file order; `m_EntityPhysics` lists
// every entity the layout created in creation order (an ice block holding an
// obstacle contributes the content first, then the ice), which is what iron-chain
// anchors index.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Frame/tables/TXTReadMgr.h"
#include "game/context/LevelContext.h"
#include "game/obstacles/Obstacle.h"

namespace game {

// Rocks every level has ready (the Loading state's reserve); a layout with more
// to break readies the rest with itself.
inline constexpr int32_t kRocksReady = 16;
inline constexpr const char* kRockPrefab = "Assets/AAAssets/Prefabs/Obstacles/Rock.prefab";

class ObstacleLogic : public IObstacleOwner, public IBallObstacles {
 public:
  explicit ObstacleLogic(const LevelContext& context);
  // Fills the context's slots this logic answers (its obstacles' owner, what balls ask).
  void ProvideTo(LevelContext& c) {
    c.obstacles = this;
    c.ballObstacles = this;
  }
  ~ObstacleLogic() override;
  ObstacleLogic(const ObstacleLogic&) = delete;
  ObstacleLogic& operator=(const ObstacleLogic&) = delete;

  // Lays out `levelId` (the level being played when omitted).
  void InitObstacle();
  void InitObstacle(int32_t levelId);
  void ReadLevelPosBack(const std::vector<Utils::Tables::RowPtr<TXTData::TLevelPos>>& rows);
  bool LoadComplete() const;
  void Active();
  void OnUpdate_Entitys(float _millisecond);

  ObstaclePtr CreateObstalce(const TXTData::TLevelPos& row, bool add) override;
  void AddObstacle(Obstacle* obs) override;
  void RemoveObstacle(Obstacle* obs) override;
  void RemoveSceneEntityObs(EntityPhysic* entity) override;
  // Null outside the list.
  EntityPhysic* GetEntityPhysicByIndex(int32_t index) const;
  int32_t EntityCount() const { return static_cast<int32_t>(m_EntityPhysics.size()); }

  void ResfeshIronChainState() override;
  bool HasLock(Obstacle*& obs, int32_t value) const;
  EntityPhysic* ClaimLock(int32_t value) override;
  bool OpenLock(EntityPhysic* lock) override;
  bool IsIceObstacle(const EntityPhysic* entity) const override;
  void AddHole() override;
  Obstacle* GetTagrgetObstacle() override;
  EntityPhysic* RandomTagrgetObstacle() override;
  bool CheckStability() const;
  void ResetAllObstacles();

  // The box of a kind, or null.
  ObstacleBox* Box(ObstacleType type) const;

  std::vector<std::pair<ObstacleType, std::unique_ptr<ObstacleBox>>> m_Obstacles;
  std::vector<std::shared_ptr<EntityPhysic>> m_EntityPhysics;
  bool ObstacleLoading = false;

 private:
  ObstacleBox& BoxFor(ObstacleType type);
  const LevelContext& context_;
  std::vector<Obstacle*> pickScratch_;
  // Bumped per layout request, so only the latest request's answer lays out.
  uint32_t request_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Registers the module's pooled classes. The app calls it once.
void LinkObstaclePools();

}  // namespace game
