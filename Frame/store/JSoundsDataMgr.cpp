/*
 * Stores each switch as 1 or 0 and marks the record changed.
 */
#include "Frame/store/JSoundsDataMgr.h"

void JSoundsDataMgr::SetAudioSwitch(bool _state) {
  Data().Audio = _state ? 1 : 0;
  dataChange = true;
}

void JSoundsDataMgr::SetMusicSwitch(bool _state) {
  Data().Music = _state ? 1 : 0;
  dataChange = true;
}
