#pragma once
// One-shot sound effects on the shared player; effects overlap freely.
#include "Frame/audio/SoundMgr.h"

class AudioMgr : public SoundMgr<AudioMgr> {
 public:
  bool Open = true;  // effects on

  // When on, plays sound `_id` once. When off, nothing (and nothing is queued).
  static void Play(int32_t _id);
  // Play(_startId + r), r drawn from 0 .. randoCount - 1.
  static void RandomPlay(int32_t _startId, int32_t randoCount);
  // Switches effects and records the switch in the sounds store.
  static void SetAudioState(bool _state);
};
