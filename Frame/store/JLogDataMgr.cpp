/*
 * Setters change the in-memory record and flag it, leaving the write to a later WriteData.
 */
#include "Frame/store/JLogDataMgr.h"

void JLogDataMgr::SetLastLevel(int32_t _level) {
  Data().LastLevel = _level;
  dataChange = true;
}

void JLogDataMgr::SetLastStep(int32_t _step) {
  Data().LastStep = _step;
  dataChange = true;
}

void JLogDataMgr::SetLastGuide() {
  Data().Guide = 1;
  dataChange = true;
}
