#pragma once
// The town: the grid and the saved buildings on it, placing the building a won
// level queued (candidate cells beside the town, a tapped free cell moves it, the
// build panel confirms it), and the touches that drag and pinch the town camera.
// A visit runs from InitMap to ClosBuildLogic; at most one placement starts in it.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "game/context/LevelContext.h"
#include "game/hub/BuildMap.h"
#include "game/hub/Builds.h"
#include "game/rules/GameLogicBase.h"

namespace game {

class BuildLogic : public GameLogicBase, public ITown {
 public:
  static constexpr int32_t FirstInitID = 14001;
  static constexpr int32_t FirstTypeCount = 5;
  static constexpr int32_t SecondInitID = 14100;
  static constexpr int32_t SecondTypeCount = 12;
  static constexpr int32_t kFreeCellID = 14000;
  static constexpr int32_t kArrowID = 14999;
  static constexpr int32_t kMusicFirstID = 30001;
  static constexpr int32_t kMusicCount = 2;
  static constexpr int32_t kPlacedSound = 30080;
  static constexpr float moveScale = 0.006f;
  static constexpr float kPickRadius = 1.2f;   // a tap picks a candidate cell this close
  static constexpr float kMoveSeconds = 0.5f;  // the building and its arrow to a new cell
  static constexpr float kArrowHeight = 1;
  static constexpr float kEffectSeconds = 2;
  static constexpr float kFrameMargin = 3;  // world units around the town in view
  static constexpr const char* kPreviewKey = "Assets/AAAssets/Prefabs/VFX/vfx_building_preview.prefab";

  explicit BuildLogic(const LevelContext& context) : context_(context) {}
  ~BuildLogic() override;
  void ProvideTo(LevelContext& c) { c.town = this; }

  // A town visit starts: the grid and the saved buildings (the argument has no effect).
  void InitMap(bool First);
  // The visit ends: music stopped, multi-touch and touch control off, every
  // building and marker back in its pool, the grid dropped.
  void ClosBuildLogic();
  void OnUpdate(int32_t i, float _time) override;

  void ShowCreate() override;
  // Entering the town without a win to settle: a building won earlier and never
  // placed (the game ended first) is offered now.
  void OfferWaiting();
  bool CanConfirm() const override;
  bool AddNowBuild() override;
  void GetFirstBuilds();
  void GetSecondBuilds();
  void SetControlBuild(bool on) { OperationBbuild = on; }
  Grid* TryGetGrid(int32_t i, int32_t j) { return m_Grids.TryGetGrid(i, j); }

  // The tapped-cell move for a ground point: false when it picks no candidate or
  // the candidate gives no anchor (the building stays).
  bool TapGround(tt::Vector3 hit);
  // Where a screen point's ray meets the ground; false when it never does.
  static bool GroundPoint(tt::Vector2 screen, tt::Vector3& hit);
  bool Placing() const { return m_CurrentBuilds != nullptr; }

  BuildGrid m_Grids;
  std::vector<std::shared_ptr<Builds>> m_Builds;
  std::vector<const Grid*> m_CanBuildGrids;
  std::vector<std::shared_ptr<PlusBuild>> m_PlusBilds;
  std::shared_ptr<Builds> m_CurrentBuilds;
  std::shared_ptr<BuildArrow> m_BuildArrow;
  std::shared_ptr<BuildPreview> m_BuildPreview;
  int32_t m_CurrentID = 0, m_CurrentI = 0, m_CurrentJ = 0;
  int32_t NegativeHor = 1 - BuildMapData::kDefaultCount, NegativeVer = 1 - BuildMapData::kDefaultCount;

  bool OperationBbuild = false;
  bool InTown = false;
  bool Down = false;
  tt::Vector2 m_StartPos1{}, m_StartPos2{};
  bool m_IsSingleFinger = false;
  float m_FirstDis = 0;
  int m_FingerId = 0;
  bool m_CanChangeScale = true;
  int32_t m_CreateCount = 0;

 private:
  void InitBuilds();
  void CheckCanBuildGrid();
  void CheckInputGrid(tt::Vector2 screen);
  void MoveToGrid(bool animate);
  void ReturnMarkers();
  void ReturnPlacing();
  void Touch();
  void Pinch();
  // The visit starts with the whole town in view: centred, zoomed out to hold it.
  void FrameTown();

  const LevelContext& context_;
  bool pinching_ = false;
};

}  // namespace game
