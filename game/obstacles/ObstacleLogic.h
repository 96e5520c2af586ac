#pragma once
// Builds a level's board from its layout table ("MapDataTables/DLevel_" + level),
// keeps the live obstacles grouped by kind, ticks them, and answers the questions
// the balls, special balls and props ask about them.
//
// One instance is current at a time (the entity hub's); obstacles reach it through
// ObstacleLogic::Get(). Rows are processed in file order; `m_EntityPhysics` lists
// every entity the layout created in creation order (an ice block holding an
// obstacle contributes the content first, then the ice), which is what iron-chain
// anchors index.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "Frame/tables/TXTReadMgr.h"
#include "game/obstacles/Obstacle.h"

namespace game {

class ObstacleLogic {
 public:
  ObstacleLogic();
  ~ObstacleLogic();
  ObstacleLogic(const ObstacleLogic&) = delete;
  ObstacleLogic& operator=(const ObstacleLogic&) = delete;

  // The current instance (the last one made and not yet destroyed), or null.
  static ObstacleLogic* Get();

  // Lays out `levelId` (the level logic's current level when omitted).
  void InitObstacle();
  void InitObstacle(int32_t levelId);
  void ReadLevelPosBack(const std::vector<Utils::Tables::RowPtr<TXTData::TLevelPos>>& rows);
  bool LoadComplete() const;
  void Active();
  void OnUpdate_Entitys(float _millisecond);

  ObstaclePtr CreateObstalce(const TXTData::TLevelPos& row, bool add);
  void AddObstacle(Obstacle* obs);
  void RemoveObstacle(Obstacle* obs);
  void RemoveSceneEntityObs(EntityPhysic* entity);
  // Null outside the list.
  EntityPhysic* GetEntityPhysicByIndex(int32_t index) const;
  int32_t EntityCount() const { return static_cast<int32_t>(m_EntityPhysics.size()); }

  void ResfeshIronChainState();
  bool HasLock(Obstacle*& obs, int32_t value) const;
  void AddHole();
  Obstacle* GetTagrgetObstacle();
  EntityPhysic* RandomTagrgetObstacle();
  bool CheckStability() const;
  void ResetAllObstacles();

  // The box of a kind, or null.
  ObstacleBox* Box(ObstacleType type) const;

  std::vector<std::pair<ObstacleType, std::unique_ptr<ObstacleBox>>> m_Obstacles;
  std::vector<std::shared_ptr<EntityPhysic>> m_EntityPhysics;
  bool ObstacleLoading = false;

 private:
  ObstacleBox& BoxFor(ObstacleType type);
  std::vector<Obstacle*> pickScratch_;
  // Bumped per layout request, so only the latest request's answer lays out.
  uint32_t request_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Registers the module's pooled classes. The app calls it once.
void LinkObstaclePools();

}  // namespace game
