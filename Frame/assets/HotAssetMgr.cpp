#include "Frame/assets/HotAssetMgr.h"

namespace Utils::Address {

HotAssetMgr* HotAssetMgr::Instace = nullptr;

void HotAssetMgr::Awake() { Instace = this; }

void HotAssetMgr::OnDestroy() {
  if (Instace == this) Instace = nullptr;
}

bool HotAssetMgr::CheckUpdate() {
  ++checks;
  return false;  // no remote catalogue: nothing to download, the check is released
}

}  // namespace Utils::Address
