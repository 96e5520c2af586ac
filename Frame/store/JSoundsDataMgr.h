/*
 * Holds two integer switches that default to on, so a player with nothing stored starts with both
 * on.
 */
#pragma once
// The player's sound and music switches.
#include <cstdint>

#include "Frame/store/DataCtrl.h"

struct JSoundsData {
  int32_t Audio = 1;  // sound effects on
  int32_t Music = 1;

  template <class S, class V>
  static void Fields(S& s, V&& v) {
    v("Audio", s.Audio);
    v("Music", s.Music);
  }
};

class JSoundsDataMgr : public DataCtrl<JSoundsDataMgr, JSoundsData> {
 public:
  static constexpr const char* kPath = "SoundsData";
  std::string path() const override { return kPath; }

  // Only 1 counts as on; another stored number reads as off.
  bool GetAudioSwitch() { return Data().Audio == 1; }
  bool GetMusicSwitch() { return Data().Music == 1; }
  void SetAudioSwitch(bool _state);
  void SetMusicSwitch(bool _state);
};
