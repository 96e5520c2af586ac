/*
 * Edits the in-memory town record and marks it changed without saving it, so edits last only once
 * WriteData succeeds.
 */
#include "Frame/store/JBuildDataMgr.h"

#include <algorithm>
#include <cstdlib>

void JBuildDataMgr::AddABuild(int32_t _id, int32_t _i, int32_t _j) {
  Data().m_BuildData.push_back({_id, _i, _j});
  dataChange = true;
}

void JBuildDataMgr::SetFirstIndex(int32_t _index) {
  Data().FirstTypeIndex = _index;
  dataChange = true;
}

void JBuildDataMgr::SetSecondIndex(int32_t _index) {
  Data().SecondTypeIndex = _index;
  dataChange = true;
}

void JBuildDataMgr::SetDone(bool _state) {
  Data().Done = _state ? 1 : 0;
  dataChange = true;
}

void JBuildDataMgr::SetCurrentID(int32_t _ID) {
  Data().CurrentID = _ID;
  // Cleared along with the new ID, so ISDone reads false until SetDone(true).
  Data().Done = 0;
  dataChange = true;
}

void JBuildDataMgr::GetNeedGridCount(int32_t& _hor, int32_t& _ver) {
  constexpr int64_t kMargin = 4;
  int64_t maxI = 0, maxJ = 0;
  for (const BuildData& b : Data().m_BuildData) {
    // Widened before abs because INT32_MIN has no positive 32-bit counterpart. A lone piece at
    // (-1, -1) gives 5 by 5.
    maxI = std::max(maxI, std::abs(static_cast<int64_t>(b.I)));
    maxJ = std::max(maxJ, std::abs(static_cast<int64_t>(b.J)));
  }
  _hor = static_cast<int32_t>(std::min<int64_t>(maxI + kMargin, INT32_MAX));
  _ver = static_cast<int32_t>(std::min<int64_t>(maxJ + kMargin, INT32_MAX));
}
