#include "game/hub/BuildLogic.h"

#include "Frame/audio/MusicMgr.h"
#include "Frame/store/JBuildDataMgr.h"
#include "engine/input/Input.h"

namespace game {

void BuildLogic::InitMap(bool) {
  InTown = true;
  m_CreateCount = 0;
  tt::Input::SetMultiTouchEnabled(true);
  MusicMgr::RandomPlay(kMusicFirstID, kMusicCount);
  OperationBbuild = true;
}

void BuildLogic::ClosBuildLogic() {
  InTown = false;
  MusicMgr::Stop();
  tt::Input::SetMultiTouchEnabled(false);
  OperationBbuild = false;
}

void BuildLogic::GetFirstBuilds() {
  JBuildDataMgr& store = JBuildDataMgr::Instance();
  const int32_t k = store.GetFirstIndex();
  store.SetCurrentID(FirstInitID + k);
  store.SetFirstIndex(k + 1 < FirstTypeCount ? k + 1 : 0);
}

void BuildLogic::GetSecondBuilds() {
  JBuildDataMgr& store = JBuildDataMgr::Instance();
  const int32_t k = store.GetSecondIndex();
  store.SetCurrentID(SecondInitID + k);
  store.SetSecondIndex(k + 1 < SecondTypeCount ? k + 1 : 0);
}

}  // namespace game
