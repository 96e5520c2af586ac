#pragma once
// The town scene's logic. Until the town is drawn this keeps what the level flow
// relies on: the music and touch switches of a visit, and the building a won level
// queues in the build store.
#include <cstdint>

#include "game/rules/GameLogicBase.h"

namespace game {

class BuildLogic : public GameLogicBase {
 public:
  static constexpr int32_t FirstInitID = 14001;
  static constexpr int32_t FirstTypeCount = 5;
  static constexpr int32_t SecondInitID = 14100;
  static constexpr int32_t SecondTypeCount = 12;
  static constexpr int32_t kMusicFirstID = 30001;
  static constexpr int32_t kMusicCount = 2;

  // A town visit starts (the argument has no effect).
  void InitMap(bool First);
  // The visit ends: music stopped, multi-touch and touch control off.
  void ClosBuildLogic();
  void GetFirstBuilds();
  void GetSecondBuilds();
  void SetControlBuild(bool on) { OperationBbuild = on; }

  bool OperationBbuild = false;
  bool InTown = false;
  int32_t m_CreateCount = 0;
};

}  // namespace game
