#pragma once
// The remote catalogue update. Content ships with the game, so the check finds no
// catalogue to update and ends on its first step.
#include "engine/scene/Scene.h"

namespace Utils::Address {

class HotAssetMgr : public tt::Component {
 public:
  static HotAssetMgr* Instace;
  void Awake() override;
  void OnDestroy() override;
  // Starts the update check; returns whether any catalogue needed updating.
  bool CheckUpdate();
  int checks = 0;
};

}  // namespace Utils::Address
